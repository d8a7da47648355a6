// The redraw of a client's terminal: panes, borders, pane status lines,
// status rows and overlay.
#include "terminal/screen_redraw.h"

#include "commands/format.h"
#include "server/log.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/screen_write.h"
#include "terminal/status.h"
#include "terminal/status_prompt.h"
#include "terminal/tty.h"

#include <algorithm>
#include <climits>

namespace {

// Where a window position lies against one pane.
enum class border_side { inside, outside, left, right, top, bottom };

// Neighbour bits of a border cell, and the kind each combination makes.
constexpr u_int BORDER_LEFT = 8;
constexpr u_int BORDER_RIGHT = 4;
constexpr u_int BORDER_TOP = 2;
constexpr u_int BORDER_BOTTOM = 1;

// The mask adds up the sides on which a neighbour is also border: 14 is 8 + 4 + 2, so left, right
// and above but not below, a bottom tee. A mask with fewer than two bits has no case and comes
// back as inside, which screen_redraw_check_cell takes to mean no shape.
screen_redraw_cell
border_kind(u_int mask)
{
	using k = screen_redraw_cell;
	switch (mask) {
	case 15: return k::cross;
	case 14: return k::bottomtee;
	case 13: return k::toptee;
	case 12: return k::topbottom;
	case 11: return k::righttee;
	case 10: return k::bottomright;
	case 9: return k::topright;
	case 7: return k::lefttee;
	case 6: return k::bottomleft;
	case 5: return k::topleft;
	case 3: return k::leftright;
	}
	return k::inside;	// not a shape a border can make here
}

// A pane's cells run up to but not including ex and ey, and its border lies one cell outside them.
// A pane at column 41 that is 39 wide has its borders in columns 40 and 80. Left and right are
// tested first, so a corner counts as one of those, not as top or bottom.
border_side
cell_border1(window_pane *wp, u_int px, u_int py)
{
	u_int ex = wp->xoff + wp->sx, ey = wp->yoff + wp->sy;

	if (px >= wp->xoff && px < ex && py >= wp->yoff && py < ey)
		return border_side::inside;

	// The test for 0 comes first because yoff is unsigned: for a pane at the top, yoff - 1 would
	// wrap to a huge number and no row would pass.
	if ((wp->yoff == 0 || py >= wp->yoff - 1) && py <= ey) {
		if (wp->xoff != 0 && px == wp->xoff - 1)
			return border_side::left;
		if (px == ex)
			return border_side::right;
	}
	if ((wp->xoff == 0 || px >= wp->xoff - 1) && px <= ex) {
		if (wp->yoff != 0 && py == wp->yoff - 1)
			return border_side::top;
		if (py == ey)
			return border_side::bottom;
	}
	return border_side::outside;
}

// The window row of a pane's status line.
u_int
pane_status_row(window_pane *wp, int pane_status)
{
	// For a pane at row 0 this wraps to the largest u_int. Both callers compare the row with an
	// upper limit and skip the pane, so keep such a check in any new caller.
	if (pane_status == PANE_STATUS_TOP)
		return wp->yoff - 1;
	return wp->yoff + wp->sy;
}

}

char
screen_redraw_cell_letter(screen_redraw_cell kind)
{
	// Indexed by the enum's value, so the string and screen_redraw_cell must stay in the same
	// order: topbottom is 2 and gives q, the horizontal line.
	static constexpr char letters[] = " xqlkmjwvtun~";
	return letters[(size_t)kind];
}

void
screen_redraw_borders_make(screen_redraw_borders *b, window *w,
    int pane_status)
{
	b->w = w;
	b->pane_status = pane_status;
	b->panes.clear();
	for (window_pane *wp : w->panes) {
		if (window_pane_visible(wp))
			b->panes.push_back(wp);
	}
	// Two more columns and rows than the window: one for the border past its last cell, and one so
	// that this border can look at its own neighbour. For a window 80 wide the stride is 82; cells
	// 0 to 80 can be asked about, and column 81 is there to be read as a neighbour.
	b->stride = w->sx + 2;
	size_t size = (size_t)b->stride * (w->sy + 2);
	b->border.assign(size, 0);
	b->owner.assign(size, 0);

	// Each pane's box is its cells and the ring of border around them;
	// painted last to first, the first pane that has a position decides
	// whether it is a border and owns it. Row by row: a row of the box
	// is all border, or border only where it passes the pane's cells.
	for (size_t n = b->panes.size(); n-- > 0;) {
		window_pane *wp = b->panes[n];
		u_int x0 = wp->xoff == 0 ? 0 : wp->xoff - 1;
		u_int y0 = wp->yoff == 0 ? 0 : wp->yoff - 1;
		// The box is clipped to the arrays, whose last column is stride - 1 and last row sy + 1,
		// so that the fills below stay inside them.
		u_int x1 = std::min(wp->xoff + wp->sx, b->stride - 1);
		u_int y1 = std::min(wp->yoff + wp->sy, w->sy + 1);
		u_int ex = wp->xoff + wp->sx, ey = wp->yoff + wp->sy;
		u_int in0 = std::max(x0, wp->xoff), in1 = std::min(x1 + 1, ex);
		for (u_int y = y0; y <= y1; y++) {
			size_t row = (size_t)y * b->stride;
			uint8_t *border = b->border.data() + row;
			u_short *owner = b->owner.data() + row;
			// Panes painted later overwrite this. With panes in columns 0-39 and 41-79, both boxes
			// take in column 40, and it ends up owned by the first pane.
			std::fill(owner + x0, owner + x1 + 1, (u_short)(n + 1));
			std::fill(border + x0, border + x1 + 1, 1);
			// The rows just above and below the pane fail this test and stay border from end to
			// end, corners included.
			if (y >= wp->yoff && y < ey && in0 < in1)
				std::fill(border + in0, border + in1, 0);
		}
	}

	// Sized even when there are no status lines, since screen_redraw_check_cell reads it for
	// positions whatever the setting.
	b->status_text.assign(size, 0);
	if (pane_status == PANE_STATUS_OFF)
		return;
	for (window_pane *wp : b->panes) {
		u_int y = pane_status_row(wp, pane_status);
		if (y >= w->sy + 2)
			continue;
		// The text begins two columns into the pane, as in draw_pane_status; the two must agree or
		// borders would be drawn over the text. The length is the status_size that
		// make_pane_status stored, so that has to run first.
		u_int x0 = wp->xoff + 2;
		u_int x1 = std::min<u_int>(x0 + (u_int)wp->status_size, b->stride);
		for (u_int x = x0; x < x1; x++)
			b->status_text[(size_t)y * b->stride + x] = 1;
	}
}

bool
screen_redraw_borders::at(u_int px, u_int py) const
{
	if (px >= stride || py >= w->sy + 2)
		return false;
	return border[(size_t)py * stride + px];
}

screen_redraw_cell
screen_redraw_check_cell(const screen_redraw_borders &b, u_int px, u_int py,
    window_pane **wpp)
{
	window *w = b.w;
	int pane_status = b.pane_status;
	*wpp = nullptr;

	// Column sx and row sy are let through, because the right and bottom borders of panes at the
	// window's edge lie there.
	if (px > w->sx || py > w->sy)
		return screen_redraw_cell::outside;

	size_t at = (size_t)py * b.stride + px;
	// Calling the text inside makes draw_borders pass over it, which keeps the status line already
	// drawn there.
	if (b.status_text[at])
		return screen_redraw_cell::inside;

	// Every pane is asked in turn, so a position no pane's border shapes
	// is left with the last of them.
	window_pane *last = b.panes.empty() ? nullptr : b.panes.back();
	size_t owner = b.owner[at];
	if (owner == 0) {
		*wpp = last;
		return screen_redraw_cell::outside;
	}
	*wpp = b.panes[owner - 1];
	if (!b.at(px, py))
		return screen_redraw_cell::inside;

	u_int mask = 0;
	// The window's left edge counts as a neighbour. A horizontal border at column 0 then has 8 + 4
	// = 12 and is a plain line; with the right bit alone it would have no shape.
	if (px == 0 || b.at(px - 1, py))
		mask |= BORDER_LEFT;
	if (px <= w->sx && b.at(px + 1, py))
		mask |= BORDER_RIGHT;
	// With status lines on top, row 0 is itself a border row and nothing joins it from above.
	// Where a vertical border meets it the mask is 8 + 4 + 1 = 13, a top tee; counting the edge
	// would make it a cross.
	if (pane_status == PANE_STATUS_TOP) {
		if (py != 0 && b.at(px, py - 1))
			mask |= BORDER_TOP;
	} else if (py == 0 || b.at(px, py - 1))
		mask |= BORDER_TOP;
	if (py <= w->sy && b.at(px, py + 1))
		mask |= BORDER_BOTTOM;

	// The neighbours are the same whichever pane is asked: a shape no
	// kind has is outside.
	screen_redraw_cell kind = border_kind(mask);
	if (kind != screen_redraw_cell::inside)
		return kind;
	*wpp = last;
	return screen_redraw_cell::outside;
}

bool
screen_redraw_check_is(u_int px, u_int py, screen_redraw_cell kind,
    int pane_status, window *w, window_pane *wantwp, window_pane *wp)
{
	border_side side = cell_border1(wantwp, px, py);
	if (side == border_side::inside || side == border_side::outside)
		return false;
	// With status lines on top, the row below a pane carries the status line of the pane beneath,
	// so it is not treated as this pane's border. The next test is the mirror case.
	if (pane_status == PANE_STATUS_TOP && side == border_side::bottom)
		return false;
	if (pane_status == PANE_STATUS_BOTTOM && side == border_side::top)
		return false;

	if (window_count_panes(w) != 2)
		return true;
	if (wp == nullptr || kind == screen_redraw_cell::inside ||
	    kind == screen_redraw_cell::outside)
		return true;
	if (pane_status != PANE_STATUS_OFF)
		return true;

	// Two panes: each has half of the border they share.
	if (wp->sx == w->sx) {
		// One pane above the other: wp, the pane that owns the position, must be the upper one. In
		// a window 80 wide, columns 0-40 go to it and columns from 41 on to the other pane, so the
		// coloured half tells which is active.
		if (wp->yoff != 0)
			return false;
		if (wp == wantwp)
			return px <= wp->sx / 2;
		return px > wp->sx / 2;
	}
	// Side by side, the border is split by rows instead: with 24 rows, 0-12 go to the owner and
	// the rest to the other pane.
	if (wp->sy == w->sy) {
		if (wp->xoff != 0)
			return false;
		if (wp == wantwp)
			return py <= wp->sy / 2;
		return py > wp->sy / 2;
	}
	return true;
}

void
screen_redraw_set_context(client *c, screen_redraw_ctx *ctx)
{
	session *s = c->session;
	window *w = s->curw->window;

	*ctx = {};
	ctx->c = c;

	u_int lines = status_line_size(c);
	// A message or prompt needs a row to appear in even when the status line is turned off.
	if ((c->message_string.has_value() || c->prompt_string.has_value()) &&
	    lines == 0)
		lines = 1;
	if (lines != 0 && options_get_number(s->options, "status-position") == 0)
		ctx->statustop = 1;
	ctx->statuslines = lines;

	ctx->pane_status = (int)options_get_number(w->options,
	    "pane-border-status");

	tty_window_offset(&c->tty, &ctx->ox, &ctx->oy, &ctx->sx, &ctx->sy);

	log_debug("%s: %s @%u ox=%u oy=%u sx=%u sy=%u %u/%d", __func__,
	    c->name.c_str(), w->id, ctx->ox, ctx->oy, ctx->sx, ctx->sy,
	    ctx->statuslines, ctx->statustop);
}

namespace {

// Redraws a pane's status line into its status screen: whether it changed.
bool
make_pane_status(client *c, window *w, window_pane *wp)
{
	grid_cell gc = grid_default_cell;
	style_apply(&gc, w->options, wp == w->active ?
	    "pane-active-border-style" : "pane-border-style");

	format_tree *ft = format_create(c, nullptr, FORMAT_TAG_PANE | wp->id,
	    FORMAT_STATUS | FORMAT_LAZY);
	format_defaults(ft, c, c->session, c->session->curw, wp);
	std::string expanded = format_expand_time(ft,
	    options_get_string(w->options, "pane-border-format"));
	format_free(ft);

	// Leaves two columns of border at either end of the text: a pane 40 wide gets 36. A pane of
	// four columns or fewer gets none.
	u_int width = wp->sx < 4 ? 0 : wp->sx - 4;
	wp->status_size = width;

	// The previous line's grid is kept to compare against.
	grid *old = wp->status_screen.grid;
	// Detached before screen_free so that the old grid outlives its screen; it is compared and
	// then destroyed at the end.
	wp->status_screen.grid = nullptr;
	screen_free(&wp->status_screen);
	// At least one column, so there is a grid to compare even when there is no room for text.
	screen_init(&wp->status_screen, width == 0 ? 1 : width, 1, 0);
	wp->status_screen.mode = 0;

	if (width != 0) {
		screen_write_ctx ctx;
		screen_write_start(&ctx, nullptr, &wp->status_screen);
		// The line is drawn with a copy of the style, so the charset attribute does not reach the
		// text written over it with gc.
		grid_cell line = gc;
		line.attr |= GRID_ATTR_CHARSET;
		for (u_int i = 0; i < width; i++)
			screen_write_putc(&ctx, &line, 'q');
		screen_write_cursormove(&ctx, 0, 0, 0);
		screen_redraw_draw_pane_status_text(&ctx, &gc, width, expanded);
		screen_write_stop(&ctx);
	}

	bool changed = grid_compare(wp->status_screen.grid, old) != 0;
	grid_destroy(old);
	return changed;
}

// The first pane column, terminal column and width of a run of size columns
// starting at window column x that the view shows part or all of.
void
clip_run(const screen_redraw_ctx *ctx, u_int x, u_int size, u_int *i,
    u_int *tx, u_int *width)
{
	// The run must overlap the view, which callers check first, or the unsigned subtractions below
	// would wrap. With ox 10 and sx 80, a run of 20 from column 5 gives i 5, tx 0 and width 15; a
	// run of 40 from column 70 gives i 0, tx 60 and width 20.
	if (x >= ctx->ox && x + size <= ctx->ox + ctx->sx) {
		*i = 0;
		*tx = x - ctx->ox;
		*width = size;
	} else if (x < ctx->ox) {
		*i = ctx->ox - x;
		*tx = 0;
		if (x + size <= ctx->ox + ctx->sx)
			*width = size - *i;
		else
			*width = ctx->sx;
	} else {
		*i = 0;
		*tx = x - ctx->ox;
		*width = ctx->sx - *tx;
	}
}

// The client's window, logged as a step of its redraw.
window *
redraw_step(screen_redraw_ctx *ctx, const char *step)
{
	window *w = ctx->c->session->curw->window;
	log_debug("%s: %s @%u", step, ctx->c->name.c_str(), w->id);
	return w;
}

void
draw_pane_status(screen_redraw_ctx *ctx)
{
	client *c = ctx->c;
	window *w = redraw_step(ctx, "screen_redraw_draw_pane_status");
	tty *tty = &c->tty;

	for (window_pane *wp : w->panes) {
		if (!window_pane_visible(wp))
			continue;
		u_int size = (u_int)wp->status_size;
		u_int yoff = pane_status_row(wp, ctx->pane_status);
		u_int xoff = wp->xoff + 2;

		if (xoff + size <= ctx->ox || xoff >= ctx->ox + ctx->sx ||
		    yoff < ctx->oy || yoff >= ctx->oy + ctx->sy)
			continue;

		u_int i, x, width;
		clip_run(ctx, xoff, size, &i, &x, &width);
		u_int y = yoff - ctx->oy;
		if (ctx->statustop)
			y += ctx->statuslines;
		tty_draw_line(tty, nullptr, &wp->status_screen, i, 0, width, x,
		    y);
	}
	tty_cursor(tty, 0, 0);
}

void
draw_borders(screen_redraw_ctx *ctx)
{
	client *c = ctx->c;
	session *s = c->session;
	window *w = redraw_step(ctx, "screen_redraw_draw_borders");
	tty *tty = &c->tty;

	grid_cell inactive = grid_default_cell, active = grid_default_cell;
	style_apply(&inactive, w->options, "pane-border-style");
	// Assigned, not added: any attributes from the style are dropped, and the letters are sent as
	// line-drawing characters.
	inactive.attr = GRID_ATTR_CHARSET;
	style_apply(&active, w->options, "pane-active-border-style");
	active.attr = GRID_ATTR_CHARSET;
	grid_cell m_inactive = inactive, m_active = active;
	m_inactive.attr |= GRID_ATTR_REVERSE;
	m_active.attr |= GRID_ATTR_REVERSE;

	window_pane *marked = nullptr;
	if (server_is_marked(s, s->curw, marked_pane.wp))
		marked = marked_pane.wp;

	screen_redraw_borders borders;
	screen_redraw_borders_make(&borders, w, ctx->pane_status);

	// Guards the subtraction when the terminal has no more rows than the status lines take.
	u_int rows = tty->sy > ctx->statuslines ? tty->sy - ctx->statuslines :
	    0;
	u_int top = ctx->statustop ? ctx->statuslines : 0;
	// Walks the terminal rather than the view, so the area a smaller window leaves uncovered is
	// filled too. With the window at column 0 and 80 wide on a terminal of 100, columns 81-99 are
	// outside and get a ~.
	for (u_int j = 0; j < rows; j++) {
		for (u_int i = 0; i < tty->sx; i++) {
			u_int x = ctx->ox + i, y = ctx->oy + j;
			window_pane *wp;
			screen_redraw_cell kind = screen_redraw_check_cell(
			    borders, x, y, &wp);
			if (kind == screen_redraw_cell::inside)
				continue;

			bool is_active = screen_redraw_check_is(x, y, kind,
			    ctx->pane_status, w, w->active, wp);
			const grid_cell *gc;
			if (marked != nullptr && screen_redraw_check_is(x, y,
			    kind, ctx->pane_status, w, marked, wp))
				gc = is_active ? &m_active : &m_inactive;
			else
				gc = is_active ? &active : &inactive;

			tty_attributes(tty, gc, nullptr);
			tty_cursor(tty, i, j + top);
			tty_putc(tty, (u_char)screen_redraw_cell_letter(kind));
		}
	}
	screen_redraw_draw_window_size(ctx);
}

void
draw_pane(screen_redraw_ctx *ctx, window_pane *wp)
{
	client *c = ctx->c;
	window *w = c->session->curw->window;

	log_debug("%s: %s @%u %%%u", __func__, c->name.c_str(), w->id, wp->id);

	// Columns are checked once for the whole pane, rows one by one below, so a pane partly above
	// or below the view still shows its visible rows.
	if (wp->xoff + wp->sx <= ctx->ox || wp->xoff >= ctx->ox + ctx->sx)
		return;
	u_int top = ctx->statustop ? ctx->statuslines : 0;
	for (u_int j = 0; j < wp->sy; j++) {
		u_int row = wp->yoff + j;
		if (row < ctx->oy || row >= ctx->oy + ctx->sy)
			continue;
		u_int y = top + row - ctx->oy;

		u_int i, x, width;
		clip_run(ctx, wp->xoff, wp->sx, &i, &x, &width);
		log_debug("%s: %s %%%u line %u,%u at %u,%u, width %u",
		    __func__, c->name.c_str(), wp->id, i, j, x, y, width);
		tty_draw_line(&c->tty, wp, wp->screen, i, j, width, x, y);
	}
}

void
draw_panes(screen_redraw_ctx *ctx)
{
	window *w = redraw_step(ctx, "screen_redraw_draw_panes");

	for (window_pane *wp : w->panes) {
		if (!window_pane_visible(wp))
			continue;
		draw_pane(ctx, wp);
		screen_redraw_draw_pane_number(ctx, wp);
	}
}

void
draw_status(screen_redraw_ctx *ctx)
{
	client *c = ctx->c;
	tty *tty = &c->tty;
	redraw_step(ctx, "screen_redraw_draw_status");

	screen *s = c->status.active;
	if (s == nullptr)
		return;
	u_int y = ctx->statustop ? 0 : tty->sy - ctx->statuslines;
	// Stops at the shorter of the two, since the active screen may have fewer rows than are
	// reserved.
	for (u_int i = 0; i < ctx->statuslines && i < screen_size_y(s); i++)
		tty_draw_line(tty, nullptr, s, 0, i, UINT_MAX, 0, y + i);
}

}

void
screen_redraw_screen(client *c)
{
	if (c->flags & CLIENT_SUSPENDED)
		return;
	window *w = c->session->curw->window;
	// A local copy: the changes below steer this redraw without touching the client's own flags.
	uint32_t flags = c->flags;

	bool changed;
	if (c->message_string.has_value())
		changed = status_message_redraw(c);
	else if (c->prompt_string.has_value())
		changed = status_prompt_redraw(c);
	else
		changed = status_redraw(c);
	// A status line that came out the same is not sent again, unless the client asks for it
	// regardless.
	if (!changed && (~flags & CLIENT_REDRAW_STATUS_ALWAYS))
		flags &= ~CLIENT_REDRAW_STATUS;

	if (c->overlay_draw != nullptr)
		flags |= CLIENT_REDRAW_OVERLAY;

	if (options_get_number(w->options, "pane-border-status") !=
	    PANE_STATUS_OFF) {
		bool any = false;
		// Runs for each pane without stopping at the first change, because it also sets the
		// status_size used when borders are laid out.
		for (window_pane *wp : w->panes) {
			if (make_pane_status(c, w, wp))
				any = true;
		}
		// Status lines are painted together with the borders, so a changed text asks for both.
		if (any)
			flags |= CLIENT_REDRAW_BORDERS;
	}

	screen_redraw_ctx ctx;
	screen_redraw_set_context(c, &ctx);

	// The order matters: pane status lines, then the borders around them, then pane contents,
	// status rows and last the overlay, which has to end up on top.
	if (flags & (CLIENT_REDRAW_WINDOW | CLIENT_REDRAW_BORDERS)) {
		if (ctx.pane_status != PANE_STATUS_OFF)
			draw_pane_status(&ctx);
		draw_borders(&ctx);
	}
	if (flags & CLIENT_REDRAW_WINDOW)
		draw_panes(&ctx);
	if (ctx.statuslines != 0 &&
	    (flags & (CLIENT_REDRAW_STATUS | CLIENT_REDRAW_STATUS_ALWAYS)))
		draw_status(&ctx);
	if ((flags & CLIENT_REDRAW_OVERLAY) && c->overlay_draw != nullptr)
		c->overlay_draw(c, &ctx);
	tty_reset(&c->tty);
}

void
screen_redraw_pane(client *c, window_pane *wp)
{
	// draw_pane takes no account of an overlay and would paint over it.
	if (c->overlay_draw != nullptr)
		return;
	if (!window_pane_visible(wp))
		return;

	screen_redraw_ctx ctx;
	screen_redraw_set_context(c, &ctx);
	draw_pane(&ctx, wp);
	tty_reset(&c->tty);
}
