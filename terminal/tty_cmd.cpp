// The terminal commands: each change a write context made to a pane,
// replayed on one terminal with its own editing capabilities or, when that
// cannot be exact, by redrawing the lines it touched.
#include "terminal/tty.h"

#include "server/log.h"
#include "server/window_pane.h"
#include "terminal/base64.h"

#include <cstring>

static u_int
tty_pane_sx(const tty_ctx *ctx)
{
	return screen_size_x(ctx->wp->screen);
}

static u_int
tty_pane_sy(const tty_ctx *ctx)
{
	return screen_size_y(ctx->wp->screen);
}

static bool
tty_full_width(const tty *tty, const tty_ctx *ctx)
{
	return ctx->xoff == 0 && tty_pane_sx(ctx) >= tty->sx;
}

static bool
tty_use_margin(const tty *tty)
{
	return (tty_term_features(tty) & TERM_DECSLRM) != 0;
}

static bool
tty_large_region(const tty_ctx *ctx)
{
	return ctx->orlower - ctx->orupper >= tty_pane_sy(ctx) / 2;
}

static void
tty_default_attributes(tty *tty, const tty_ctx *ctx, u_int bg)
{
	grid_cell gc = grid_default_cell;
	gc.bg = (int)bg;
	tty_attributes(tty, &gc, ctx->wp);
}

void
tty_cursor_pane(tty *tty, const tty_ctx *ctx, u_int cx, u_int cy)
{
	tty_cursor(tty, ctx->xoff + cx - ctx->ox, ctx->yoff + cy - ctx->oy);
}

void
tty_region_pane(tty *tty, const tty_ctx *ctx, u_int rupper, u_int rlower)
{
	tty_region(tty, ctx->yoff + rupper - ctx->oy,
	    ctx->yoff + rlower - ctx->oy);
}

void
tty_margin_pane(tty *tty, const tty_ctx *ctx)
{
	tty_margin(tty, ctx->xoff - ctx->ox,
	    ctx->xoff - ctx->ox + tty_pane_sx(ctx) - 1);
}

// Whether the terminal has just wrapped onto (cx, cy) of the pane by
// itself, so the cursor is already there.
static bool
tty_wrapped_to(const tty *tty, const tty_ctx *ctx, u_int cx, u_int cy)
{
	return ctx->wrapped && tty_full_width(tty, ctx) &&
	    (tty_term_features(tty) & TERM_EARLYWRAP) == 0 &&
	    ctx->xoff + cx == 0 && ctx->yoff + cy == tty->cy + 1 &&
	    tty->cx >= tty->sx && tty->cy != tty->rlower;
}

// The cursor is not moved when the terminal has just wrapped onto (x, y).
static void
tty_cursor_pane_unless_wrap(tty *tty, const tty_ctx *ctx, u_int cx, u_int cy)
{
	if (!tty_wrapped_to(tty, ctx, cx, cy))
		tty_cursor_pane(tty, ctx, cx, cy);
	else
		log_debug("%s: will wrap at %u,%u", __func__, tty->cx, tty->cy);
}

static void
tty_redraw_region(tty *tty, const tty_ctx *ctx)
{
	// Most of the pane moves: let the client loop redraw it whole.
	if (tty_large_region(ctx)) {
		ctx->wp->flags |= PANE_REDRAW;
		return;
	}
	if (ctx->ocy < ctx->orupper || ctx->ocy > ctx->orlower) {
		for (u_int i = ctx->ocy; i < tty_pane_sy(ctx); i++)
			tty_draw_pane(tty, ctx, i);
	} else {
		for (u_int i = ctx->orupper; i <= ctx->orlower; i++)
			tty_draw_pane(tty, ctx, i);
	}
}

static void
tty_clear_pane_line(tty *tty, const tty_ctx *ctx, u_int py, u_int px,
    u_int nx, u_int bg)
{
	u_int i, x, rx, ry;
	if (tty_clamp_line(tty, ctx, px, py, nx, &i, &x, &rx, &ry))
		tty_clear_line(tty, ctx->wp, ry, x, rx, bg);
}

static void
tty_clear_pane_area(tty *tty, const tty_ctx *ctx, u_int py, u_int ny,
    u_int px, u_int nx, u_int bg)
{
	u_int i, j, x, y, rx, ry;
	if (tty_clamp_area(tty, ctx, px, py, nx, ny, &i, &j, &x, &y, &rx, &ry))
		tty_clear_area(tty, ctx->wp, y, ry, x, rx, bg);
}

// From the cursor to the end of its line; nothing with a wrap pending.
static void
tty_clear_to_line_end(tty *tty, const tty_ctx *ctx, u_int sx)
{
	if (ctx->ocx < sx)
		tty_clear_pane_line(tty, ctx, ctx->ocy, ctx->ocx,
		    sx - ctx->ocx, ctx->bg);
}

// From the start of the cursor's line to the cursor; a pending wrap clears
// the whole row, not a column more.
static void
tty_clear_to_cursor(tty *tty, const tty_ctx *ctx, u_int sx)
{
	tty_clear_pane_line(tty, ctx, ctx->ocy, 0,
	    ctx->ocx < sx ? ctx->ocx + 1 : sx, ctx->bg);
}

static void
tty_cmd_edit_character(tty *tty, const tty_ctx *ctx, int code, int code1)
{
	if (ctx->bigger || !tty_full_width(tty, ctx) ||
	    tty_fake_bce(tty, ctx->wp, ctx->bg) ||
	    (!tty_term_has(tty->term, code) &&
	    !tty_term_has(tty->term, code1))) {
		tty_draw_pane(tty, ctx, ctx->ocy);
		return;
	}
	tty_default_attributes(tty, ctx, ctx->bg);
	tty_cursor_pane(tty, ctx, ctx->ocx, ctx->ocy);
	tty_emulate_repeat(tty, code, code1, ctx->num);
}

static void
tty_cmd_clearcharacter(tty *tty, const tty_ctx *ctx)
{
	if (ctx->bigger) {
		tty_draw_pane(tty, ctx, ctx->ocy);
		return;
	}
	tty_default_attributes(tty, ctx, ctx->bg);
	tty_cursor_pane(tty, ctx, ctx->ocx, ctx->ocy);
	if (tty_term_has(tty->term, TTYC_ECH) &&
	    !tty_fake_bce(tty, ctx->wp, 8))
		tty_putcode1(tty, TTYC_ECH, ctx->num);
	else
		tty_repeat_space(tty, ctx->num);
}

static void
tty_cmd_edit_line(tty *tty, const tty_ctx *ctx, int code, int code1)
{
	if (ctx->bigger || !tty_full_width(tty, ctx) ||
	    tty_fake_bce(tty, ctx->wp, ctx->bg) ||
	    !tty_term_has(tty->term, TTYC_CSR) ||
	    !tty_term_has(tty->term, code1) ||
	    tty_pane_sx(ctx) == 1 || tty_pane_sy(ctx) == 1) {
		tty_redraw_region(tty, ctx);
		return;
	}
	tty_default_attributes(tty, ctx, ctx->bg);
	// With the cursor outside the scroll region the lines move down to
	// the bottom of the pane, and a terminal ignores insert and delete
	// outside its region: use the whole pane then.
	if (ctx->ocy < ctx->orupper || ctx->ocy > ctx->orlower)
		tty_region_pane(tty, ctx, 0, tty_pane_sy(ctx) - 1);
	else
		tty_region_pane(tty, ctx, ctx->orupper, ctx->orlower);
	tty_margin_off(tty);
	tty_cursor_pane(tty, ctx, ctx->ocx, ctx->ocy);
	tty_emulate_repeat(tty, code, code1, ctx->num);
	tty->cx = tty->cy = UINT_MAX;
}

// Whether a region of the pane can be scrolled by the terminal.
static bool
tty_can_scroll(tty *tty, const tty_ctx *ctx)
{
	return !ctx->bigger &&
	    (tty_full_width(tty, ctx) || tty_use_margin(tty)) &&
	    !tty_fake_bce(tty, ctx->wp, 8) &&
	    tty_term_has(tty->term, TTYC_CSR) &&
	    tty_pane_sx(ctx) != 1 && tty_pane_sy(ctx) != 1;
}

// Sets the terminal's region and margins to the pane's scroll region;
// false, with the region redrawn instead, when the terminal cannot scroll
// it (down, it needs reverse index).
static bool
tty_scroll_region_start(tty *tty, const tty_ctx *ctx, bool down)
{
	if (!tty_can_scroll(tty, ctx) || (down &&
	    !tty_term_has(tty->term, TTYC_RI) &&
	    !tty_term_has(tty->term, TTYC_RIN))) {
		tty_redraw_region(tty, ctx);
		return false;
	}
	tty_default_attributes(tty, ctx, ctx->bg);
	tty_region_pane(tty, ctx, ctx->orupper, ctx->orlower);
	tty_margin_pane(tty, ctx);
	return true;
}

static void
tty_cmd_reverseindex(tty *tty, const tty_ctx *ctx)
{
	if (ctx->ocy != ctx->orupper)
		return;
	if (!tty_scroll_region_start(tty, ctx, true))
		return;
	tty_cursor_pane(tty, ctx, ctx->ocx, ctx->orupper);
	if (tty_term_has(tty->term, TTYC_RI))
		tty_putcode(tty, TTYC_RI);
	else
		tty_putcode1(tty, TTYC_RIN, 1);
}

static void
tty_cmd_scrollup(tty *tty, const tty_ctx *ctx)
{
	if (!tty_scroll_region_start(tty, ctx, false))
		return;

	if (ctx->num == 1 || !tty_term_has(tty->term, TTYC_INDN)) {
		if (!tty_use_margin(tty))
			tty_cursor(tty, 0, tty->rlower);
		else
			tty_cursor(tty, tty->rright, tty->rlower);
		// (A line feed moves nothing the terminal is believed to
		// have: they go in one piece.)
		static const char lf[] = "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
		for (u_int n = ctx->num; n != 0;) {
			u_int take = n < sizeof lf - 1 ? n : sizeof lf - 1;
			tty_add(tty, lf, take);
			n -= take;
		}
	} else {
		tty_cursor(tty, 0, tty->cy == UINT_MAX ? 0 : tty->cy);
		tty_putcode1(tty, TTYC_INDN, ctx->num);
	}
}

static void
tty_cmd_scrolldown(tty *tty, const tty_ctx *ctx)
{
	if (!tty_scroll_region_start(tty, ctx, true))
		return;
	tty_cursor_pane(tty, ctx, ctx->ocx, ctx->orupper);
	if (tty_term_has(tty->term, TTYC_RIN))
		tty_putcode1(tty, TTYC_RIN, ctx->num);
	else {
		for (u_int i = 0; i < ctx->num; i++)
			tty_putcode(tty, TTYC_RI);
	}
}

static void
tty_cmd_clear_screen_part(tty *tty, const tty_ctx *ctx, tty_cmd cmd)
{
	u_int sx = tty_pane_sx(ctx), sy = tty_pane_sy(ctx);

	tty_default_attributes(tty, ctx, ctx->bg);
	tty_region_pane(tty, ctx, 0, sy - 1);
	tty_margin_off(tty);

	switch (cmd) {
	case tty_cmd::clearendofscreen:
		tty_clear_pane_area(tty, ctx, ctx->ocy + 1, sy - ctx->ocy - 1,
		    0, sx, ctx->bg);
		tty_clear_to_line_end(tty, ctx, sx);
		break;
	case tty_cmd::clearstartofscreen:
		tty_clear_pane_area(tty, ctx, 0, ctx->ocy, 0, sx, ctx->bg);
		tty_clear_to_cursor(tty, ctx, sx);
		break;
	default:
		tty_clear_pane_area(tty, ctx, 0, sy, 0, sx, ctx->bg);
		break;
	}
}

static void
tty_cmd_clear_line_part(tty *tty, const tty_ctx *ctx, tty_cmd cmd)
{
	u_int sx = tty_pane_sx(ctx);

	tty_default_attributes(tty, ctx, ctx->bg);
	switch (cmd) {
	case tty_cmd::clearline:
		tty_clear_pane_line(tty, ctx, ctx->ocy, 0, sx, ctx->bg);
		break;
	case tty_cmd::clearendofline:
		tty_clear_to_line_end(tty, ctx, sx);
		break;
	default:
		tty_clear_to_cursor(tty, ctx, sx);
		break;
	}
}

static void
tty_cmd_alignmenttest(tty *tty, const tty_ctx *ctx)
{
	if (ctx->bigger) {
		ctx->wp->flags |= PANE_REDRAW;
		return;
	}
	u_int sx = tty_pane_sx(ctx), sy = tty_pane_sy(ctx);
	tty_attributes(tty, &grid_default_cell, ctx->wp);
	tty_region_pane(tty, ctx, 0, sy - 1);
	tty_margin_off(tty);
	for (u_int j = 0; j < sy; j++) {
		tty_cursor_pane(tty, ctx, 0, j);
		for (u_int i = 0; i < sx; i++)
			tty_putc(tty, 'E');
	}
}

static void
tty_cell(tty *tty, const grid_cell *gc, window_pane *wp)
{
	// An early-wrapping terminal would scroll at the last cell.
	if ((tty_term_features(tty) & TERM_EARLYWRAP) &&
	    tty->cy == tty->sy - 1 && tty->cx == tty->sx - 1)
		return;
	if (gc->flags & GRID_FLAG_PADDING)
		return;

	grid_cell tmp;
	const grid_cell *gcp = tty_check_codeset(tty, gc, &tmp);
	tty_attributes(tty, gcp, wp);

	if (gcp->data.size == 1) {
		u_char ch = gcp->data.data[0];
		if (ch < 0x20 || ch == 0x7f)
			return;
		tty_putc(tty, ch);
		return;
	}
	tty_putn(tty, gcp->data.data, gcp->data.size, gcp->data.width);
}

static void
tty_cmd_cell(tty *tty, const tty_ctx *ctx)
{
	if (!tty_is_visible(tty, ctx, ctx->ocx, ctx->ocy, 1, 1))
		return;
	// The wrap that follows must scroll only the region.
	if (ctx->xoff + ctx->ocx - ctx->ox > tty->sx - 1 &&
	    ctx->ocy == ctx->orlower && tty_full_width(tty, ctx))
		tty_region_pane(tty, ctx, ctx->orupper, ctx->orlower);
	tty_margin_off(tty);
	tty_cursor_pane_unless_wrap(tty, ctx, ctx->ocx, ctx->ocy);
	tty_cell(tty, ctx->cell, ctx->wp);
}

// The columns a run of cells takes, and whether it is all one-byte
// characters.
static u_int
tty_cells_width(const u_char *p, size_t len, bool *ascii)
{
	u_int width = 0;
	const u_char *end = p + len;
	*ascii = true;
	while (p != end) {
		if (*p < 0x80) {
			width++;
			p++;
			continue;
		}
		*ascii = false;
		utf8_data ud;
		size_t used;
		if (utf8_take(&ud, p, end - p, &used)) {
			width += ud.width;
			p += used;
		} else {
			width++;
			p++;
		}
	}
	return width;
}

static void
tty_cmd_cells(tty *tty, const tty_ctx *ctx)
{
	const u_char *ptr = static_cast<const u_char *>(ctx->ptr);
	bool ascii;
	u_int width = tty_cells_width(ptr, ctx->num, &ascii);

	if (!tty_is_visible(tty, ctx, ctx->ocx, ctx->ocy, width, 1))
		return;
	if (ctx->bigger && (ctx->xoff + ctx->ocx < ctx->ox ||
	    ctx->xoff + ctx->ocx + width > ctx->ox + ctx->sx)) {
		if (!tty_wrapped_to(tty, ctx, ctx->ocx, ctx->ocy))
			tty_draw_pane(tty, ctx, ctx->ocy);
		else
			ctx->wp->flags |= PANE_REDRAW;
		return;
	}

	// Text the terminal must draw in its own way (line drawing, or
	// characters it cannot show) goes cell by cell from the screen.
	if ((ctx->cell->attr & GRID_ATTR_CHARSET) ||
	    (!ascii && (~tty->flags & TTY_UTF8))) {
		screen *s = ctx->wp->screen;
		u_int nx = width;
		if (ctx->ocx + nx > screen_size_x(s))
			nx = screen_size_x(s) - ctx->ocx;
		tty_draw_line(tty, ctx->wp, s, ctx->ocx, ctx->ocy, nx,
		    ctx->xoff + ctx->ocx - ctx->ox, ctx->yoff + ctx->ocy -
		    ctx->oy);
		return;
	}

	tty_margin_off(tty);
	tty_cursor_pane_unless_wrap(tty, ctx, ctx->ocx, ctx->ocy);
	tty_attributes(tty, ctx->cell, ctx->wp);
	tty_putn(tty, ptr, ctx->num, width);
}

static void
tty_cmd_setselection(tty *tty, const tty_ctx *ctx)
{
	if (!tty_term_has(tty->term, TTYC_MS))
		return;
	std::string encoded = base64_encode(
	    static_cast<const u_char *>(ctx->ptr), ctx->num);
	tty_putcode_ptr2(tty, TTYC_MS, "", encoded.c_str());
}

static void
tty_cmd_rawstring(tty *tty, const tty_ctx *ctx)
{
	tty_add(tty, static_cast<const char *>(ctx->ptr), ctx->num);
	tty_invalidate(tty);
}

void
tty_cmd_run(tty_cmd cmd, tty *tty, const tty_ctx *ctx)
{
	switch (cmd) {
	case tty_cmd::cells:
		tty_cmd_cells(tty, ctx);
		break;
	case tty_cmd::cell:
		tty_cmd_cell(tty, ctx);
		break;
	case tty_cmd::scrollup:
		tty_cmd_scrollup(tty, ctx);
		break;
	case tty_cmd::scrolldown:
		tty_cmd_scrolldown(tty, ctx);
		break;
	case tty_cmd::reverseindex:
		tty_cmd_reverseindex(tty, ctx);
		break;
	case tty_cmd::insertcharacter:
		tty_cmd_edit_character(tty, ctx, TTYC_ICH, TTYC_ICH1);
		break;
	case tty_cmd::deletecharacter:
		tty_cmd_edit_character(tty, ctx, TTYC_DCH, TTYC_DCH1);
		break;
	case tty_cmd::clearcharacter:
		tty_cmd_clearcharacter(tty, ctx);
		break;
	case tty_cmd::insertline:
		tty_cmd_edit_line(tty, ctx, TTYC_IL, TTYC_IL1);
		break;
	case tty_cmd::deleteline:
		tty_cmd_edit_line(tty, ctx, TTYC_DL, TTYC_DL1);
		break;
	case tty_cmd::clearline:
	case tty_cmd::clearendofline:
	case tty_cmd::clearstartofline:
		tty_cmd_clear_line_part(tty, ctx, cmd);
		break;
	case tty_cmd::clearendofscreen:
	case tty_cmd::clearstartofscreen:
	case tty_cmd::clearscreen:
		tty_cmd_clear_screen_part(tty, ctx, cmd);
		break;
	case tty_cmd::alignmenttest:
		tty_cmd_alignmenttest(tty, ctx);
		break;
	case tty_cmd::setselection:
		tty_cmd_setselection(tty, ctx);
		break;
	case tty_cmd::rawstring:
		tty_cmd_rawstring(tty, ctx);
		break;
	}
}
