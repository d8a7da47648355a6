// Cells as text, optionally with the escape sequences that reproduce their
// look (capture and copy use this).
#include "terminal/grid.h"

#include <cstdio>
#include <cstring>

// The SGR parameters that give a cell's foreground (base 30) or background
// (base 40); none for colours that have no code.
static size_t
grid_string_cells_colour(int c, int base, int *values)
{
	size_t n = 0;
	if (c & COLOUR_FLAG_256) {
		// An indexed colour takes three values: foreground 196 gives 38;5;196, and as a background
		// 48;5;196.
		values[n++] = base + 8;
		values[n++] = 5;
		values[n++] = c & 0xff;
	} else if (c & COLOUR_FLAG_RGB) {
		unsigned char r, g, b;
		colour_split_rgb(c, &r, &g, &b);
		// Five values is the longest result, so the callers' arrays of eight have room.
		values[n++] = base + 8;
		values[n++] = 2;
		values[n++] = r;
		values[n++] = g;
		values[n++] = b;
	} else if (c >= 0 && c <= 7)
		values[n++] = base + c;
	else if (c == 8)
		values[n++] = base + 9;
	else if (c >= 90 && c <= 97)
		values[n++] = c + (base - 30);
	return n;
}

static void
grid_string_cells_open(std::string &out, bool escape_c0)
{
	// With escape_c0 the escape character is spelt out as a backslash and three digits, so the
	// output holds no raw control byte.
	out += escape_c0 ? "\\033[" : "\033[";
}

static void
grid_string_cells_colours(std::string &out, const int *values, size_t n,
    bool escape_c0)
{
	grid_string_cells_open(out, escape_c0);
	for (size_t i = 0; i < n; i++) {
		if (i != 0)
			out += ';';
		out += std::to_string(values[i]);
	}
	out += 'm';
}

// Appends the codes that turn lastgc's look into gc's.
static void
grid_string_cells_code(const grid_cell *lastgc, const grid_cell *gc,
    std::string &out, bool escape_c0)
{
	static const struct {
		int mask;
		const char *code;
	} attrs[] = {
		{ GRID_ATTR_BRIGHT, "1" },
		{ GRID_ATTR_DIM, "2" },
		{ GRID_ATTR_ITALICS, "3" },
		{ GRID_ATTR_UNDERSCORE, "4" },
		{ GRID_ATTR_BLINK, "5" },
		{ GRID_ATTR_REVERSE, "7" },
		{ GRID_ATTR_HIDDEN, "8" },
		{ GRID_ATTR_STRIKETHROUGH, "9" },
		{ GRID_ATTR_DOUBLE_UNDERSCORE, "4:2" },
		{ GRID_ATTR_CURLY_UNDERSCORE, "4:3" },
		{ GRID_ATTR_DOTTED_UNDERSCORE, "4:4" },
		{ GRID_ATTR_DASHED_UNDERSCORE, "4:5" },
		{ GRID_ATTR_OVERLINE, "53" },
	};
	int attr = gc->attr, lastattr = lastgc->attr;
	// One slot more than the table, for the reset that may come before the attributes.
	const char *codes[1 + sizeof attrs / sizeof attrs[0]];
	size_t n = 0;

	// Removing any attribute needs a reset first.
	for (const auto &a : attrs) {
		if (!(attr & a.mask) && (lastattr & a.mask)) {
			codes[n++] = "0";
			// The reset clears every attribute but leaves the character set, which is switched by
			// SO and SI below. Attributes still wanted now count as unset, so the next loop adds
			// them again: bright and underscore going to underscore alone gives 0;4.
			lastattr &= GRID_ATTR_CHARSET;
			break;
		}
	}
	for (const auto &a : attrs) {
		if ((attr & a.mask) && !(lastattr & a.mask))
			codes[n++] = a.code;
	}
	if (n != 0) {
		grid_string_cells_open(out, escape_c0);
		for (size_t i = 0; i < n; i++) {
			if (i != 0)
				out += ';';
			out += codes[i];
		}
		out += 'm';
	}
	// A reset also drops the colours, so both are then written again even if they have not
	// changed.
	bool reset = n != 0 && strcmp(codes[0], "0") == 0;

	int newc[8], oldc[8];
	size_t nnew = grid_string_cells_colour(gc->fg, 30, newc);
	size_t nold = grid_string_cells_colour(lastgc->fg, 30, oldc);
	// The lengths are compared first, so memcmp only reads values filled in for both cells.
	if (reset || nnew != nold || memcmp(newc, oldc, nnew * sizeof *newc))
		grid_string_cells_colours(out, newc, nnew, escape_c0);

	nnew = grid_string_cells_colour(gc->bg, 40, newc);
	nold = grid_string_cells_colour(lastgc->bg, 40, oldc);
	if (reset || nnew != nold || memcmp(newc, oldc, nnew * sizeof *newc))
		grid_string_cells_colours(out, newc, nnew, escape_c0);

	if ((attr & GRID_ATTR_CHARSET) && !(lastattr & GRID_ATTR_CHARSET))
		out += escape_c0 ? "\\016" : "\016";
	if (!(attr & GRID_ATTR_CHARSET) && (lastattr & GRID_ATTR_CHARSET))
		out += escape_c0 ? "\\017" : "\017";
}

std::string
grid_string_cells(const grid *gd, u_int px, u_int py, u_int nx,
    grid_cell **lastgc, bool with_codes, bool escape_c0, bool trim)
{
	static grid_cell lastgc1;
	grid_cell local = grid_default_cell, *last = &local;
	if (lastgc != nullptr) {
		// A caller passing a pointer to null starts from the default look and gets the shared
		// static cell, which carries the look to its next call. Starting another such run resets
		// that cell.
		if (*lastgc == nullptr) {
			lastgc1 = grid_default_cell;
			*lastgc = &lastgc1;
		}
		last = *lastgc;
	}

	std::string out;
	out.reserve(128);

	const grid_line *gl = grid_peek_line(gd, py);
	for (u_int xx = px; gl != nullptr && xx < px + nx; xx++) {
		// Cells beyond those stored add nothing, so the text may cover fewer than nx cells.
		if (xx >= gl->cellsize())
			break;
		grid_cell gc;
		grid_get_cell(gd, xx, py, &gc);
		if (gc.flags & GRID_FLAG_PADDING)
			continue;

		if (with_codes) {
			grid_string_cells_code(last, &gc, out, escape_c0);
			*last = gc;
		}
		// A backslash in the text is doubled to tell it from one that begins a spelt-out escape.
		if (escape_c0 && gc.data.size == 1 && gc.data.data[0] == '\\')
			out += "\\\\";
		else
			out.append((const char *)gc.data.data, gc.data.size);
	}

	if (trim) {
		// Only spaces at the very end go: those followed by an escape sequence stay.
		while (!out.empty() && out.back() == ' ')
			out.pop_back();
	}
	return out;
}
