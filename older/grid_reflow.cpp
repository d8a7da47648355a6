// The older build's rewrap: every line, oldest first, goes into a new grid
// of the new width. A line that continues a wrapped one is joined to the
// last new line, as much as still fits, and any rest is split; a line wider
// than the new width is split into lines of at most that width; any other
// line is moved across whole. The new grid scrolls into its history as it
// fills, and then takes the old one's place.
#include "older/grid_reflow.h"

#include "server/log.h"

#include <algorithm>
#include <utility>

void
grid_reflow_copy(grid_line *dst, u_int px, const grid_line *src, u_int py,
    u_int n)
{
	if (py >= src->cellsize())
		return;
	n = std::min(n, src->cellsize() - py);
	if (n == 0)
		return;

	u_int had = dst->cellsize();
	if (had < px + n)
		dst->celldata.resize(px + n, grid_cleared_entry);
	for (u_int i = 0; i < n; i++) {
		grid_cell_entry *to = &dst->celldata[px + i];
		const grid_cell_entry *from = &src->celldata[py + i];

		// A record of dst's own that this entry referred to is not
		// used any more.
		if (px + i < had && (to->flags & GRID_FLAG_EXTENDED))
			dst->extddead++;
		*to = *from;
		if (to->flags & GRID_FLAG_EXTENDED) {
			const grid_cell *gc = grid_line_record(src, from);
			dst->extddata.push_back(gc != nullptr ? *gc :
			    grid_default_cell);
			to->offset = dst->extdsize() - 1;
		}
	}
	if (px + n > dst->cellused)
		dst->cellused = px + n;
	dst->flags |= src->flags & GRID_LINE_EXTENDED;
}

// The next line of the new grid, scrolling it into history when full.
static grid_line *
grid_reflow_next(grid *dst, u_int *py)
{
	if (*py >= dst->hsize + dst->sy)
		grid_scroll_history(dst, 8);
	return &dst->linedata[(*py)++];
}

static void
grid_reflow_move(grid *dst, u_int *py, grid_line *src)
{
	grid_line *to = grid_reflow_next(dst, py);
	*to = std::move(*src);
	*src = grid_line();
	to->flags &= ~GRID_LINE_WRAPPED;
}

// Splits src from column offset into new lines of at most sx cells.
static void
grid_reflow_split(grid *dst, u_int *py, const grid_line *src, u_int sx,
    u_int offset)
{
	grid_line *to = nullptr;
	while (offset < src->cellused) {
		u_int n = std::min(sx, src->cellused - offset);
		to = grid_reflow_next(dst, py);
		grid_reflow_copy(to, 0, src, offset, n);
		to->flags |= GRID_LINE_WRAPPED;
		offset += n;
	}
	if (to != nullptr)
		to->flags &= ~GRID_LINE_WRAPPED;
}

// Appends src to the last new line, splitting what does not fit.
static void
grid_reflow_join(grid *dst, u_int *py, const grid_line *src, u_int sx)
{
	grid_line *to = &dst->linedata[*py - 1];
	u_int left = to->cellused < sx ? sx - to->cellused : 0;
	u_int n = std::min(src->cellused, left);

	grid_reflow_copy(to, to->cellused, src, 0, n);
	if (src->cellused > n) {
		to->flags |= GRID_LINE_WRAPPED;
		grid_reflow_split(dst, py, src, sx, n);
	}
}

void
grid_reflow(grid *gd, u_int sx)
{
	grid *dst = grid_create(sx, gd->sy, gd->hlimit);
	dst->flags = gd->flags;

	// History lines before pushed_from were pushed there by a clear, not
	// scrolled off; the new lines made from them stay so.
	u_int total = gd->hsize + gd->sy;
	u_int pushed_from = gd->hsize - std::min(gd->hscrolled, gd->hsize);
	u_int pushed = 0, py = 0;
	bool previous_wrapped = false;
	for (u_int yy = 0; yy < total; yy++) {
		grid_line *gl = &gd->linedata[yy];
		bool wrapped = gl->flags & GRID_LINE_WRAPPED;

		if (previous_wrapped)
			grid_reflow_join(dst, &py, gl, sx);
		else if (gl->cellused <= sx)
			grid_reflow_move(dst, &py, gl);
		else
			grid_reflow_split(dst, &py, gl, sx, 0);
		previous_wrapped = wrapped;

		if (yy + 1 == pushed_from)
			pushed = py;
	}

	std::swap(gd->linedata, dst->linedata);
	gd->hsize = dst->hsize;
	gd->hscrolled = gd->hsize > pushed ? gd->hsize - pushed : 0;
	grid_destroy(dst);

	log_debug("%s: %u lines, shrank by %u", __func__, py,
	    py < gd->sy ? gd->sy - py : 0);
}
