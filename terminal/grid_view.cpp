// The view operations: rows counted from the first visible line, as the
// write context sees the screen.
#include "terminal/grid.h"

#include "server/log.h"

#include <algorithm>

static u_int
grid_view_y(const grid *gd, u_int py)
{
	return gd->hsize + py;
}

void
grid_view_get_cell(const grid *gd, u_int px, u_int py, grid_cell *gc)
{
	grid_get_cell(gd, px, grid_view_y(gd, py), gc);
}

void
grid_view_set_cell(grid *gd, u_int px, u_int py, const grid_cell *gc)
{
	grid_set_cell(gd, px, grid_view_y(gd, py), gc);
}

void
grid_view_set_cells(grid *gd, u_int px, u_int py, const grid_cell *gc,
    const char *s, size_t n)
{
	grid_set_cells(gd, px, grid_view_y(gd, py), gc, s, n);
}

void
grid_view_clear(grid *gd, u_int px, u_int py, u_int nx, u_int ny, u_int bg)
{
	grid_clear(gd, px, grid_view_y(gd, py), nx, ny, bg);
}

// Trims a history that has reached its limit before a line goes in: most
// lines going in have nothing to trim and pay only for the look.
static inline void
grid_view_collect_history(grid *gd)
{
	if (gd->hsize != 0 && gd->hsize >= gd->hlimit)
		grid_collect_history(gd);
}

void
grid_view_clear_history(grid *gd, u_int bg)
{
	// Only the lines up to the last one in use go into history.
	u_int last = 0;
	for (u_int yy = 0; yy < gd->sy; yy++) {
		if (gd->linedata[grid_view_y(gd, yy)].cellused != 0)
			last = yy + 1;
	}
	if (last == 0) {
		grid_view_clear(gd, 0, 0, gd->sx, gd->sy, bg);
		return;
	}

	for (u_int yy = 0; yy < last; yy++) {
		grid_view_collect_history(gd);
		grid_scroll_history(gd, bg);
	}
	if (last < gd->sy)
		grid_view_clear(gd, 0, 0, gd->sx, gd->sy - last, bg);

	// A cleared screen is never pulled back by a resize.
	gd->hscrolled = 0;
}

void
grid_view_scroll_region_up(grid *gd, u_int rupper, u_int rlower, u_int bg)
{
	if (gd->flags & GRID_HISTORY) {
		grid_view_collect_history(gd);
		if (rupper == 0 && rlower == gd->sy - 1)
			grid_scroll_history(gd, bg);
		else {
			grid_scroll_history_region(gd, grid_view_y(gd, rupper),
			    grid_view_y(gd, rlower), bg);
		}
		return;
	}
	rupper = grid_view_y(gd, rupper);
	rlower = grid_view_y(gd, rlower);
	if (rupper == rlower)	// one line: nothing moves, it is cleared
		grid_clear_lines(gd, rlower, 1, bg);
	else
		grid_move_lines(gd, rupper, rupper + 1, rlower - rupper, bg);
}

void
grid_view_scroll_region_down(grid *gd, u_int rupper, u_int rlower, u_int bg)
{
	rupper = grid_view_y(gd, rupper);
	rlower = grid_view_y(gd, rlower);
	if (rupper == rlower)
		grid_clear_lines(gd, rupper, 1, bg);
	else
		grid_move_lines(gd, rupper + 1, rupper, rlower - rupper, bg);
}

// Inserting blanks the whole inserted range: a move alone leaves the old
// text in any part of the range it does not reach.
void
grid_view_insert_lines(grid *gd, u_int py, u_int ny, u_int bg)
{
	u_int sy = grid_view_y(gd, gd->sy);
	py = grid_view_y(gd, py);
	if (py + ny < sy)
		grid_move_lines(gd, py + ny, py, sy - py - ny, bg);
	grid_clear(gd, 0, py, gd->sx, std::min(ny, sy - py), bg);
}

void
grid_view_insert_lines_region(grid *gd, u_int rlower, u_int py, u_int ny,
    u_int bg)
{
	rlower = grid_view_y(gd, rlower);
	py = grid_view_y(gd, py);

	u_int ny2 = rlower + 1 - py - ny;
	grid_move_lines(gd, py + ny, py, ny2, bg);
	if (ny > ny2)
		grid_clear(gd, 0, py + ny2, gd->sx, ny - ny2, bg);
}

void
grid_view_delete_lines(grid *gd, u_int py, u_int ny, u_int bg)
{
	u_int sy = grid_view_y(gd, gd->sy);
	py = grid_view_y(gd, py);

	grid_move_lines(gd, py, py + ny, sy - py - ny, bg);
	if (py + ny <= sy - ny)
		return;
	grid_clear(gd, 0, sy - ny, gd->sx, py + ny - (sy - ny), bg);
}

void
grid_view_delete_lines_region(grid *gd, u_int rlower, u_int py, u_int ny,
    u_int bg)
{
	rlower = grid_view_y(gd, rlower);
	py = grid_view_y(gd, py);

	u_int ny2 = rlower + 1 - py - ny;
	grid_move_lines(gd, py, py + ny, ny2, bg);
	if (ny > ny2)
		grid_clear(gd, 0, py + ny2, gd->sx, ny - ny2, bg);
}

void
grid_view_insert_cells(grid *gd, u_int px, u_int py, u_int nx, u_int bg)
{
	py = grid_view_y(gd, py);
	u_int sx = gd->sx;

	if (px >= sx - 1) {
		grid_clear(gd, px, py, 1, 1, bg);
		return;
	}
	if (px + nx < sx)
		grid_move_cells(gd, px + nx, px, py, sx - px - nx, bg);
	grid_clear(gd, px, py, std::min(nx, sx - px), 1, bg);
}

void
grid_view_delete_cells(grid *gd, u_int px, u_int py, u_int nx, u_int bg)
{
	py = grid_view_y(gd, py);
	u_int sx = gd->sx;

	grid_move_cells(gd, px, px + nx, py, sx - px - nx, bg);
	if (px + 2 * nx > sx)
		grid_clear(gd, sx - nx, py, px + 2 * nx - sx, 1, bg);
}

std::string
grid_view_string_cells(const grid *gd, u_int px, u_int py, u_int nx)
{
	return grid_string_cells(gd, px, grid_view_y(gd, py), nx, nullptr,
	    false, false, false);
}

bool
grid_view_is_padding(const grid *gd, u_int px, u_int py)
{
	u_int y = grid_view_y(gd, py);
	if (y >= gd->linedata.size())
		return false;
	return grid_line_is_padding(&gd->linedata[y], px);
}

u_int
grid_view_width(const grid *gd, u_int px, u_int py)
{
	u_int y = grid_view_y(gd, py);
	if (y >= gd->linedata.size())
		return 1;
	return grid_line_width(&gd->linedata[y], px);
}
