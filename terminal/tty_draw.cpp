// Drawing lines of a screen on a terminal, clipping pane coordinates to a
// client's view of a larger window, and erasing parts of the terminal.
#include "terminal/tty.h"

#include "server/log.h"
#include "server/server_client.h"
#include "server/window_pane.h"

#include <cstring>

// Draws lines of a screen and erases parts of the terminal. tty_draw_pane clips a pane line to the
// client's view with tty_clamp_line and passes the visible part to tty_draw_line, which gathers
// cells of one look into runs and hands blank stretches to tty_clear_line. The clearing functions
// prefer the terminal's own erase sequences and fall back to spaces, with tty_fake_bce deciding
// whether an erase would leave the right background. They do not set attributes, so the caller
// must set the background first.
static bool
tty_colour_is_default(int c)
{
	return c == 8 || c == 9;
}

// True when erasing would leave the wrong background: the terminal does not erase in the current
// colour and the wanted one is not its default. A default bg still counts as coloured if the
// pane's style supplies a colour.
bool
tty_fake_bce(const tty *tty, window_pane *wp, u_int bg)
{
	if (tty_term_flag(tty->term, TTYC_BCE))
		return false;
	if (!tty_colour_is_default((int)bg))
		return true;
	if (wp != nullptr) {
		grid_cell gc = grid_default_cell;
		tty_default_colours(&gc, wp);
		if (!tty_colour_is_default(gc.bg))
			return true;
	}
	return false;
}

// The cell as the terminal can show it: a character it cannot show is
// drawn as underscores, one a column. Uses *tmp when a copy is needed.
const grid_cell *
tty_check_codeset(const tty *tty, const grid_cell *gc, grid_cell *tmp)
{
	if (gc->data.size == 1 && gc->data.data[0] < 0x7f)
		return gc;
	if (tty->flags & TTY_UTF8)
		return gc;
	*tmp = *gc;
	// The width is capped at UTF8_SIZE to fit the data buffer. A character two columns wide
	// becomes "__", so the columns after it stay in place.
	u_int width = gc->data.width > UTF8_SIZE ? UTF8_SIZE : gc->data.width;
	memset(tmp->data.data, '_', width);
	tmp->data.size = width;
	tmp->data.have = width;
	return tmp;
}

bool
tty_is_visible(tty *, const tty_ctx *ctx, u_int px, u_int py, u_int nx,
    u_int ny)
{
	// A window that fits the client's view needs no clipping.
	if (!ctx->bigger)
		return true;
	u_int lines = ctx->yoff - ctx->wp->yoff;	// status lines at the top
	u_int xoff = ctx->xoff + px, yoff = ctx->yoff + py;
	return xoff + nx > ctx->ox && xoff < ctx->ox + ctx->sx &&
	    yoff + ny > ctx->oy && yoff < ctx->oy + ctx->sy + lines;
}

// Clips a run of columns to the client's view. On true, *i is how many columns to skip at the
// left, *x and *ry are where to draw on the terminal, and *rx is how many columns remain. On false
// the outputs may be unset and must not be used.
bool
tty_clamp_line(tty *tty, const tty_ctx *ctx, u_int px, u_int py, u_int nx,
    u_int *i, u_int *x, u_int *rx, u_int *ry)
{
	if (!ctx->bigger) {
		*i = 0;
		*x = ctx->xoff + px;
		*rx = nx;
		*ry = ctx->yoff + py;
		return true;
	}
	if (!tty_is_visible(tty, ctx, px, py, nx, 1))
		return false;
	*ry = ctx->yoff + py - ctx->oy;

	u_int X = ctx->wp->xoff + px;
	if (X >= ctx->ox && X + nx <= ctx->ox + ctx->sx) {
		*i = 0;
		*x = ctx->xoff + px - ctx->ox;
		*rx = nx;
	} else if (X < ctx->ox) {
		*i = ctx->ox - (ctx->xoff + px);
		*x = 0;
		// With the view at 20 and 70 wide, a run of 80 from column 10 skips 10 and keeps 70,
		// ending exactly at the edge. A longer run is cut on both sides and fills the view.
		if (X + nx <= ctx->ox + ctx->sx)
			*rx = nx - *i;
		else
			*rx = ctx->sx;
	} else {
		*i = 0;
		*x = ctx->xoff + px - ctx->ox;
		*rx = ctx->sx - *x;
	}
	// The arithmetic is unsigned, so a wrong clip would wrap to a huge width; stopping here keeps
	// it from reaching the drawing code.
	if (*rx > nx)
		fatalx("%s: x too big, %u > %u", __func__, *rx, nx);
	return true;
}

// Clips columns as tty_clamp_line does, then rows in the same way, with *j as the rows skipped at
// the top and *ry as the rows kept.
bool
tty_clamp_area(tty *tty, const tty_ctx *ctx, u_int px, u_int py, u_int nx,
    u_int ny, u_int *i, u_int *j, u_int *x, u_int *y, u_int *rx, u_int *ry)
{
	if (!ctx->bigger) {
		*i = *j = 0;
		*x = ctx->xoff + px;
		*y = ctx->yoff + py;
		*rx = nx;
		*ry = ny;
		return true;
	}
	if (!tty_is_visible(tty, ctx, px, py, nx, ny))
		return false;

	u_int X = ctx->wp->xoff + px;
	if (X >= ctx->ox && X + nx <= ctx->ox + ctx->sx) {
		*i = 0;
		*x = ctx->xoff + px - ctx->ox;
		*rx = nx;
	} else if (X < ctx->ox) {
		*i = ctx->ox - (ctx->xoff + px);
		*x = 0;
		*rx = X + nx <= ctx->ox + ctx->sx ? nx - *i : ctx->sx;
	} else {
		*i = 0;
		*x = ctx->xoff + px - ctx->ox;
		*rx = ctx->sx - *x;
	}
	if (*rx > nx)
		fatalx("%s: x too big, %u > %u", __func__, *rx, nx);

	u_int lines = ctx->yoff - ctx->wp->yoff;
	// Rows are compared in window coordinates, without the status lines. An area cut at the top
	// therefore starts at row "lines" on the terminal, not at 0.
	u_int Y = ctx->wp->yoff + py;
	if (Y >= ctx->oy && Y + ny <= ctx->oy + ctx->sy) {
		*j = 0;
		*y = ctx->yoff + py - ctx->oy;
		*ry = ny;
	} else if (Y < ctx->oy) {
		*j = ctx->oy - Y;
		*y = lines;
		*ry = Y + ny <= ctx->oy + ctx->sy ? ny - *j : ctx->sy;
	} else {
		*j = 0;
		*y = ctx->yoff + py - ctx->oy;
		*ry = ctx->sy - (Y - ctx->oy);
	}
	if (*ry > ny)
		fatalx("%s: y too big, %u > %u", __func__, *ry, ny);
	return true;
}

void
tty_clear_line(tty *tty, window_pane *wp, u_int py, u_int px, u_int nx,
    u_int bg)
{
	if (log_enabled())
		log_debug("%s: %s, %u at %u,%u", __func__,
		    tty->c->name.c_str(), nx, px, py);
	if (nx == 0)
		return;

	if (!tty_fake_bce(tty, wp, bg)) {
		// Reaching the right edge lets one erase to end of line do the work, whatever the exact
		// width.
		if (px + nx >= tty->sx && tty_term_has(tty->term, TTYC_EL)) {
			tty_cursor(tty, px, py);
			tty_putcode(tty, TTYC_EL);
			return;
		}
		if (px == 0 && tty_term_has(tty->term, TTYC_EL1)) {
			// EL1 erases up to and including the cursor, so the cursor goes on the last column to
			// clear: 10 columns from 0 put it at 9.
			tty_cursor(tty, px + nx - 1, py);
			tty_putcode(tty, TTYC_EL1);
			return;
		}
		if (tty_term_has(tty->term, TTYC_ECH)) {
			tty_cursor(tty, px, py);
			tty_putcode1(tty, TTYC_ECH, nx);
			return;
		}
	}
	tty_cursor(tty, px, py);
	// Spaces take the current background on any terminal, so this works when erasing would not.
	tty_repeat_space(tty, nx);
}

void
tty_clear_area(tty *tty, window_pane *wp, u_int py, u_int ny, u_int px,
    u_int nx, u_int bg)
{
	char s[64];

	if (log_enabled())
		log_debug("%s: %s, %u,%u at %u,%u", __func__,
		    tty->c->name.c_str(), nx, ny, px, py);
	if (nx == 0 || ny == 0)
		return;

	if (!tty_fake_bce(tty, wp, bg)) {
		// The rectangle fill is kept for a background that is not default; other areas go on to
		// the scrolling methods or to clearing line by line.
		bool decfra = (tty_term_features(tty) & TERM_DECFRA) &&
		    !tty_colour_is_default((int)bg);
		if (px == 0 && nx >= tty->sx) {
			if (py + ny >= tty->sy &&
			    tty_term_has(tty->term, TTYC_ED)) {
				tty_cursor(tty, 0, py);
				tty_putcode(tty, TTYC_ED);
				return;
			}
			if (decfra) {
				// The sequence counts from 1 and includes both ends: 3 rows from row 2 and 20
				// columns from column 10 give 3;11;5;30.
				snprintf(s, sizeof s, "\033[32;%u;%u;%u;%u$x",
				    py + 1, px + 1, py + ny, px + nx);
				tty_puts(tty, s);
				return;
			}
			if (ny > 2 && tty_term_has(tty->term, TTYC_CSR) &&
			    tty_term_has(tty->term, TTYC_INDN)) {
				// Scrolling the region by its full height pushes out every line and leaves blank
				// ones. Margins must be off here, or only part of each row would move.
				tty_region(tty, py, py + ny - 1);
				tty_margin_off(tty);
				tty_putcode1(tty, TTYC_INDN, ny);
				return;
			}
		} else {
			if (decfra) {
				snprintf(s, sizeof s, "\033[32;%u;%u;%u;%u$x",
				    py + 1, px + 1, py + ny, px + nx);
				tty_puts(tty, s);
				return;
			}
			if (nx > 2 && ny > 2 &&
			    tty_term_has(tty->term, TTYC_CSR) &&
			    (tty_term_features(tty) & TERM_DECSLRM) &&
			    tty_term_has(tty->term, TTYC_INDN)) {
				tty_region(tty, py, py + ny - 1);
				// Margins confine the scroll to these columns, so text on either side stays put.
				tty_margin(tty, px, px + nx - 1);
				tty_putcode1(tty, TTYC_INDN, ny);
				return;
			}
		}
	}
	for (u_int yy = py; yy < py + ny; yy++)
		tty_clear_line(tty, wp, yy, px, nx, bg);
}

static void
tty_default_attributes(tty *tty, window_pane *wp, u_int bg)
{
	grid_cell gc = grid_default_cell;
	gc.bg = (int)bg;
	tty_attributes(tty, &gc, wp);
}

// Draws nx columns of screen line py, starting at px, at (atx, aty) on the terminal. ux counts
// columns finished; buf, len and width hold the pending run, and last holds its look.
void
tty_draw_line(tty *tty, window_pane *wp, screen *s, u_int px, u_int py,
    u_int nx, u_int atx, u_int aty)
{
	grid *gd = s->grid;
	grid_cell gc, tmp, last;
	const grid_cell *gcp;
	char buf[512];
	size_t len = 0;
	u_int ux = 0, width = 0;
	bool cleared = false, wrapped = false;

	if (log_enabled())
		log_debug("%s: px=%u py=%u nx=%u atx=%u aty=%u", __func__, px,
		    py, nx, atx, aty);

	int flags = tty->flags & TTY_NOCURSOR;
	// The cursor is kept off while drawing. The earlier state of the flag is saved, so a caller
	// that had already set it finds it still set.
	tty->flags |= TTY_NOCURSOR;
	tty_update_mode(tty, tty->mode, s);
	tty_region_off(tty);
	tty_margin_off(tty);

	u_int sx = screen_size_x(s);
	if (nx > sx)
		nx = sx;
	// Cells beyond the line's storage do not exist. sx limits what is read, while nx stays the
	// width to fill, so the rest is blanked at the end.
	u_int cellsize = grid_view_line(gd, py)->cellsize();
	if (sx > cellsize)
		sx = cellsize;
	if (sx > tty->sx)
		sx = tty->sx;
	if (sx > nx)
		sx = nx;

	const grid_line *above = py == 0 ? nullptr :
	    grid_peek_line(gd, gd->hsize + py - 1);
	// After a full line that wrapped, the terminal moves to the next row by itself when text
	// follows. Leaving out the cursor move lets it see the two rows as one wrapped line.
	if (wp != nullptr && above != nullptr &&
	    (above->flags & GRID_LINE_WRAPPED) && atx == 0 &&
	    tty->cx >= tty->sx && nx >= tty->sx) {
		log_debug("%s: wrapped line %u", __func__, aty);
		wrapped = true;
	} else if (nx < tty->sx && atx == 0 && px + sx != nx &&
	    tty_term_has(tty->term, TTYC_EL1) && !tty_fake_bce(tty, wp, 8)) {
		tty_default_attributes(tty, wp, 8);
		tty_cursor(tty, nx - 1, aty);
		tty_putcode(tty, TTYC_EL1);
		cleared = true;
	}

	// Sends the pending run in the look of last, so it must run before last is replaced by the
	// next cell. A run of cleared cells is erased rather than printed.
	auto flush = [&]() {
		tty_attributes(tty, &last, wp);
		if (last.flags & GRID_FLAG_CLEARED) {
			log_debug("%s: %zu cleared", __func__, len);
			tty_clear_line(tty, wp, aty, atx + ux, width, last.bg);
		} else {
			if (!wrapped || atx != 0 || ux != 0)
				tty_cursor(tty, atx + ux, aty);
			tty_putn(tty, buf, len, width);
		}
		ux += width;
		len = 0;
		width = 0;
		wrapped = false;
	};

	last = grid_default_cell;
	for (u_int i = 0; i < sx; i++) {
		grid_view_get_cell(gd, px + i, py, &gc);
		if (i == 0 && (gc.flags & GRID_FLAG_PADDING)) {
			// The right half of a wide character whose left half
			// is not drawn: a space holds its column.
			gc.flags &= ~GRID_FLAG_PADDING;
			utf8_set(&gc.data, ' ');
		}
		gcp = tty_check_codeset(tty, &gc, &tmp);
		// A run ends when the look changes, the next cell would pass nx or buf lacks room for its
		// bytes. Line drawing cells never join a run.
		if (len != 0 &&
		    ((gcp->attr & GRID_ATTR_CHARSET) ||
		    gcp->flags != last.flags || gcp->attr != last.attr ||
		    gcp->fg != last.fg || gcp->bg != last.bg ||
		    gcp->us != last.us ||
		    ux + width + gcp->data.width > nx ||
		    sizeof buf - len < gcp->data.size))
			flush();

		if (gcp->flags & GRID_FLAG_SELECTED)
			screen_select_cell(s, &last, gcp);
		else
			last = *gcp;

		if (ux + width + gcp->data.width > nx) {
			// A wide character cut by the edge: spaces instead.
			if (len != 0)
				flush();
			tty_attributes(tty, &last, wp);
			tty_cursor(tty, atx + ux, aty);
			// With nx = 80 and ux = 79, a character two columns wide gives one space and stops.
			for (u_int j = 0; j < gcp->data.width && ux < nx; j++) {
				tty_putc(tty, ' ');
				ux++;
			}
		} else if (gcp->attr & GRID_ATTR_CHARSET) {
			tty_attributes(tty, &last, wp);
			tty_cursor(tty, atx + ux, aty);
			for (u_int j = 0; j < gcp->data.size; j++)
				tty_putc(tty, gcp->data.data[j]);
			ux += gcp->data.width;
		} else if (~gcp->flags & GRID_FLAG_PADDING) {
			// Padding cells add nothing, since the wide character before them has already counted
			// their columns.
			memcpy(buf + len, gcp->data.data, gcp->data.size);
			len += gcp->data.size;
			width += gcp->data.width;
		}
	}
	// A trailing run of cleared cells in colour 8 is not sent. ux still points at its start, so
	// the clearing below covers it together with the rest of the line.
	if (len != 0 && ((~last.flags & GRID_FLAG_CLEARED) || last.bg != 8))
		flush();

	if (!cleared && ux < nx) {
		log_debug("%s: %u to end of line (%zu cleared)", __func__,
		    nx - ux, len);
		tty_default_attributes(tty, wp, 8);
		tty_clear_line(tty, wp, aty, atx + ux, nx - ux, 8);
	}

	// The saved flag goes back before the second mode update, so that the update works from the
	// caller's cursor state.
	tty->flags = (tty->flags & ~TTY_NOCURSOR) | flags;
	tty_update_mode(tty, tty->mode, s);
}

void
tty_draw_pane(tty *tty, const tty_ctx *ctx, u_int py)
{
	window_pane *wp = ctx->wp;
	screen *s = wp->screen;
	u_int nx = screen_size_x(s), i, x, rx, ry;

	log_debug("%s: %s %u %d", __func__, tty->c->name.c_str(), py,
	    ctx->bigger);
	if (!ctx->bigger) {
		tty_draw_line(tty, wp, s, 0, py, nx, ctx->xoff, ctx->yoff + py);
		return;
	}
	// A line wholly outside the view draws nothing. Otherwise i, the columns hidden at the left,
	// becomes the first screen column to read.
	if (tty_clamp_line(tty, ctx, 0, py, nx, &i, &x, &rx, &ry))
		tty_draw_line(tty, wp, s, i, py, rx, x, ry);
}
