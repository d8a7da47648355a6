// Drawing routines on the write context: measured and formatted text, line
// drawing, copies of other screens and the scaled-down pane preview. The
// menu frame (screen_write_menu) is drawn by the menus themselves.
#include "terminal/screen_write.h"

#include "server/xmalloc.h"

#include <cstring>

// Walks formatted text the way the drawing routines take it: a UTF-8
// character is assembled (the walk stops at one cut short by the end);
// other bytes are passed on one at a time. The callback gets the assembled
// character (or null) and the byte; returns false to stop.
template <typename F>
static void
screen_write_walk(const std::string &text, utf8_data *ud, F each)
{
	const u_char *ptr = (const u_char *)text.c_str();
	while (*ptr != '\0') {
		if (*ptr > 0x7f && utf8_open(ud, *ptr) == UTF8_MORE) {
			ptr++;
			// The first byte is already taken, so size - 1 more are needed. A three-byte character
			// with one byte left stops the walk here, before utf8_append could be given the
			// terminating NUL.
			if (strlen((const char *)ptr) < (size_t)ud->size - 1)
				break;
			utf8_state more;
			while ((more = utf8_append(ud, *ptr)) == UTF8_MORE)
				ptr++;
			// Steps over the byte that completed the character or broke it. After an error the
			// bytes read so far are dropped without a call.
			ptr++;
			if (more == UTF8_DONE && !each(ud, 0))
				break;
		} else {
			if (!each(nullptr, *ptr))
				break;
			ptr++;
		}
	}
}

size_t
screen_write_strlen(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string text = xvstrformat(fmt, ap);
	va_end(ap);

	size_t size = 0;
	utf8_data ud;
	// Counts by the same rules as screen_write_vnputs, so the result is the columns that text will
	// take: control bytes, the 0x01 switch and stray bytes above 0x7f count as nothing.
	screen_write_walk(text, &ud, [&](const utf8_data *c, u_char ch) {
		if (c != nullptr)
			size += c->width;
		else if (ch > 0x1f && ch < 0x7f)
			size++;
		return true;
	});
	return size;
}

void
screen_write_putc(screen_write_ctx *ctx, const grid_cell *gcp, u_char ch)
{
	grid_cell gc = *gcp;
	utf8_set(&gc.data, ch);
	screen_write_cell(ctx, &gc);
}

void
screen_write_puts(screen_write_ctx *ctx, const grid_cell *gcp,
    const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	// The limit is applied only when it is above 0, so -1 means none, and so does 0.
	screen_write_vnputs(ctx, -1, gcp, fmt, ap);
	va_end(ap);
}

void
screen_write_nputs(screen_write_ctx *ctx, ssize_t maxlen,
    const grid_cell *gcp, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	screen_write_vnputs(ctx, maxlen, gcp, fmt, ap);
	va_end(ap);
}

void
screen_write_vnputs(screen_write_ctx *ctx, ssize_t maxlen,
    const grid_cell *gcp, const char *fmt, va_list ap)
{
	std::string text = xvstrformat(fmt, ap);
	grid_cell gc = *gcp;
	size_t size = 0;

	// The walk assembles each character directly in gc.data, so the cell is ready to write when
	// the callback gets it.
	screen_write_walk(text, &gc.data, [&](const utf8_data *c, u_char ch) {
		if (c != nullptr) {
			// A wide character that would cross the limit is replaced by spaces: with a limit of 5
			// and 4 columns used, a width of 2 gives one space and ends the text.
			if (maxlen > 0 && size + c->width > (size_t)maxlen) {
				while (size < (size_t)maxlen) {
					screen_write_putc(ctx, &gc, ' ');
					size++;
				}
				return false;
			}
			size += c->width;
			screen_write_cell(ctx, &gc);
			return true;
		}
		if (maxlen > 0 && size + 1 > (size_t)maxlen)
			return false;
		// 0x01 switches to and from the line-drawing set.
		if (ch == '\001')
			gc.attr ^= GRID_ATTR_CHARSET;
		else if (ch > 0x1f && ch < 0x7f) {
			size++;
			screen_write_putc(ctx, &gc, ch);
		}
		return true;
	});
}

static grid_cell
screen_write_line_cell()
{
	grid_cell gc = grid_default_cell;
	// With this attribute letters select line-drawing shapes: q and x are the lines, l k m j the
	// corners, t u w v the tees.
	gc.attr |= GRID_ATTR_CHARSET;
	return gc;
}

void
screen_write_hline(screen_write_ctx *ctx, u_int nx, bool left, bool right)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;
	grid_cell gc = screen_write_line_cell();

	screen_write_putc(ctx, &gc, left ? 't' : 'q');
	// Written as i + 1 < nx because nx - 1 would wrap for an unsigned 0. Both end cells are drawn
	// regardless, so a line takes at least two columns.
	for (u_int i = 1; i + 1 < nx; i++)
		screen_write_putc(ctx, &gc, 'q');
	screen_write_putc(ctx, &gc, right ? 'u' : 'q');

	screen_write_set_cursor(ctx, cx, cy);
}

void
screen_write_vline(screen_write_ctx *ctx, u_int ny, bool top, bool bottom)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;
	grid_cell gc = screen_write_line_cell();

	screen_write_putc(ctx, &gc, top ? 'w' : 'x');
	for (u_int i = 1; i + 1 < ny; i++) {
		screen_write_set_cursor(ctx, cx, cy + i);
		screen_write_putc(ctx, &gc, 'x');
	}
	// Writing a cell moves the cursor, so it is placed again for each row. ny must be at least 1,
	// or the subtraction can wrap.
	screen_write_set_cursor(ctx, cx, cy + ny - 1);
	screen_write_putc(ctx, &gc, bottom ? 'v' : 'x');

	screen_write_set_cursor(ctx, cx, cy);
}

void
screen_write_box(screen_write_ctx *ctx, u_int nx, u_int ny)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;
	grid_cell gc = screen_write_line_cell();

	screen_write_putc(ctx, &gc, 'l');
	for (u_int i = 1; i + 1 < nx; i++)
		screen_write_putc(ctx, &gc, 'q');
	screen_write_putc(ctx, &gc, 'k');

	// The top row leaves the cursor past its corner, so the bottom row starts from the saved
	// position. The sides then fill only the rows between.
	screen_write_set_cursor(ctx, cx, cy + ny - 1);
	screen_write_putc(ctx, &gc, 'm');
	for (u_int i = 1; i + 1 < nx; i++)
		screen_write_putc(ctx, &gc, 'q');
	screen_write_putc(ctx, &gc, 'j');

	for (u_int i = 1; i + 1 < ny; i++) {
		screen_write_set_cursor(ctx, cx, cy + i);
		screen_write_putc(ctx, &gc, 'x');
	}
	for (u_int i = 1; i + 1 < ny; i++) {
		screen_write_set_cursor(ctx, cx + nx - 1, cy + i);
		screen_write_putc(ctx, &gc, 'x');
	}

	screen_write_set_cursor(ctx, cx, cy);
}

void
screen_write_copy(screen_write_ctx *ctx, screen *src, u_int px, u_int py,
    u_int nx, u_int ny, const std::vector<bool> *mark, const grid_cell *mgc)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;
	grid_cell gc;

	for (u_int yy = py; yy < py + ny; yy++) {
		for (u_int xx = px; xx < px + nx; xx++) {
			grid_get_cell(src->grid, xx, yy, &gc);
			if (mark != nullptr && mgc != nullptr) {
				// Marks are numbered row by row over the source's full width, in the same
				// coordinates as yy: at width 80, row 2 and column 5 is bit 165. The size test
				// lets the vector be shorter than the source.
				size_t b = (size_t)yy * screen_size_x(src) + xx;
				if (b < mark->size() && (*mark)[b]) {
					gc.attr = mgc->attr;
					gc.fg = mgc->fg;
					gc.bg = mgc->bg;
				}
			}
			// A wide character that would stick out past the right edge of the area is left out.
			if (xx + gc.data.width <= px + nx)
				screen_write_cell(ctx, &gc);
		}
		cy++;
		screen_write_set_cursor(ctx, cx, cy);
	}
}

void
screen_write_fast_copy(screen_write_ctx *ctx, screen *src, u_int px,
    u_int py, u_int nx, u_int ny)
{
	screen *s = ctx->s;
	grid *gd = src->grid;
	grid_cell gc;

	if (nx == 0 || ny == 0)
		return;

	u_int cy = s->cy;
	for (u_int yy = py; yy < py + ny; yy++) {
		// Rows are counted from the top of history, so the source ends at hsize + sy.
		if (yy >= gd->hsize + gd->sy)
			break;
		u_int cx = s->cx;
		for (u_int xx = px; xx < px + nx; xx++) {
			// A line may store fewer cells than the screen is wide. Destination cells beyond them
			// are not touched, so a caller that needs blanks must clear first.
			if (xx >= gd->linedata[yy].cellsize())
				break;
			grid_get_cell(gd, xx, yy, &gc);
			if (xx + gc.data.width > px + nx)
				break;
			// Writes to the grid directly and not through the context, which leaves the cursor
			// where it was; that is why s->cx can be read afresh for each row.
			grid_view_set_cell(s->grid, cx, cy, &gc);
			cx++;
		}
		cy++;
	}
}

// Where a preview of size n starts along one axis: around the cursor c,
// pulled back to fit within the source's size.
static u_int
screen_write_preview_start(u_int c, u_int n, u_int size)
{
	// Leaves a third of the preview before the cursor. With n 30 and size 80, a cursor at 60
	// starts it at 50; one at 70 would start at 60 and is pulled back to 50; one at 5 starts at 0.
	u_int p = c < n / 3 ? 0 : c - n / 3;
	if (p + n > size)
		p = n > size ? 0 : size - n;
	return p;
}

void
screen_write_preview(screen_write_ctx *ctx, screen *src, u_int nx, u_int ny)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy, px = 0, py = 0;

	if (src->mode & MODE_CURSOR) {
		px = screen_write_preview_start(src->cx, nx, screen_size_x(src));
		py = screen_write_preview_start(src->cy, ny, screen_size_y(src));
	}

	// The start row is relative to the visible area, so hsize is added to skip history. With the
	// cursor hidden, the preview shows the top left corner.
	screen_write_fast_copy(ctx, src, px, src->grid->hsize + py, nx, ny);

	if (src->mode & MODE_CURSOR) {
		grid_cell gc;
		grid_view_get_cell(src->grid, src->cx, src->cy, &gc);
		gc.attr |= GRID_ATTR_REVERSE;
		// The start never lies beyond the cursor, so these unsigned differences do not wrap. The
		// cursor's cell is drawn again in reverse, over the copy.
		screen_write_set_cursor(ctx, cx + (src->cx - px),
		    cy + (src->cy - py));
		screen_write_cell(ctx, &gc);
	}
}
