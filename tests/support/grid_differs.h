// Comparing two grids cell by cell, for tests that feed the same output two
// ways.
#pragma once

#include "terminal/grid.h"

#include <string>

// Where two grids differ in history, lines or cells (how much each line
// has allocated is not compared); empty when they do not.
inline std::string
grid_differs(const grid *a, const grid *b)
{
	if (a->hsize != b->hsize || a->sy != b->sy)
		return "size";
	for (u_int y = 0; y < a->hsize + a->sy; y++) {
		const grid_line *la = &a->linedata[y], *lb = &b->linedata[y];
		if (la->flags != lb->flags || la->cellused != lb->cellused)
			return "line " + std::to_string(y);
		for (u_int x = 0; x < la->cellused; x++) {
			grid_cell ca, cb;
			grid_get_cell(a, x, y, &ca);
			grid_get_cell(b, x, y, &cb);
			if (!grid_cells_equal(&ca, &cb) || ca.us != cb.us)
				return "cell " + std::to_string(x) + "," +
				    std::to_string(y);
		}
	}
	return "";
}
