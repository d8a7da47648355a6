// What the older build draws beyond panes and borders: the size of a
// window smaller than the terminal, and the pane numbers of identify mode;
// and its pane status lines, written with its own style markup.
#include "terminal/screen_redraw.h"

#include "older/status.h"

#include "modes/window_clock.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"
#include "terminal/tty.h"

#include <string>

// Whether a window's size in one direction was forced by its option (the
// older option table has force-width and force-height; without one, it
// was not).
static bool
screen_redraw_forced(window *w, const char *name, u_int size)
{
	options_entry *o = options_get(w->options, name);
	if (o == nullptr)
		return false;
	long long forced = options_get_number(w->options, name);
	return forced != 0 && forced == size;
}

void
screen_redraw_draw_window_size(screen_redraw_ctx *ctx)
{
	client *c = ctx->c;
	tty *tty = &c->tty;
	window *w = c->session->curw->window;

	bool width = screen_redraw_forced(w, "force-width", w->sx);
	bool height = screen_redraw_forced(w, "force-height", w->sy);
	const char *why = "a smaller client";
	if (width && height)
		why = "force-width, force-height";
	else if (width)
		why = "force-width";
	else if (height)
		why = "force-height";
	std::string msg = xstrformat("(size %ux%u from %s)", w->sx, w->sy, why);
	u_int len = (u_int)msg.size();

	// The text ends at the right of the last row of the window area:
	// below the window when that row is past its bottom border, else
	// beside it when the columns right of its border hold the text.
	u_int rows = tty->sy > ctx->statuslines ? tty->sy - ctx->statuslines :
	    0;
	if (rows == 0 || tty->sx < len)
		return;
	u_int x = tty->sx - len, y = rows - 1;
	if (ctx->oy + y <= w->sy && ctx->ox + x <= w->sx)
		return;

	grid_cell gc = grid_default_cell;
	style_apply(&gc, w->options, "pane-border-style");
	tty_attributes(tty, &gc, nullptr);
	tty_cursor(tty, x, y + (ctx->statustop ? ctx->statuslines : 0));
	tty_putn(tty, msg.data(), msg.size(), len);
}

// The columns of a run of size cells at window position pos that a view
// at offset off, count cells long, shows: where they start in the view and
// how many there are.
static void
screen_redraw_visible(u_int pos, u_int size, u_int off, u_int count,
    u_int *start, u_int *n)
{
	if (pos >= off && pos + size <= off + count) {
		*start = pos - off;
		*n = size;
	} else if (pos < off && pos + size > off + count) {
		*start = 0;
		*n = count;
	} else if (pos < off) {
		*start = 0;
		*n = size - (off - pos);
	} else {
		*start = pos - off;
		*n = count - *start;
	}
}

void
screen_redraw_draw_pane_number(screen_redraw_ctx *ctx, window_pane *wp)
{
	client *c = ctx->c;
	if (~c->flags & CLIENT_IDENTIFY)
		return;
	tty *tty = &c->tty;
	window *w = wp->window;

	if (wp->xoff + wp->sx <= ctx->ox || wp->xoff >= ctx->ox + ctx->sx ||
	    wp->yoff + wp->sy <= ctx->oy || wp->yoff >= ctx->oy + ctx->sy)
		return;
	u_int xoff, sx, yoff, sy;
	screen_redraw_visible(wp->xoff, wp->sx, ctx->ox, ctx->sx, &xoff, &sx);
	screen_redraw_visible(wp->yoff, wp->sy, ctx->oy, ctx->sy, &yoff, &sy);
	if (ctx->statustop)
		yoff += ctx->statuslines;

	u_int idx;
	if (window_pane_index(wp, &idx) != 0)
		return;
	std::string label = xstrformat("%u", idx);
	u_int len = (u_int)label.size();
	if (sx < len)
		return;
	int colour = (int)options_get_number(c->session->options,
	    wp == w->active ? "display-panes-active-colour" :
	    "display-panes-colour");

	grid_cell gc = grid_default_cell;
	gc.flags |= GRID_FLAG_NOPALETTE;
	if (sx < len * 6 || sy < 5) {
		gc.fg = colour;
		tty_attributes(tty, &gc, nullptr);
		tty_cursor(tty, xoff + sx / 2 - len / 2, yoff + sy / 2);
		tty_putn(tty, label.data(), len, len);
		tty_cursor(tty, 0, 0);
		return;
	}

	// Big digits, the clock's, each filled cell a blank in the colour.
	u_int px = xoff + sx / 2 - 3 * len, py = yoff + sy / 2 - 2;
	gc.bg = colour;
	tty_attributes(tty, &gc, nullptr);
	for (char ch : label) {
		const auto &glyph = window_clock_table[ch - '0'];
		for (u_int j = 0; j < 5; j++) {
			for (u_int i = 0; i < 5; i++) {
				if (!glyph[j][i])
					continue;
				tty_cursor(tty, px + i, py + j);
				tty_putc(tty, ' ');
			}
		}
		px += 6;
	}

	std::string size = xstrformat("%ux%u", wp->sx, wp->sy);
	if (sy >= 6 && sx >= size.size()) {
		gc = grid_default_cell;
		gc.flags |= GRID_FLAG_NOPALETTE;
		gc.fg = colour;
		tty_attributes(tty, &gc, nullptr);
		tty_cursor(tty, xoff + sx - (u_int)size.size(), yoff);
		tty_putn(tty, size.data(), size.size(), (u_int)size.size());
	}
	tty_cursor(tty, 0, 0);
}

void
screen_redraw_draw_pane_status_text(screen_write_ctx *ctx,
    const grid_cell *gc, u_int width, const std::string &text)
{
	screen_write_cnputs(ctx, width, gc, "%s", text.c_str());
}
