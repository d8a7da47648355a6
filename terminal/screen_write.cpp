// The write context: starting and stopping, storing text and noting what it
// changed, flushing the changes and scrolls to terminals, and writing single
// cells.
#include "terminal/screen_write.h"

#include "server/log.h"
#include "terminal/screen_write_pane.h"

#include <algorithm>
#include <cstring>

static screen_write_watch screen_write_observer_watch;


const char *
tty_cmd_name(tty_cmd cmd)
{
	switch (cmd) {
	case tty_cmd::alignmenttest:
		return "alignmenttest";
	case tty_cmd::cell:
		return "cell";
	case tty_cmd::cells:
		return "cells";
	case tty_cmd::clearcharacter:
		return "clearcharacter";
	case tty_cmd::clearendofline:
		return "clearendofline";
	case tty_cmd::clearendofscreen:
		return "clearendofscreen";
	case tty_cmd::clearline:
		return "clearline";
	case tty_cmd::clearscreen:
		return "clearscreen";
	case tty_cmd::clearstartofline:
		return "clearstartofline";
	case tty_cmd::clearstartofscreen:
		return "clearstartofscreen";
	case tty_cmd::deletecharacter:
		return "deletecharacter";
	case tty_cmd::deleteline:
		return "deleteline";
	case tty_cmd::insertcharacter:
		return "insertcharacter";
	case tty_cmd::insertline:
		return "insertline";
	case tty_cmd::rawstring:
		return "rawstring";
	case tty_cmd::reverseindex:
		return "reverseindex";
	case tty_cmd::scrolldown:
		return "scrolldown";
	case tty_cmd::scrollup:
		return "scrollup";
	case tty_cmd::setselection:
		return "setselection";
	}
	return "unknown";
}

screen_write_watch
screen_write_set_observer(screen_write_watch watch)
{
	screen_write_watch old = screen_write_observer_watch;
	screen_write_observer_watch = watch;
	return old;
}

// Sets up a command from the screen: pane, cursor and region; the rest 0.
void
screen_write_initctx(screen_write_ctx *ctx, tty_ctx *ttyctx)
{
	const screen *s = ctx->s;

	memset(ttyctx, 0, sizeof *ttyctx);
	ttyctx->wp = ctx->watched ? ctx->wp : nullptr;
	ttyctx->ocx = s->cx;
	ttyctx->ocy = s->cy;
	ttyctx->orupper = s->rupper;
	ttyctx->orlower = s->rlower;
}

void
screen_write_send(tty_cmd cmd, tty_ctx *ttyctx)
{
	const screen_write_watch &w = screen_write_observer_watch;
	if (w.fn != nullptr)
		w.fn(cmd, ttyctx, w.arg);
	if (ttyctx->wp != nullptr)
		tty_write(cmd, ttyctx);
}

// The span of visible row y.
static screen_write_span &
screen_write_row(screen_write_ctx *ctx, u_int y)
{
	u_int n = ctx->rows.size();
	u_int i = ctx->rows_base + y;
	return ctx->rows[i >= n ? i - n : i];
}

// Columns [lo, hi) of visible row y changed.
static inline void
screen_write_mark(screen_write_ctx *ctx, u_int y, u_int lo, u_int hi)
{
	if (!ctx->watched)
		return;
	screen_write_span &span = screen_write_row(ctx, y);
	if (span.lo >= span.hi) {
		span.lo = lo;
		span.hi = hi;
	} else {
		if (lo < span.lo)
			span.lo = lo;
		if (hi > span.hi)
			span.hi = hi;
	}
	ctx->changed = true;
}

void
screen_write_start(screen_write_ctx *ctx, window_pane *wp, screen *s)
{
	ctx->wp = wp;
	if (s == nullptr)
		s = screen_write_pane_screen(wp);
	ctx->s = s;
	ctx->watched = screen_write_observer_watch.fn != nullptr ||
	    (wp != nullptr && screen_write_pane_shown(wp));

	ctx->rows.assign(screen_size_y(s), screen_write_span{ 0, 0 });
	ctx->rows_base = 0;
	ctx->changed = false;

	ctx->scrolled = 0;
	ctx->bg = 8;
	ctx->held.clear();
	ctx->held_first = 0;
	ctx->cursor_noted = false;
	ctx->cells = ctx->items = ctx->written = ctx->skipped = 0;

	if (log_enabled()) {
		if (wp != nullptr) {
			u_int id, xoff, yoff;
			screen_write_pane_describe(wp, &id, &xoff, &yoff);
			log_debug("%s: size %ux%u, pane %%%u (at %u,%u)",
			    __func__, screen_size_x(s), screen_size_y(s), id,
			    xoff, yoff);
		} else {
			log_debug("%s: size %ux%u, no pane", __func__,
			    screen_size_x(s), screen_size_y(s));
		}
	}
}

void
screen_write_stop(screen_write_ctx *ctx)
{
	screen_write_collect_flush(ctx, false);

	log_debug("%s: %u cells (%u written, %u skipped)", __func__,
	    ctx->cells, ctx->written, ctx->skipped);
}

// The cursor moved: tell the pane, once a burst.
static inline void
screen_write_cursor_moved(screen_write_ctx *ctx)
{
	if (ctx->wp != nullptr && !ctx->cursor_noted) {
		screen_write_pane_cursor_moved(ctx->wp);
		ctx->cursor_noted = true;
	}
}

void
screen_write_set_cursor(screen_write_ctx *ctx, int cx, int cy)
{
	screen *s = ctx->s;

	if (cx != -1 && (u_int)cx == s->cx && cy != -1 && (u_int)cy == s->cy)
		return;

	if (cx != -1) {
		if ((u_int)cx > screen_size_x(s))	// the wrap column is allowed
			cx = screen_size_x(s) - 1;
		s->cx = cx;
	}
	if (cy != -1) {
		if ((u_int)cy > screen_size_y(s) - 1)
			cy = screen_size_y(s) - 1;
		s->cy = cy;
	}
	screen_write_cursor_moved(ctx);
}

// Forgets the changes to rows y to y + n - 1: the grid already has them and
// whatever comes next covers them on the terminal.
void
screen_write_collect_clear(screen_write_ctx *ctx, u_int y, u_int n)
{
	for (u_int i = y; i < y + n && i < ctx->rows.size(); i++) {
		screen_write_span &span = screen_write_row(ctx, i);
		if (span.lo >= span.hi)
			continue;
		ctx->skipped += span.hi - span.lo;
		if (log_enabled()) {
			log_debug("%s: dropped columns %u-%u (line %u)",
			    __func__, span.lo, span.hi - 1, i);
		}
		span = screen_write_span{ 0, 0 };
	}
}

// The region scrolled up one line: move the changed rows with it.
void
screen_write_collect_scroll(screen_write_ctx *ctx)
{
	screen *s = ctx->s;

	if (log_enabled())
		log_debug("%s: at %u,%u (region %u-%u)", __func__, s->cx, s->cy,
		    s->rupper, s->rlower);

	// (Most scrolls drop no changes: that is looked at here.)
	if (s->rupper < ctx->rows.size()) {
		const screen_write_span &top = screen_write_row(ctx, s->rupper);
		if (top.lo < top.hi)
			screen_write_collect_clear(ctx, s->rupper, 1);
	}
	if (s->rupper == 0 && s->rlower == ctx->rows.size() - 1) {
		// The emptied top row becomes the bottom row.
		if (++ctx->rows_base == ctx->rows.size())
			ctx->rows_base = 0;
		return;
	}
	for (u_int y = s->rupper; y < s->rlower; y++)
		screen_write_row(ctx, y) = screen_write_row(ctx, y + 1);
	screen_write_row(ctx, s->rlower) = screen_write_span{ 0, 0 };
}

// Does cell b look like cell a on a terminal (whatever their characters)?
static bool
screen_write_same_style(const grid_cell *a, const grid_cell *b)
{
	return a->attr == b->attr && a->fg == b->fg && a->bg == b->bg &&
	    a->us == b->us && ((a->flags ^ b->flags) & ~GRID_FLAG_CLEARED) == 0;
}

// Sends a cells command for the run in buf, starting at column px of row y.
static void
screen_write_send_run(screen_write_ctx *ctx, u_int px, u_int y,
    const grid_cell *style, const char *buf, u_int used)
{
	if (used == 0)
		return;

	const grid *gd = ctx->s->grid;
	tty_ctx ttyctx;
	screen_write_initctx(ctx, &ttyctx);
	ttyctx.ocx = px;
	ttyctx.ocy = y;
	ttyctx.cell = style;
	// A run from the first column of a row that the row above wrapped
	// onto: a terminal whose cursor wrapped there need not move it.
	const grid_line *above = grid_peek_line(gd, gd->hsize + y - 1);
	ttyctx.wrapped = px == 0 && gd->hsize + y != 0 && above != nullptr &&
	    (above->flags & GRID_LINE_WRAPPED);
	ttyctx.ptr = buf;
	ttyctx.num = used;
	screen_write_send(tty_cmd::cells, &ttyctx);
	ctx->items++;
	ctx->written += used;
}

// Does a cell hold exactly one character (no combining one after it)?
static bool
screen_write_one_character(const utf8_data *ud)
{
	u_char lead = ud->data[0];
	return ud->size == (lead < 0x80 ? 1 : utf8_lead_size(lead));
}

// The look of a packed entry (its flags, attributes and colours, without
// the cleared flag, which looks like any space): two packed entries with the
// same key look the same.
static inline uint32_t
screen_write_entry_key(const grid_cell_entry *gce)
{
	uint32_t key;
	memcpy(&key, gce, sizeof key);
	return key & ~(uint32_t)GRID_FLAG_CLEARED;
}

// Sends columns [lo, hi) of visible row y as they are in the grid: runs of
// characters in one style, and a cell command for a cell that holds more
// than one character (a combining one joined to it). Packed cells in the
// run's look, most of any screen, take a compare and a copy each; a cell
// with a record of its own is read where it lies.
static void
screen_write_flush_row(screen_write_ctx *ctx, u_int y, u_int lo, u_int hi)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);
	const grid_line *gl = grid_view_line(s->grid, y);

	if (hi > sx)
		hi = sx;
	while (lo > 0 && lo < hi && grid_line_is_padding(gl, lo))
		lo--;

	// Room for a character of four bytes copied whole past the last one.
	char buf[256 + 4];
	constexpr u_int room = 255;
	u_int used = 0, start = lo;
	grid_cell style, gc;
	uint32_t key = 0;
	bool keyed = false;	// key is the run's look
	const grid_cell_entry *cells = gl->celldata.data();
	const grid_cell *extd = gl->extddata.data();
	size_t nextd = gl->extddata.size();
	u_int stored = std::min(hi, gl->cellsize());
	for (u_int x = lo; x < hi;) {
		if (keyed && x < stored) {
			// Only a packed cell that is neither extended nor
			// padding has the key's flags.
			u_int end = std::min(stored, x + room - used);
			const grid_cell_entry *gce = cells + x, *last = cells + end;
			char *out = buf + used;
			if (used == 0)
				start = x;	// a new run in the same look

			while (gce != last && screen_write_entry_key(gce) == key)
				*out++ = (gce++)->data.data;
			x = gce - cells;
			used = out - buf;
			if (x == hi)
				break;
		}
		const grid_cell *gcp;
		if (x < stored) {
			const grid_cell_entry *gce = cells + x;
			if (gce->flags & GRID_FLAG_EXTENDED)
				gcp = gce->offset < nextd ? extd + gce->offset :
				    &grid_default_cell;
			else if (gce->flags & GRID_FLAG_PADDING) {
				x++;	// after its wide character
				continue;
			} else {
				grid_get_cell1(gl, x, &gc);
				gcp = &gc;
			}
		} else
			gcp = &grid_cleared_cell;
		if (gcp->flags & GRID_FLAG_PADDING) {
			x++;	// after its wide character
			continue;
		}

		u_int width = gcp->data.width == 0 ? 1 : gcp->data.width;
		u_int size = gcp->data.size;
		if (!screen_write_one_character(&gcp->data)) {
			screen_write_send_run(ctx, start, y, &style, buf, used);
			used = 0;
			tty_ctx ttyctx;
			screen_write_initctx(ctx, &ttyctx);
			ttyctx.ocx = x;
			ttyctx.ocy = y;
			ttyctx.cell = gcp;
			screen_write_send(tty_cmd::cell, &ttyctx);
			ctx->items++;
			ctx->written++;
			x += width;
			continue;
		}

		if (used != 0 && (!screen_write_same_style(&style, gcp) ||
		    used + size > room)) {
			screen_write_send_run(ctx, start, y, &style, buf, used);
			used = 0;
		}
		if (used == 0) {
			start = x;
			style = *gcp;
			utf8_set(&style.data, ' ');	// the style; the bytes say the rest
			keyed = false;
		}
		// A packed cell in the run's look keys the run: the next ones
		// compare with it quickly.
		if (!keyed && gcp == &gc) {
			key = screen_write_entry_key(&cells[x]);
			keyed = true;
		}
		// One character is at most four bytes: copy four.
		memcpy(buf + used, gcp->data.data, 4);
		used += size;
		x += width;

		// Cells with records of their own in the run's look (coloured
		// by RGB, characters of more than one byte) join it where they
		// lie.
		while (x < stored && (cells[x].flags & GRID_FLAG_EXTENDED) &&
		    cells[x].offset < nextd) {
			const grid_cell *e = extd + cells[x].offset;
			if ((e->flags & GRID_FLAG_PADDING) ||
			    !screen_write_one_character(&e->data) ||
			    !screen_write_same_style(&style, e) ||
			    used + e->data.size > room)
				break;
			memcpy(buf + used, e->data.data, 4);
			used += e->data.size;
			x += e->data.width == 0 ? 1 : e->data.width;
		}
	}
	screen_write_send_run(ctx, start, y, &style, buf, used);
}

void
screen_write_scroll_drop(screen_write_ctx *ctx)
{
	ctx->scrolled = 0;
	ctx->bg = 8;
	ctx->held.clear();
	ctx->held_first = 0;
}

// Drops the held scrolls whose lines the ones after them push out of the
// region, and trims the oldest kept so that all of them together scroll
// the region at most once over: the lines it brings in that stay are the
// same, and whatever was in the region before goes either way.
static void
screen_write_scroll_trim(screen_write_ctx *ctx)
{
	const screen *s = ctx->s;
	u_int height = s->rlower - s->rupper + 1, later = ctx->scrolled;

	for (u_int i = ctx->held.size(); i-- > ctx->held_first;) {
		if (later >= height) {
			ctx->held_first = i + 1;
			break;
		}
		screen_write_ctx::held_scroll &h = ctx->held[i];
		if (h.lines >= height - later) {
			h.lines = height - later;
			ctx->held_first = i;
			break;
		}
		later += h.lines;
	}
	if (ctx->held_first == ctx->held.size()) {
		ctx->held.clear();
		ctx->held_first = 0;
	}
}

void
screen_write_scroll_bg(screen_write_ctx *ctx, u_int bg)
{
	if (ctx->scrolled != 0 && !ctx->watched)
		ctx->scrolled = 0;
	else if (ctx->scrolled != 0) {
		std::vector<screen_write_ctx::held_scroll> &held = ctx->held;
		// Room for a run a row, made when a context first holds one
		// (most contexts never do; a pane's keeps it).
		u_int rows = screen_size_y(ctx->s);
		if (held.capacity() < rows)
			held.reserve(rows);
		if (held.size() == held.capacity() && ctx->held_first != 0) {
			held.erase(held.begin(), held.begin() +
			    ctx->held_first);
			ctx->held_first = 0;
		}
		if (held.size() == held.capacity())
			screen_write_collect_flush(ctx, true);
		else {
			held.push_back({ ctx->scrolled, ctx->bg });
			ctx->scrolled = 0;
			screen_write_scroll_trim(ctx);
		}
	}
	ctx->bg = bg;
}

// Sends lines of scroll up bringing in background bg.
static void
screen_write_send_scroll(screen_write_ctx *ctx, u_int lines, u_int bg)
{
	const screen *s = ctx->s;
	tty_ctx ttyctx;

	log_debug("%s: scrolled %u (region %u-%u)", __func__, lines,
	    s->rupper, s->rlower);
	screen_write_initctx(ctx, &ttyctx);
	ttyctx.num = lines;
	ttyctx.bg = bg;
	screen_write_send(tty_cmd::scrollup, &ttyctx);
}

void
screen_write_collect_flush(screen_write_ctx *ctx, bool scroll_only)
{
	screen *s = ctx->s;

	if (screen_write_scroll_pending(ctx) && ctx->watched) {
		screen_write_scroll_trim(ctx);
		for (u_int i = ctx->held_first; i < ctx->held.size(); i++)
			screen_write_send_scroll(ctx, ctx->held[i].lines,
			    ctx->held[i].bg);
		if (ctx->scrolled > s->rlower - s->rupper + 1)
			ctx->scrolled = s->rlower - s->rupper + 1;
		if (ctx->scrolled != 0)
			screen_write_send_scroll(ctx, ctx->scrolled, ctx->bg);
	}
	screen_write_scroll_drop(ctx);

	if (scroll_only || !ctx->changed)
		return;
	ctx->changed = false;

	bool watched = ctx->watched;
	u_int written = ctx->written, items = ctx->items;
	for (u_int y = 0; y < ctx->rows.size(); y++) {
		screen_write_span &span = screen_write_row(ctx, y);
		if (span.lo >= span.hi)
			continue;
		if (watched)
			screen_write_flush_row(ctx, y, span.lo, span.hi);
		span = screen_write_span{ 0, 0 };
	}
	if (ctx->items != items) {
		log_debug("%s: flushed %u items (%u bytes)", __func__,
		    ctx->items - items, ctx->written - written);
	}
}

// Text is about to cover columns [px, px + n) of line gl (the cursor's
// row), which holds wide characters: one that it cuts into goes whole,
// replaced by default cells. Notes the columns cleared outside the text.
static __attribute__((noinline)) void
screen_write_cover(screen_write_ctx *ctx, grid_line *gl, u_int px, u_int n)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	u_int sx = screen_size_x(s), lo = px, hi = px + n;

	if (grid_line_is_padding(gl, px) || grid_line_width(gl, px) > 1) {
		u_int xx = px;
		while (xx > 0 && grid_line_is_padding(gl, xx))
			grid_set_line_cell(gd, gl, xx--, &grid_default_cell);
		grid_set_line_cell(gd, gl, xx, &grid_default_cell);
		lo = xx;
	}
	for (u_int xx = px + n; xx < sx && grid_line_is_padding(gl, xx); xx++) {
		grid_set_line_cell(gd, gl, xx, &grid_default_cell);
		hi = xx + 1;
	}
	if (lo != px || hi != px + n)
		screen_write_mark(ctx, s->cy, lo, hi);
}

// Can text in this style go straight into the grid? Not line-drawing
// characters, and only with wrap on, insert off and no selection to draw.
static inline bool
screen_write_as_text(const screen *s, const grid_cell *gc)
{
	if (gc->attr & GRID_ATTR_CHARSET)
		return false;
	if ((~s->mode & MODE_WRAP) || (s->mode & MODE_INSERT))
		return false;
	return s->sel == nullptr;
}

// Can this cell go straight into the grid as text? Only plain one-byte
// text, in a style and mode that allow it.
static bool
screen_write_collectable(const screen *s, const grid_cell *gc)
{
	if (gc->data.width != 1 || gc->data.size != 1 || gc->data.data[0] >= 0x7f)
		return false;
	return screen_write_as_text(s, gc);
}

// Wraps before the next character: the cursor is past the last column, or
// a wide character does not fit in what is left.
static void
screen_write_collect_wrap(screen_write_ctx *ctx)
{
	screen_write_linefeed(ctx, true, 8);
	screen_write_set_cursor(ctx, 0, -1);
}

static void screen_write_collect_bytes(screen_write_ctx *ctx,
    const grid_cell *gc, const u_char *text, size_t len);

void
screen_write_collect_add(screen_write_ctx *ctx, const grid_cell *gc)
{
	screen *s = ctx->s;

	if (!screen_write_collectable(s, gc)) {
		if (screen_write_scroll_pending(ctx) || ctx->changed)
			screen_write_collect_flush(ctx, false);
		screen_write_cell(ctx, gc);
		return;
	}
	screen_write_collect_bytes(ctx, gc, gc->data.data, 1);
}

// How text in gc's style goes into the grid: worked out again only when
// the style is not the one last written.
static inline const grid_text_style *
screen_write_text_style(screen_write_ctx *ctx, const grid_cell *gc)
{
	grid_text_style *ts = &ctx->text_style;
	const grid_cell *key = &ts->record;
	if (!ctx->text_keyed || gc->attr != key->attr ||
	    gc->flags != ts->flags || gc->fg != key->fg || gc->bg != key->bg ||
	    gc->us != key->us) {
		grid_text_style_set(ts, gc);
		ctx->text_keyed = true;
	}
	return ts;
}

// Is the cell at px of line gl neither padding nor a wide character? (A
// quick look, so that most text need not look closer for what it covers.)
static inline bool
screen_write_plain_cell(const grid_line *gl, u_int px)
{
	if (px >= gl->cellsize())
		return true;
	const grid_cell_entry *gce = &gl->celldata[px];
	if (~gce->flags & GRID_FLAG_EXTENDED)
		return (~gce->flags & GRID_FLAG_PADDING) != 0;
	const grid_cell *gc = grid_line_record(gl, gce);
	return gc == nullptr ||
	    ((~gc->flags & GRID_FLAG_PADDING) && gc->data.width <= 1);
}

// Covers columns [px, px + n) of line gl (the cursor's row) as
// screen_write_cover does, looking closer only where it may have work.
// (Past the last column written there is nothing to cover, and text
// between plain cells covers nothing but itself.)
static inline void
screen_write_cover_any(screen_write_ctx *ctx, grid_line *gl, u_int px,
    u_int n)
{
	if ((gl->flags & GRID_LINE_EXTENDED) && px < gl->cellused &&
	    (!screen_write_plain_cell(gl, px) ||
	    (px + n < screen_size_x(ctx->s) &&
	    grid_line_is_padding(gl, px + n))))
		screen_write_cover(ctx, gl, px, n);
}

// Stores n collectable bytes at the cursor, all on its row, and moves the
// cursor past them.
static inline void
screen_write_store_text(screen_write_ctx *ctx, const grid_text_style *ts,
    const u_char *text, u_int n)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	u_int px = s->cx;

	grid_line *gl = grid_view_line(gd, s->cy);
	screen_write_cover_any(ctx, gl, px, n);
	grid_set_line_text(gd, gl, px, ts, (const char *)text, n);
	screen_write_mark(ctx, s->cy, px, px + n);
	s->cx = px + n;
}

// Adds a stretch of printable ASCII (0x20-0x7e) in one style: the same as
// screen_write_collect_add for each byte (with the byte as gc's character),
// a row's worth at a time.
void
screen_write_collect_text(screen_write_ctx *ctx, const grid_cell *gc,
    const u_char *text, size_t len)
{
	screen *s = ctx->s;

	if (len == 0)
		return;
	if (!screen_write_as_text(s, gc)) {
		grid_cell one = *gc;
		for (size_t i = 0; i < len; i++) {
			utf8_set(&one.data, text[i]);
			screen_write_collect_add(ctx, &one);
		}
		return;
	}

	// Most text fits in what is left of the cursor's row.
	u_int px = s->cx;
	if (len > screen_size_x(s) - px) {
		screen_write_collect_bytes(ctx, gc, text, len);
		return;
	}
	screen_write_store_text(ctx, screen_write_text_style(ctx, gc), text,
	    len);
	ctx->cells += len;
	screen_write_cursor_moved(ctx);
}

// Stores collectable bytes from the cursor: text past the last column wraps
// first.
static __attribute__((noinline)) void
screen_write_collect_bytes(screen_write_ctx *ctx, const grid_cell *gc,
    const u_char *text, size_t len)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);
	const grid_text_style *ts = screen_write_text_style(ctx, gc);

	ctx->cells += len;
	for (;;) {
		if (s->cx > sx - 1)
			screen_write_collect_wrap(ctx);

		u_int n = sx - s->cx;
		if (n > len)
			n = len;
		screen_write_store_text(ctx, ts, text, n);
		text += n;
		len -= n;
		if (len == 0)
			break;
	}
	screen_write_cursor_moved(ctx);
}

// Can this character of more than one byte go straight into the grid? One
// that takes one or two columns and fits the screen, under the same modes
// as a byte.
static bool
screen_write_collectable_utf8(const screen *s, const grid_cell *gc)
{
	u_int width = gc->data.width;
	if (width == 0 || width > 2 || width > screen_size_x(s))
		return false;
	if (gc->data.size > sizeof(uint32_t))
		return false;	// not one character
	if (gc->flags & GRID_FLAG_PADDING)
		return false;
	return screen_write_as_text(s, gc);
}

// Stores n collectable characters of more than one byte (cols columns in
// all) at the cursor, all on its row, and moves the cursor past them.
static inline __attribute__((always_inline)) void
screen_write_store_chars(screen_write_ctx *ctx, const grid_cell *gc,
    const utf8_char *chars, u_int n, u_int cols)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	u_int px = s->cx;

	// (Covering the columns of the run at once does what covering each
	// character's would: none but the first can start in a wide character
	// the ones before it have not already covered whole.)
	grid_line *gl = grid_view_line(gd, s->cy);
	screen_write_cover_any(ctx, gl, px, cols);
	grid_set_line_chars(gd, gl, px, gc, chars, n);
	screen_write_mark(ctx, s->cy, px, px + cols);
	s->cx = px + cols;
	ctx->cells += n;
}

// A character that fits the screen goes at the cursor, unless it is the
// wrap column or a wide character has only one column left: then it starts
// a wrapped line, that column kept as it is.
static inline void
screen_write_wrap_for(screen_write_ctx *ctx, u_int width)
{
	if (ctx->s->cx > screen_size_x(ctx->s) - width)
		screen_write_collect_wrap(ctx);
}

void
screen_write_collect_utf8(screen_write_ctx *ctx, const grid_cell *gc)
{
	screen *s = ctx->s;

	if (!screen_write_collectable_utf8(s, gc)) {
		screen_write_collect_add(ctx, gc);
		return;
	}
	utf8_char uc = utf8_char_of(&gc->data);
	screen_write_wrap_for(ctx, uc.width);
	screen_write_store_chars(ctx, gc, &uc, 1, uc.width);
	screen_write_cursor_moved(ctx);
}

// Characters of a stretch decoded before they are stored together: at most
// this many at a time.
static constexpr u_int SCREEN_WRITE_CHARS = 64;

static void screen_write_combine_text(screen_write_ctx *ctx, utf8_char uc);

// Room for characters in a batch: what is left of the cursor's row, and
// of the batch.
static inline u_int
screen_write_chars_room(const screen *s, u_int sx)
{
	return std::min(sx - std::min(s->cx, sx), SCREEN_WRITE_CHARS);
}

// Stores a batch cut short (by a wrap or a combining character), before
// another starts. (Out of line: the usual batch ends with its stretch.)
static __attribute__((noinline)) void
screen_write_store_batch(screen_write_ctx *ctx, const grid_cell *gc,
    const utf8_char *chars, u_int n, u_int cols)
{
	if (n != 0)
		screen_write_store_chars(ctx, gc, chars, n, cols);
}

size_t
screen_write_collect_utf8_text(screen_write_ctx *ctx, grid_cell *gc,
    const u_char *text, size_t len)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);

	if ((gc->flags & GRID_FLAG_PADDING) || !screen_write_as_text(s, gc))
		return 0;

	// Characters are gathered while they fit on the cursor's row and
	// stored a row's worth at a time (room is what is left of the row,
	// and of the batch). (Plain locals, no closures: the loop keeps its
	// counts in registers.)
	utf8_char chars[SCREEN_WRITE_CHARS], mark{};
	u_int n = 0, cols = 0;
	u_int room = screen_write_chars_room(s, sx);
	size_t off = 0;
	for (;;) {
		utf8_char uc;
		if (__builtin_expect(len - off >= 4, 1)) {
			if (!utf8_next4(text + off, &uc))
				break;
		} else if (off == len || !utf8_next_slow(text + off, len - off,
		    &uc))
			break;

		u_int width = uc.width;
		if (__builtin_expect(width - 1 > 1, 0)) {
			// A zero-width character joins the one before it, here
			// rather than as a cell: the flush sends the cell it
			// joined.
			if (width != 0)
				break;
			mark = uc;
			screen_write_store_batch(ctx, gc, chars, n, cols);
			n = cols = 0;
			room = screen_write_chars_room(s, sx);
			screen_write_combine_text(ctx, mark);
		} else {
			if (__builtin_expect(width > room, 0)) {
				if (width > sx)
					break;
				screen_write_store_batch(ctx, gc, chars, n,
				    cols);
				n = cols = 0;
				screen_write_wrap_for(ctx, width);
				room = screen_write_chars_room(s, sx);
			}
			chars[n++] = uc;
			cols += width;
			room -= width;
		}
		off += uc.size;
	}
	if (off == 0)
		return 0;
	if (n != 0)
		screen_write_store_chars(ctx, gc, chars, n, cols);

	// The cell holds the last character taken, as it would one at a time:
	// the last stored, or a combining one after them.
	utf8_char_store(&gc->data, n != 0 ? chars[n - 1] : mark);
	screen_write_cursor_moved(ctx);
	return off;
}

// The first cell left of column cx of line gl that is not padding (in *x),
// or false when there is none.
static bool
screen_write_combine_base(const grid_line *gl, u_int cx, u_int *x)
{
	u_int xx = cx;
	do {
		if (xx == 0)
			return false;
		xx--;
	} while (grid_line_is_padding(gl, xx));
	*x = xx;
	return true;
}

// Appends a zero-width character to the previous character cell; returns
// that cell (and its column in *xx), or null when there is none or no room.
static const grid_cell *
screen_write_combine(screen_write_ctx *ctx, const u_char *data, u_int size,
    u_int *xx)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	static grid_cell gc;

	if (s->cx == 0)
		return nullptr;
	if (size == 0)
		fatalx("UTF-8 data empty");

	grid_line *gl = grid_view_line(gd, s->cy);
	u_int x;
	if (!screen_write_combine_base(gl, s->cx, &x))
		return nullptr;
	*xx = x;

	if (x < gl->cellsize())
		grid_get_cell1(gl, x, &gc);
	else
		gc = grid_default_cell;
	if (gc.data.size + size > sizeof gc.data.data)
		return nullptr;

	if (log_enabled()) {
		log_debug("%s: %.*s onto %.*s at %u,%u", __func__, (int)size,
		    data, (int)gc.data.size, gc.data.data, *xx, s->cy);
	}

	for (u_int i = 0; i < size; i++)
		gc.data.data[gc.data.size + i] = data[i];
	gc.data.size += size;
	grid_set_line_cell(gd, gl, x, &gc);
	return &gc;
}

// Joins a zero-width character to the cell before the cursor straight in
// that cell's record, when it has one with room: what screen_write_combine
// does, without reading the cell out and storing it back. False to leave it
// to screen_write_combine.
static bool
screen_write_combine_record(screen_write_ctx *ctx, utf8_char uc)
{
	screen *s = ctx->s;
	grid_line *gl = grid_view_line(s->grid, s->cy);
	u_int x;
	if (!screen_write_combine_base(gl, s->cx, &x) || x >= gl->cellsize())
		return false;
	grid_cell_entry *gce = &gl->celldata[x];
	if ((~gce->flags & GRID_FLAG_EXTENDED) || gce->offset >= gl->extdsize())
		return false;
	grid_cell *gc = &gl->extddata[gce->offset];
	if (gc->data.size + uc.size > sizeof gc->data.data)
		return false;

	memcpy(gc->data.data + gc->data.size, &uc.bytes, uc.size);
	gc->data.size += uc.size;
	gc->flags &= ~GRID_FLAG_CLEARED;
	gce->flags = gc->flags | GRID_FLAG_EXTENDED;
	gl->flags |= GRID_LINE_EXTENDED;
	if (x + 1 > gl->cellused)
		gl->cellused = x + 1;
	return true;
}

// A zero-width character in text: what screen_write_cell does with it,
// except that the cell it joined is not sent at once (which would take
// sending everything before it first) but noted as changed, for the flush
// to send as it is in the grid then.
static __attribute__((noinline)) void
screen_write_combine_text(screen_write_ctx *ctx, utf8_char uc)
{
	u_int xx;

	ctx->cells++;
	if (!ctx->watched) {
		// Nothing to send: join it in place where its cell's record
		// has room.
		screen_write_collect_flush(ctx, false);
		if (!log_enabled() && screen_write_combine_record(ctx, uc))
			return;
	}
	if (screen_write_combine(ctx, (const u_char *)&uc.bytes, uc.size,
	    &xx) != nullptr && ctx->watched)
		screen_write_mark(ctx, ctx->s->cy, xx, xx + 1);
}

// Writing over part of a wide character replaces the rest of it with
// default cells. Returns whether anything was replaced.
// (gl is the cursor's line.)
static bool
screen_write_overwrite(screen_write_ctx *ctx, grid_line *gl, u_int width)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	bool done = false;

	// What is under the cursor now: padding, and how wide.
	bool padding = grid_line_is_padding(gl, s->cx);
	u_int now_width = grid_line_width(gl, s->cx);

	if (padding) {
		// Padding under the cursor: clear it back to its character.
		u_int xx = s->cx + 1;
		while (--xx > 0) {
			if (!grid_line_is_padding(gl, xx))
				break;
			log_debug("%s: padding at %u,%u", __func__, xx, s->cy);
			grid_set_line_cell(gd, gl, xx, &grid_default_cell);
		}
		log_debug("%s: character at %u,%u", __func__, xx, s->cy);
		grid_set_line_cell(gd, gl, xx, &grid_default_cell);
		done = true;
	}

	// Padding after the new character that belonged to what it covers.
	if (width != 1 || now_width != 1 || padding) {
		u_int xx = s->cx + width - 1;
		while (++xx < screen_size_x(s)) {
			if (!grid_line_is_padding(gl, xx))
				break;
			log_debug("%s: overwrite at %u,%u", __func__, xx, s->cy);
			grid_set_line_cell(gd, gl, xx, &grid_default_cell);
			done = true;
		}
	}
	return done;
}

// Is the cell already stored at the cursor (on line gl), so that nothing
// need be sent?
static bool
screen_write_unchanged(const screen *s, const grid_line *gl,
    const grid_cell *gc)
{
	if (s->cx >= gl->cellsize())
		return grid_cells_equal(gc, &grid_default_cell);

	const grid_cell_entry *gce = &gl->celldata[s->cx];
	if (gce->flags & GRID_FLAG_EXTENDED)
		return false;
	if (gc->flags != gce->flags || gc->attr != gce->data.attr)
		return false;
	if (gc->fg != gce->data.fg || gc->bg != gce->data.bg)
		return false;
	if (gc->data.width != 1 || gc->data.size != 1)
		return false;
	return gce->data.data == gc->data.data[0];
}

void
screen_write_cell(screen_write_ctx *ctx, const grid_cell *gc)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	u_int sx = screen_size_x(s), sy = screen_size_y(s);
	u_int width = gc->data.width;
	bool skip = true;
	tty_ctx ttyctx;

	if (gc->flags & GRID_FLAG_PADDING)
		return;
	ctx->cells++;

	// A zero-width character joins the previous character.
	if (width == 0) {
		screen_write_collect_flush(ctx, false);
		u_int xx;
		const grid_cell *cgc = screen_write_combine(ctx, gc->data.data,
		    gc->data.size, &xx);
		if (cgc != nullptr && ctx->watched) {
			u_int cx = s->cx, cy = s->cy;
			screen_write_set_cursor(ctx, xx, s->cy);
			screen_write_initctx(ctx, &ttyctx);
			ttyctx.cell = cgc;
			screen_write_send(tty_cmd::cell, &ttyctx);
			s->cx = cx;
			s->cy = cy;
		}
		return;
	}

	// Pending scrolls go to the terminal before the cell, and in insert
	// mode, which moves cells, the changes too.
	if ((s->mode & MODE_INSERT) && ctx->changed)
		screen_write_collect_flush(ctx, false);
	else if (screen_write_scroll_pending(ctx))
		screen_write_collect_flush(ctx, true);

	// Without wrap, a wide character that cannot fit is dropped.
	if ((~s->mode & MODE_WRAP) && width > 1 &&
	    (width > sx || (s->cx != sx && s->cx > sx - width)))
		return;

	if ((s->mode & MODE_WRAP) && width <= sx && s->cx > sx - width) {
		log_debug("%s: wrapped at %u,%u", __func__, s->cx, s->cy);
		screen_write_linefeed(ctx, true, 8);
		screen_write_set_cursor(ctx, 0, -1);
		if (screen_write_scroll_pending(ctx))
			screen_write_collect_flush(ctx, true);
	}

	if (width > sx || s->cx > sx - width || s->cy > sy - 1)
		return;

	// Insert mode makes room where the character lands, after any wrap,
	// which is where the terminal is told to insert.
	if (s->mode & MODE_INSERT) {
		screen_write_split_wide(s, s->cx);
		screen_write_split_wide(s, sx - width);
		grid_view_insert_cells(gd, s->cx, s->cy, width, 8);
		skip = false;
	}
	screen_write_initctx(ctx, &ttyctx);

	// No lines come or go from here on: the cursor's line stays put.
	grid_line *gl = grid_view_line(gd, s->cy);
	if ((gl->flags & GRID_LINE_EXTENDED) &&
	    screen_write_overwrite(ctx, gl, width))
		skip = false;

	// Padding for the columns a wide character covers.
	for (u_int xx = s->cx + 1; xx < s->cx + width; xx++) {
		if (log_enabled())
			log_debug("%s: new padding at %u,%u", __func__, xx, s->cy);
		grid_set_line_padding(gd, gl, xx);
		skip = false;
	}

	if (skip)
		skip = screen_write_unchanged(s, gl, gc);

	bool selected = screen_check_selection(s, s->cx, s->cy);
	grid_cell tmp_gc;
	if (selected && (~gc->flags & GRID_FLAG_SELECTED)) {
		tmp_gc = *gc;
		tmp_gc.flags |= GRID_FLAG_SELECTED;
		grid_set_line_cell(gd, gl, s->cx, &tmp_gc);
	} else if (!selected && (gc->flags & GRID_FLAG_SELECTED)) {
		tmp_gc = *gc;
		tmp_gc.flags &= ~GRID_FLAG_SELECTED;
		grid_set_line_cell(gd, gl, s->cx, &tmp_gc);
	} else if (!skip)
		grid_set_line_cell(gd, gl, s->cx, gc);
	if (selected)
		skip = false;

	// Without wrap the cursor sticks at the last column.
	u_int last = (~s->mode & MODE_WRAP) ? 1 : 0;
	if (s->cx + width <= sx - last)
		screen_write_set_cursor(ctx, s->cx + width, -1);
	else
		screen_write_set_cursor(ctx, sx - last, -1);

	if (s->mode & MODE_INSERT) {
		screen_write_collect_flush(ctx, false);
		ttyctx.num = width;
		screen_write_send(tty_cmd::insertcharacter, &ttyctx);
	}

	if (skip) {
		ctx->skipped++;
		return;
	}
	if (selected) {
		screen_select_cell(s, &tmp_gc, gc);
		ttyctx.cell = &tmp_gc;
	} else
		ttyctx.cell = gc;
	screen_write_send(tty_cmd::cell, &ttyctx);
	ctx->written++;
}
