// Positions across a rewrap: where a cell is in its logical line (the rows
// joined by wrapping), and back. The rewrap itself, grid_reflow, differs
// between the builds (grid_reflow_current.cpp, older/grid_reflow.cpp).
#include "terminal/grid.h"

#include <climits>

void
grid_wrap_position(const grid *gd, u_int px, u_int py, u_int *wx, u_int *wy)
{
	u_int ax = 0, ay = 0, yy;

	for (yy = 0; yy < py; yy++) {
		if (gd->linedata[yy].flags & GRID_LINE_WRAPPED)
			ax += gd->linedata[yy].cellused;
		else {
			ax = 0;
			ay++;
		}
	}
	if (yy >= gd->linedata.size() || px >= gd->linedata[yy].cellused)
		ax = UINT_MAX;
	else
		ax += px;
	*wx = ax;
	*wy = ay;
}

void
grid_unwrap_position(const grid *gd, u_int *px, u_int *py, u_int wx, u_int wy)
{
	u_int last = gd->hsize + gd->sy - 1, yy, ay = 0;

	for (yy = 0; yy < last; yy++) {
		if (ay == wy)
			break;
		if (~gd->linedata[yy].flags & GRID_LINE_WRAPPED)
			ay++;
	}

	// yy starts the logical line holding wx: walk on to the row that now
	// holds it, or to the end of the logical line. Never past the last row.
	if (wx == UINT_MAX) {
		while (yy < last && (gd->linedata[yy].flags & GRID_LINE_WRAPPED))
			yy++;
		wx = gd->linedata[yy].cellused;
	} else {
		while (yy < last && (gd->linedata[yy].flags & GRID_LINE_WRAPPED)) {
			if (wx < gd->linedata[yy].cellused)
				break;
			wx -= gd->linedata[yy].cellused;
			yy++;
		}
	}
	*px = wx;
	*py = yy;
}
