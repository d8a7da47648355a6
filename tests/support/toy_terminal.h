// A toy terminal for tests: a grid of cells that applies the terminal
// commands a write context sends, each as a capable, full-width terminal
// would. Replaying a stream into a screen and, through the commands, into a
// toy terminal must give the same cells; where they differ the write
// context told terminals something other than what it did to the grid.
//
// Insert and delete line with the cursor outside the scroll region act from
// the cursor to the bottom of the screen, as the grid does.
#pragma once

#include "terminal/screen_write.h"

#include <cstring>
#include <string>
#include <vector>

struct toy_terminal {
	u_int sx;
	u_int sy;
	std::vector<grid_cell> cells;

	toy_terminal(u_int x, u_int y) : sx(x), sy(y), cells(x * y, blank(8)) {}

	static grid_cell
	blank(u_int bg)
	{
		grid_cell gc = grid_default_cell;
		gc.bg = bg;
		return gc;
	}

	grid_cell &
	at(u_int x, u_int y)
	{
		return cells[y * sx + x];
	}

	// Writing over any part of a wide character blanks the rest of it.
	void
	break_wide(u_int x, u_int y)
	{
		if (at(x, y).flags & GRID_FLAG_PADDING) {
			u_int xx = x;
			while (xx > 0 && (at(xx, y).flags & GRID_FLAG_PADDING))
				at(xx--, y) = blank(8);
			at(xx, y) = blank(8);
		}
		if (at(x, y).data.width > 1 || (at(x, y).flags & GRID_FLAG_PADDING)) {
			for (u_int xx = x + 1; xx < sx &&
			    (at(xx, y).flags & GRID_FLAG_PADDING); xx++)
				at(xx, y) = blank(8);
		}
	}

	// An edge at column x cuts a wide character in two: it goes whole.
	void
	split_at(u_int x, u_int y)
	{
		if (x > 0 && x < sx && (at(x, y).flags & GRID_FLAG_PADDING))
			break_wide(x, y);
	}

	void
	put(u_int x, u_int y, const grid_cell &gc)
	{
		if (x >= sx || y >= sy)
			return;
		break_wide(x, y);
		at(x, y) = gc;
		at(x, y).flags = 0;
		for (u_int i = 1; i < gc.data.width && x + i < sx; i++) {
			break_wide(x + i, y);
			grid_cell pad{};
			pad.flags = GRID_FLAG_PADDING;
			pad.fg = pad.bg = 8;
			at(x + i, y) = pad;
		}
	}

	void
	clear(u_int x, u_int y, u_int n, u_int bg)
	{
		for (u_int i = 0; i < n && x + i < sx; i++) {
			break_wide(x + i, y);
			at(x + i, y) = blank(bg);
		}
	}

	void
	clear_rows(u_int y, u_int n, u_int bg)
	{
		for (u_int i = 0; i < n && y + i < sy; i++)
			clear(0, y + i, sx, bg);
	}

	// Moves rows within [top, bottom] up (n > 0) or down by |n|.
	void
	scroll(u_int top, u_int bottom, int n, u_int bg)
	{
		std::vector<grid_cell> old = cells;
		for (u_int y = top; y <= bottom; y++) {
			int from = (int)y + n;
			if (from < (int)top || from > (int)bottom)
				clear(0, y, sx, bg);
			else
				memcpy(&at(0, y), &old[from * sx], sx * sizeof(grid_cell));
		}
	}

	// The character at the start of p (len bytes), a byte at a time as a
	// terminal reads it; returns its length.
	static size_t
	next_char(const u_char *p, size_t len, utf8_data *ud)
	{
		if (p[0] < 0x80 || utf8_open(ud, p[0]) != UTF8_MORE) {
			utf8_set(ud, p[0]);
			return 1;
		}
		size_t i = 1;
		while (i < len && utf8_append(ud, p[i++]) == UTF8_MORE)
			;
		return i;
	}

	void
	apply(tty_cmd cmd, const tty_ctx *c)
	{
		u_int x = c->ocx, y = c->ocy, n = c->num, bg = c->bg;
		bool inside = y >= c->orupper && y <= c->orlower;
		u_int bottom = inside ? c->orlower : sy - 1;

		switch (cmd) {
		case tty_cmd::cell:
			put(x, y, *c->cell);
			break;
		case tty_cmd::cells: {
			// UTF-8 text: each character takes its width in cells.
			grid_cell gc = *c->cell;
			const u_char *p = (const u_char *)c->ptr;
			for (u_int i = 0; i < n; x += gc.data.width) {
				i += next_char(p + i, n - i, &gc.data);
				put(x, y, gc);
			}
			break;
		}
		case tty_cmd::insertcharacter:
			split_at(x, y);
			if (n < sx)
				split_at(sx - n, y);
			for (u_int xx = sx - 1; xx >= x + n && xx < sx; xx--)
				at(xx, y) = at(xx - n, y);
			clear(x, y, n, bg);
			break;
		case tty_cmd::deletecharacter:
			split_at(x, y);
			split_at(x + n, y);
			for (u_int xx = x; xx < sx; xx++)
				at(xx, y) = xx + n < sx ? at(xx + n, y) : blank(bg);
			break;
		case tty_cmd::clearcharacter:
			clear(x, y, n, bg);
			break;
		case tty_cmd::insertline:
			scroll(y, bottom, -(int)n, bg);
			break;
		case tty_cmd::deleteline:
			scroll(y, bottom, n, bg);
			break;
		case tty_cmd::clearline:
			clear(0, y, sx, bg);
			break;
		case tty_cmd::clearendofline:
			if (x < sx)
				clear(x, y, sx - x, bg);
			break;
		case tty_cmd::clearstartofline:
			clear(0, y, x + 1, bg);
			break;
		case tty_cmd::reverseindex:
			if (y == c->orupper)
				scroll(c->orupper, c->orlower, -1, bg);
			break;
		case tty_cmd::scrollup:
			scroll(c->orupper, c->orlower, n, bg);
			break;
		case tty_cmd::scrolldown:
			scroll(c->orupper, c->orlower, -(int)n, bg);
			break;
		case tty_cmd::clearendofscreen:
			if (x < sx)
				clear(x, y, sx - x, bg);
			clear_rows(y + 1, sy - y - 1, bg);
			break;
		case tty_cmd::clearstartofscreen:
			clear_rows(0, y, bg);
			clear(0, y, x + 1, bg);
			break;
		case tty_cmd::clearscreen:
			clear_rows(0, sy, bg);
			break;
		case tty_cmd::alignmenttest: {
			grid_cell e = grid_default_cell;
			utf8_set(&e.data, 'E');
			for (grid_cell &gc : cells)
				gc = e;
			break;
		}
		case tty_cmd::rawstring:
		case tty_cmd::setselection:
			break;
		}
	}

	// Takes the visible cells of a screen, as a full redraw would.
	void
	redraw(const screen *s)
	{
		for (u_int y = 0; y < sy; y++) {
			for (u_int x = 0; x < sx; x++) {
				grid_view_get_cell(s->grid, x, y, &at(x, y));
				at(x, y).flags &= GRID_FLAG_PADDING;
			}
		}
	}

	// The first cell that differs from the screen's, as text; empty when
	// all are the same.
	std::string
	compare(const screen *s)
	{
		for (u_int y = 0; y < sy; y++) {
			for (u_int x = 0; x < sx; x++) {
				grid_cell a, &b = at(x, y);
				grid_view_get_cell(s->grid, x, y, &a);
				if (same(a, b))
					continue;
				return "cell " + std::to_string(x) + "," +
				    std::to_string(y) + ": screen " + describe(a) +
				    ", terminal " + describe(b);
			}
		}
		return "";
	}

	static bool
	same(const grid_cell &a, const grid_cell &b)
	{
		auto bg = [](int c) { return c == 9 ? 8 : c; };
		if ((a.flags & GRID_FLAG_PADDING) != (b.flags & GRID_FLAG_PADDING))
			return false;
		if (a.flags & GRID_FLAG_PADDING)
			return true;
		return a.data.size == b.data.size &&
		    memcmp(a.data.data, b.data.data, a.data.size) == 0 &&
		    a.attr == b.attr && a.fg == b.fg && bg(a.bg) == bg(b.bg) &&
		    a.us == b.us;
	}

	static std::string
	describe(const grid_cell &gc)
	{
		if (gc.flags & GRID_FLAG_PADDING)
			return "padding";
		return "'" + std::string((const char *)gc.data.data, gc.data.size) +
		    "' attr " + std::to_string(gc.attr) + " fg " +
		    std::to_string(gc.fg) + " bg " + std::to_string(gc.bg);
	}
};
