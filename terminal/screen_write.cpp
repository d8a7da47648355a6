// The write context: starting and stopping, collecting text into runs,
// flushing runs and scrolls to terminals, and writing single cells.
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
	ttyctx->wp = ctx->wp;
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
	tty_write(cmd, ttyctx);
}

// The runs of visible row y: its index in the list, and the list.
static u_int
screen_write_row_index(const screen_write_ctx *ctx, u_int y)
{
	u_int n = ctx->list.size();
	u_int i = ctx->list_base + y;
	return i >= n ? i - n : i;
}

static std::vector<screen_write_collect_item *> &
screen_write_row(screen_write_ctx *ctx, u_int y)
{
	return ctx->list[screen_write_row_index(ctx, y)];
}

// Adds runs to visible row y, noting the row for the next flush.
static void
screen_write_row_add(screen_write_ctx *ctx, u_int y,
    screen_write_collect_item *const *items, size_t n)
{
	u_int i = screen_write_row_index(ctx, y);
	auto &row = ctx->list[i];
	if (row.empty())
		ctx->dirty.push_back(i);
	if (n == 1)
		row.push_back(items[0]);	// a run ending: far the commonest
	else
		row.insert(row.end(), items, items + n);
}

static screen_write_collect_item *
screen_write_get_item(screen_write_ctx *ctx)
{
	screen_write_collect_item *ci;
	if (!ctx->spare.empty()) {
		ci = ctx->spare.back();
		ctx->spare.pop_back();
	} else {
		ctx->pool.push_back(std::make_unique<screen_write_collect_item>());
		ci = ctx->pool.back().get();
	}
	ci->x = 0;
	ci->wrapped = 0;
	ci->used = 0;
	ci->cols = 0;
	ci->utf8 = false;
	return ci;
}

void
screen_write_start(screen_write_ctx *ctx, window_pane *wp, screen *s)
{
	ctx->wp = wp;
	if (s == nullptr)
		s = screen_write_pane_screen(wp);
	ctx->s = s;

	ctx->list.resize(screen_size_y(s));
	for (auto &row : ctx->list)
		row.clear();
	ctx->list_base = 0;
	ctx->item = screen_write_get_item(ctx);

	ctx->scrolled = 0;
	ctx->bg = 8;
	ctx->dirty.clear();
	ctx->cursor_noted = false;
	ctx->cells = ctx->written = ctx->skipped = 0;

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
	screen_write_collect_end(ctx);
	screen_write_collect_flush(ctx, false);

	log_debug("%s: %u cells (%u written, %u skipped)", __func__,
	    ctx->cells, ctx->written, ctx->skipped);

	if (ctx->item != nullptr)
		ctx->spare.push_back(ctx->item);
	ctx->item = nullptr;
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

	if (ctx->wp != nullptr && !ctx->cursor_noted) {
		screen_write_pane_cursor_moved(ctx->wp);
		ctx->cursor_noted = true;
	}
}

// Drops the runs of rows y to y + n - 1: the grid already has what they
// held and whatever comes next covers them on the terminal.
void
screen_write_collect_clear(screen_write_ctx *ctx, u_int y, u_int n)
{
	for (u_int i = y; i < y + n && i < ctx->list.size(); i++) {
		auto &row = screen_write_row(ctx, i);
		if (row.empty())
			continue;
		size_t size = 0;
		for (screen_write_collect_item *ci : row) {
			size += ci->used;
			ctx->spare.push_back(ci);
		}
		row.clear();
		ctx->skipped += size;
		log_debug("%s: dropped %zu bytes (line %u)", __func__, size, i);
	}
}

// The region scrolled up one line: move the runs with it.
void
screen_write_collect_scroll(screen_write_ctx *ctx)
{
	screen *s = ctx->s;

	if (log_enabled())
		log_debug("%s: at %u,%u (region %u-%u)", __func__, s->cx, s->cy,
		    s->rupper, s->rlower);

	screen_write_collect_clear(ctx, s->rupper, 1);
	if (s->rupper == 0 && s->rlower == ctx->list.size() - 1) {
		// The emptied top row becomes the bottom row.
		if (++ctx->list_base == ctx->list.size())
			ctx->list_base = 0;
		return;
	}
	for (u_int y = s->rupper; y < s->rlower; y++) {
		auto &from = screen_write_row(ctx, y + 1);
		if (!from.empty()) {
			screen_write_row_add(ctx, y, from.data(), from.size());
			from.clear();
		}
	}
}

void
screen_write_collect_flush(screen_write_ctx *ctx, bool scroll_only)
{
	screen *s = ctx->s;
	tty_ctx ttyctx;

	if (ctx->scrolled != 0) {
		log_debug("%s: scrolled %u (region %u-%u)", __func__,
		    ctx->scrolled, s->rupper, s->rlower);
		if (ctx->scrolled > s->rlower - s->rupper + 1)
			ctx->scrolled = s->rlower - s->rupper + 1;

		screen_write_initctx(ctx, &ttyctx);
		ttyctx.num = ctx->scrolled;
		ttyctx.bg = ctx->bg;
		screen_write_send(tty_cmd::scrollup, &ttyctx);
	}
	ctx->scrolled = 0;
	ctx->bg = 8;

	if (scroll_only || ctx->dirty.empty())
		return;

	// Only rows that were given runs, from the top.
	u_int n = ctx->list.size(), base = ctx->list_base;
	std::vector<u_int> &rows = ctx->dirty;
	for (u_int &i : rows)
		i = i >= base ? i - base : i + n - base;
	if (rows.size() > 1) {
		std::sort(rows.begin(), rows.end());
		rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
	}

	u_int cx = s->cx, cy = s->cy, items = 0;
	size_t written = 0;
	for (u_int y : rows) {
		auto &row = screen_write_row(ctx, y);
		for (screen_write_collect_item *ci : row) {
			screen_write_set_cursor(ctx, ci->x, y);
			screen_write_initctx(ctx, &ttyctx);
			ttyctx.cell = &ci->gc;
			ttyctx.wrapped = ci->wrapped;
			ttyctx.ptr = ci->data;
			ttyctx.num = ci->used;
			screen_write_send(tty_cmd::cells, &ttyctx);

			items++;
			written += ci->used;
			ctx->spare.push_back(ci);
		}
		row.clear();
	}
	rows.clear();
	s->cx = cx;
	s->cy = cy;

	if (items != 0) {
		log_debug("%s: flushed %u items (%zu bytes)", __func__, items,
		    written);
	}
	ctx->written += written;
}

// Stores a run with characters of more than one byte from column px: its
// one-byte stretches as cells runs, each other character as a cell (and
// padding after a wide one), as screen_write_cell would. (Not inlined: the
// one-byte runs that are most of the text stay lean without it.)
static __attribute__((noinline)) void
screen_write_store_utf8(grid *gd, grid_line *gl, u_int px,
    const screen_write_collect_item *ci)
{
	const u_char *p = (const u_char *)ci->data, *end = p + ci->used;
	grid_cell gc = ci->gc;

	while (p != end) {
		const u_char *ascii = p;
		while (ascii != end && *ascii < 0x80)
			ascii++;
		if (ascii != p) {
			grid_set_line_cells(gd, gl, px, &ci->gc, (const char *)p,
			    ascii - p);
			px += ascii - p;
			p = ascii;
			continue;
		}

		// The character as the parser gave it, without decoding it
		// again.
		size_t i = p - (const u_char *)ci->data;
		memset(&gc.data, 0, sizeof gc.data);
		gc.data.have = gc.data.size = ci->char_size[i];
		gc.data.width = ci->char_width[i];
		memcpy(gc.data.data, p, gc.data.size);
		p += gc.data.size;
		for (u_int xx = px + 1; xx < px + gc.data.width; xx++)
			grid_set_line_padding(gd, gl, xx);
		grid_set_line_cell(gd, gl, px, &gc);
		px += gc.data.width;
	}
}

void
screen_write_collect_end(screen_write_ctx *ctx)
{
	screen *s = ctx->s;
	screen_write_collect_item *ci = ctx->item;

	if (ci == nullptr || ci->used == 0)
		return;
	ci->data[ci->used] = '\0';

	ci->x = s->cx;
	screen_write_row_add(ctx, s->cy, &ci, 1);
	ctx->item = screen_write_get_item(ctx);

	if (log_enabled())
		log_debug("%s: %u %s (at %u,%u)", __func__, ci->used, ci->data, s->cx,
		    s->cy);

	// A run written over part of a wide character replaces the rest of it
	// with default cells, on the left and on the right. Only a line with
	// extended cells can hold wide characters.
	grid *gd = s->grid;
	grid_line *gl = grid_view_line(gd, s->cy);
	bool wide = gl->flags & GRID_LINE_EXTENDED;
	if (wide && s->cx != 0) {
		u_int xx;
		for (xx = s->cx; xx > 0; xx--) {
			if (!grid_line_is_padding(gl, xx))
				break;
			grid_set_line_cell(gd, gl, xx, &grid_default_cell);
		}
		if (grid_line_width(gl, xx) > 1)
			grid_set_line_cell(gd, gl, xx, &grid_default_cell);
	}

	if (ci->utf8)
		screen_write_store_utf8(gd, gl, s->cx, ci);
	else
		grid_set_line_cells(gd, gl, s->cx, &ci->gc, ci->data, ci->used);
	screen_write_set_cursor(ctx, s->cx + ci->cols, -1);

	for (u_int xx = s->cx; wide && xx < screen_size_x(s); xx++) {
		if (!grid_line_is_padding(gl, xx))
			break;
		grid_set_line_cell(gd, gl, xx, &grid_default_cell);
	}
}

// Can this cell go into a run? Only plain one-byte text, written with wrap
// on, insert off and no selection to draw.
static bool
screen_write_collectable(const screen *s, const grid_cell *gc)
{
	if (gc->data.width != 1 || gc->data.size != 1 || gc->data.data[0] >= 0x7f)
		return false;
	if (gc->attr & GRID_ATTR_CHARSET)
		return false;
	if ((~s->mode & MODE_WRAP) || (s->mode & MODE_INSERT))
		return false;
	return s->sel == nullptr;
}

// Wraps before the next character when the cursor is past the last column.
static void
screen_write_collect_wrap(screen_write_ctx *ctx)
{
	screen *s = ctx->s;

	log_debug("%s: wrapped at %u,%u", __func__, s->cx, s->cy);
	ctx->item->wrapped = 1;
	screen_write_linefeed(ctx, true, 8);
	screen_write_set_cursor(ctx, 0, -1);
}

static void screen_write_collect_bytes(screen_write_ctx *ctx,
    const grid_cell *gc, const u_char *text, size_t len);

void
screen_write_collect_add(screen_write_ctx *ctx, const grid_cell *gc)
{
	screen *s = ctx->s;

	// The parser ends the run before anything that is not printable text,
	// so a run never mixes styles.
	if (!screen_write_collectable(s, gc)) {
		if (ctx->item->used != 0)
			screen_write_collect_end(ctx);
		if (ctx->scrolled != 0 || !ctx->dirty.empty())
			screen_write_collect_flush(ctx, false);
		screen_write_cell(ctx, gc);
		return;
	}
	screen_write_collect_bytes(ctx, gc, gc->data.data, 1);
}

// Adds a stretch of printable ASCII (0x20-0x7e) in one style: the same as
// screen_write_collect_add for each byte, a row's worth at a time.
void
screen_write_collect_text(screen_write_ctx *ctx, const grid_cell *gc,
    const u_char *text, size_t len)
{
	if (len == 0)
		return;
	if (!screen_write_collectable(ctx->s, gc)) {
		grid_cell one = *gc;
		for (size_t i = 0; i < len; i++) {
			utf8_set(&one.data, text[i]);
			screen_write_collect_add(ctx, &one);
		}
		return;
	}
	screen_write_collect_bytes(ctx, gc, text, len);
}

// Appends collectable bytes to runs: each run ends at the right edge or
// when full, and text past the last column wraps first.
static void
screen_write_collect_bytes(screen_write_ctx *ctx, const grid_cell *gc,
    const u_char *text, size_t len)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);

	ctx->cells += len;

	while (len != 0) {
		if (s->cx > sx - 1 || ctx->item->cols > sx - 1 - s->cx)
			screen_write_collect_end(ctx);
		if (s->cx > sx - 1)
			screen_write_collect_wrap(ctx);

		screen_write_collect_item *ci = ctx->item;
		if (ci->used == 0)
			ci->gc = *gc;

		// As much as fits before the right edge and in the run.
		size_t room = sx - s->cx - ci->cols;
		if (room > sizeof ci->data - 1 - ci->used)
			room = sizeof ci->data - 1 - ci->used;
		if (room > len)
			room = len;
		memcpy(ci->data + ci->used, text, room);
		ci->used += room;
		ci->cols += room;
		text += room;
		len -= room;

		if (ci->used == sizeof ci->data - 1)
			screen_write_collect_end(ctx);
	}
}

// Can this character of more than one byte go into a run? One that takes
// one or two columns and fits the screen, under the same modes as a byte.
static bool
screen_write_collectable_utf8(const screen *s, const grid_cell *gc)
{
	u_int width = gc->data.width;
	if (width == 0 || width > 2 || width > screen_size_x(s))
		return false;
	if (gc->attr & GRID_ATTR_CHARSET)
		return false;
	if (gc->flags & GRID_FLAG_PADDING)
		return false;
	if ((~s->mode & MODE_WRAP) || (s->mode & MODE_INSERT))
		return false;
	return s->sel == nullptr;
}

void
screen_write_collect_utf8(screen_write_ctx *ctx, const grid_cell *gc)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);
	u_int width = gc->data.width, size = gc->data.size;

	if (!screen_write_collectable_utf8(s, gc)) {
		screen_write_collect_add(ctx, gc);
		return;
	}
	ctx->cells++;

	// End the run when the character would pass the right edge or the
	// run is too full for its bytes.
	screen_write_collect_item *ci = ctx->item;
	if (s->cx > sx - width || ci->cols > sx - width - s->cx ||
	    ci->used + size > sizeof ci->data - 1)
		screen_write_collect_end(ctx);

	// At the wrap column the run after it starts on a wrapped line, as
	// with a byte; a wide character with one column left wraps too, as
	// screen_write_cell does it, but the terminal is told where it goes.
	if (s->cx > sx - 1)
		screen_write_collect_wrap(ctx);
	else if (s->cx > sx - width) {
		screen_write_linefeed(ctx, true, 8);
		screen_write_set_cursor(ctx, 0, -1);
	}

	ci = ctx->item;
	if (ci->used == 0) {
		ci->gc = *gc;
		utf8_set(&ci->gc.data, ' ');	// the style; the bytes say the rest
	}
	memcpy(ci->data + ci->used, gc->data.data, size);
	ci->char_size[ci->used] = size;
	ci->char_width[ci->used] = width;
	ci->used += size;
	ci->cols += width;
	ci->utf8 = true;
}

// Appends a zero-width character to the previous character cell; returns
// that cell (and its column in *xx), or null when there is none or no room.
static const grid_cell *
screen_write_combine(screen_write_ctx *ctx, const utf8_data *ud, u_int *xx)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	static grid_cell gc;

	if (s->cx == 0)
		return nullptr;
	if (ud->size == 0)
		fatalx("UTF-8 data empty");

	u_int n;
	for (n = 1; n <= s->cx; n++) {
		grid_view_get_cell(gd, s->cx - n, s->cy, &gc);
		if (~gc.flags & GRID_FLAG_PADDING)
			break;
	}
	if (n > s->cx)
		return nullptr;
	*xx = s->cx - n;

	if (gc.data.size + ud->size > sizeof gc.data.data)
		return nullptr;

	log_debug("%s: %.*s onto %.*s at %u,%u", __func__, (int)ud->size,
	    ud->data, (int)gc.data.size, gc.data.data, *xx, s->cy);

	memcpy(gc.data.data + gc.data.size, ud->data, ud->size);
	gc.data.size += ud->size;
	grid_view_set_cell(gd, *xx, s->cy, &gc);
	return &gc;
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
		const grid_cell *cgc = screen_write_combine(ctx, &gc->data, &xx);
		if (cgc != nullptr) {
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

	// Pending scrolls go to the terminal before the cell (with none, a
	// flush would do nothing).
	if (ctx->scrolled != 0)
		screen_write_collect_flush(ctx, true);

	// Without wrap, a wide character that cannot fit is dropped.
	if ((~s->mode & MODE_WRAP) && width > 1 &&
	    (width > sx || (s->cx != sx && s->cx > sx - width)))
		return;

	if ((s->mode & MODE_WRAP) && width <= sx && s->cx > sx - width) {
		log_debug("%s: wrapped at %u,%u", __func__, s->cx, s->cy);
		screen_write_linefeed(ctx, true, 8);
		screen_write_set_cursor(ctx, 0, -1);
		if (ctx->scrolled != 0)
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
