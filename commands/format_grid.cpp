// The word and the line of text at a position of a grid, for the mouse
// variables and copy mode.
#include "commands/format.h"

#include "server/options.h"
#include "terminal/grid.h"
#include "terminal/utf8.h"

#include <optional>
#include <string>

std::optional<std::string>
format_grid_word(grid *gd, u_int x, u_int y)
{
	const char *ws = options_get_string(global_s_options,
	    "word-separators");
	grid_cell gc;
	bool found = false;

	// Back to the start of the word, across wrapped line ends.
	y = gd->hsize + y;
	for (;;) {
		grid_get_cell(gd, x, y, &gc);
		if (gc.flags & GRID_FLAG_PADDING)
			break;
		if (utf8_cstrhas(ws, &gc.data)) {
			found = true;
			break;
		}
		if (x != 0) {
			x--;
			continue;
		}
		if (y == 0)
			break;
		const grid_line *gl = grid_peek_line(gd, y - 1);
		if ((~gl->flags & GRID_LINE_WRAPPED) || gl->cellused == 0)
			break;
		y--;
		x = gl->cellused - 1;
	}

	// Then forward, collecting it.
	std::string word;
	for (;;) {
		if (found) {
			const grid_line *gl = grid_peek_line(gd, y);
			if (gl == nullptr)
				break;
			u_int end = gl->cellused;
			if (end == 0 || x >= end - 1) {
				if (y >= gd->hsize + gd->sy - 1)
					break;
				if (~gl->flags & GRID_LINE_WRAPPED)
					break;
				y++;
				x = 0;
			} else
				x++;
		}
		found = true;

		grid_get_cell(gd, x, y, &gc);
		if (gc.flags & GRID_FLAG_PADDING)
			break;
		if (utf8_cstrhas(ws, &gc.data))
			break;
		word.append((const char *)gc.data.data, gc.data.size);
	}
	if (word.empty())
		return std::nullopt;
	return word;
}

std::optional<std::string>
format_grid_line(grid *gd, u_int y)
{
	const grid_line *gl = grid_peek_line(gd, gd->hsize + y);
	if (gl == nullptr)
		return std::nullopt;
	std::string line;
	for (u_int x = 0; x < gl->cellused; x++) {
		grid_cell gc;
		grid_get_cell1(gl, x, &gc);
		if (gc.flags & GRID_FLAG_PADDING)
			break;
		line.append((const char *)gc.data.data, gc.data.size);
	}
	if (line.empty())
		return std::nullopt;
	return line;
}
