// Rewrapping a grid to a new width, as this build does it. Lines are moved
// into a container grid of the new width as whole records; only lines that
// are split or joined have cells copied. A line moved away is left dead in
// the source.
#include "terminal/grid.h"

static void
grid_reflow_dead(grid_line *gl)
{
	*gl = grid_line();
	gl->flags = GRID_LINE_DEAD;
}

// Adds n empty lines to the target and returns the index of the first.
static u_int
grid_reflow_add(grid *target, u_int n)
{
	u_int first = target->sy;
	target->linedata.resize(first + n);
	target->sy += n;
	return first;
}

// Moves a source line across unchanged; returns its index in the target.
static u_int
grid_reflow_move(grid *target, grid_line *from)
{
	u_int to = grid_reflow_add(target, 1);
	target->linedata[to] = std::move(*from);
	grid_reflow_dead(from);
	return to;
}

// Joins the lines that follow source line yy onto a target line: a new one
// moved across from yy, or (already) the last target line.
static void
grid_reflow_join(grid *target, grid *gd, u_int sx, u_int yy, u_int width,
    bool already)
{
	u_int to;
	if (!already)
		to = grid_reflow_move(target, &gd->linedata[yy]);
	else
		to = target->sy - 1;
	u_int at = target->linedata[to].cellused;

	grid_line *from = nullptr;
	u_int lines = 0, want = 0;
	bool wrapped = true;
	for (;;) {
		// Nothing more when this is the last line.
		if (yy + 1 + lines == gd->hsize + gd->sy)
			break;
		u_int line = yy + 1 + lines;

		// An empty line that is wrapped is passed over.
		if (~gd->linedata[line].flags & GRID_LINE_WRAPPED)
			wrapped = false;
		if (gd->linedata[line].cellused == 0) {
			if (!wrapped)
				break;
			lines++;
			continue;
		}

		// The first cell on its own, so that "from" is only set once
		// something is taken from the line.
		grid_cell gc;
		grid_get_cell1(&gd->linedata[line], 0, &gc);
		if (width + gc.data.width > sx)
			break;
		width += gc.data.width;
		grid_set_cell(target, at, to, &gc);
		at++;

		from = &gd->linedata[line];
		for (want = 1; want < from->cellused; want++) {
			grid_get_cell1(from, want, &gc);
			if (width + gc.data.width > sx)
				break;
			width += gc.data.width;
			grid_set_cell(target, at, to, &gc);
			at++;
		}
		lines++;

		// Stop after a line that was not wrapped or not used up.
		if (!wrapped || want != from->cellused || width == sx)
			break;
	}
	if (lines == 0)
		return;

	// A partly used last line keeps the rest of its cells, moved to its
	// start; if the last line was used up and not wrapped, neither is the
	// joined line.
	u_int left = from != nullptr ? from->cellused - want : 0;
	if (left != 0) {
		grid_move_cells(gd, 0, want, yy + lines, left, 8);
		grid_truncate_line(from, left);
		from->cellused = left;
		lines--;
	} else if (!wrapped)
		target->linedata[to].flags &= ~GRID_LINE_WRAPPED;

	for (u_int i = yy + 1; i < yy + 1 + lines; i++)
		grid_reflow_dead(&gd->linedata[i]);

	if (gd->hscrolled > to + lines)
		gd->hscrolled -= lines;
	else if (gd->hscrolled > to)
		gd->hscrolled = to;
}

// Splits source line yy, at cell "at", into as many target lines as needed.
static void
grid_reflow_split(grid *target, grid *gd, u_int sx, u_int yy, u_int at)
{
	grid_line *gl = &gd->linedata[yy];
	u_int used = gl->cellused;
	int flags = gl->flags;
	grid_cell gc;

	// How many lines are needed: at least two.
	u_int lines;
	if (~gl->flags & GRID_LINE_EXTENDED)
		lines = 1 + (gl->cellused - 1) / sx;
	else {
		lines = 2;
		u_int width = 0;
		for (u_int i = at; i < used; i++) {
			grid_get_cell1(gl, i, &gc);
			if (width + gc.data.width > sx) {
				lines++;
				width = 0;
			}
			width += gc.data.width;
		}
	}

	u_int first = grid_reflow_add(target, lines);
	u_int line = first + 1;

	u_int width = 0, xx = 0;
	for (u_int i = at; i < used; i++) {
		grid_get_cell1(gl, i, &gc);
		if (width + gc.data.width > sx) {
			target->linedata[line].flags |= GRID_LINE_WRAPPED;
			line++;
			width = 0;
			xx = 0;
		}
		width += gc.data.width;
		grid_set_cell(target, xx, line, &gc);
		xx++;
	}
	if (flags & GRID_LINE_WRAPPED)
		target->linedata[line].flags |= GRID_LINE_WRAPPED;

	// The source line keeps what fits and becomes the first new line.
	grid_truncate_line(gl, at);
	gl->cellused = at;
	gl->flags |= GRID_LINE_WRAPPED;
	target->linedata[first] = std::move(*gl);
	grid_reflow_dead(gl);

	if (yy <= gd->hscrolled)
		gd->hscrolled += lines - 1;

	// Room left on the last new line: join the lines that continue it.
	if (width < sx && (flags & GRID_LINE_WRAPPED))
		grid_reflow_join(target, gd, sx, yy, width, true);
}

void
grid_reflow(grid *gd, u_int sx)
{
	// The target is only a container for lines of the new width.
	grid target;
	target.sx = gd->sx;
	target.sy = 0;
	target.flags = 0;

	for (u_int yy = 0; yy < gd->hsize + gd->sy; yy++) {
		grid_line *gl = &gd->linedata[yy];
		if (gl->flags & GRID_LINE_DEAD)
			continue;

		// first is the width of the first character, at the cell where
		// the new width is passed, width the width of the whole line.
		u_int first = 0, at = 0, width = 0;
		if (~gl->flags & GRID_LINE_EXTENDED) {
			first = 1;
			width = gl->cellused;
			at = width > sx ? sx : width;
		} else {
			for (u_int i = 0; i < gl->cellused; i++) {
				grid_cell gc;
				grid_get_cell1(gl, i, &gc);
				if (i == 0)
					first = gc.data.width;
				if (at == 0 && width + gc.data.width > sx)
					at = i;
				width += gc.data.width;
			}
		}

		if (width == sx || first > sx) {
			grid_reflow_move(&target, gl);
			continue;
		}
		if (width > sx) {
			grid_reflow_split(&target, gd, sx, yy, at);
			continue;
		}
		if (gl->flags & GRID_LINE_WRAPPED)
			grid_reflow_join(&target, gd, sx, yy, width, false);
		else
			grid_reflow_move(&target, gl);
	}

	if (target.sy < gd->sy)
		grid_reflow_add(&target, gd->sy - target.sy);
	gd->hsize = target.sy - gd->sy;
	if (gd->hscrolled > gd->hsize)
		gd->hscrolled = gd->hsize;
	gd->linedata = std::move(target.linedata);
}
