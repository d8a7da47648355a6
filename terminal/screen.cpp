/*
 * Keeps the state around a grid consistent as a screen is created, reset, resized and freed, and
 * works out which cells a selection covers. screen_init makes the grid first, because
 * screen_reinit reads its size for the scroll region and tab stops. A resize sets the width, then
 * moves lines in or out of history for the height, and only then rewraps them, with the cursor
 * carried along. Selection coordinates are stored as given, in either direction, and put in order
 * only when a cell is tested.
 */
#include "terminal/screen.h"

#include "server/log.h"

#include <bsd/vis.h>
#include <sys/time.h>

screen::~screen()
{
	grid_destroy(grid);
}

void
screen_init(screen *s, u_int sx, u_int sy, u_int hlimit)
{
	// Overwrites the grid pointer without releasing what it held, so the screen must be new or
	// have been through screen_free.
	s->grid = grid_create(sx, sy, hlimit);
	s->title.clear();
	s->path.reset();
	s->titles.clear();
	s->cstyle = 0;
	s->ccolour.clear();
	s->tabs.clear();
	s->sel.reset();

	screen_reinit(s);
}

void
screen_reinit(screen *s)
{
	s->cx = 0;
	s->cy = 0;

	s->rupper = 0;
	// The region includes its last line: 24 lines give 0 to 23.
	s->rlower = screen_size_y(s) - 1;

	s->mode = MODE_CURSOR | MODE_WRAP;

	screen_reset_tabs(s);

	// Clearing starts at hsize, the first visible line, so history survives a reset.
	grid_clear_lines(s->grid, s->grid->hsize, s->grid->sy, 8);

	screen_clear_selection(s);
	s->titles.clear();
}

void
screen_free(screen *s)
{
	s->sel.reset();
	// Swapping with an empty temporary gives the memory back at once; clear() may keep the
	// capacity.
	std::vector<bool>().swap(s->tabs);
	std::string().swap(s->title);
	s->path.reset();
	std::string().swap(s->ccolour);
	grid_destroy(s->grid);
	// The destructor passes this pointer to grid_destroy as well, so it must not keep pointing at
	// the freed grid.
	s->grid = nullptr;
	std::vector<screen_title_entry>().swap(s->titles);
}

void
screen_reset_tabs(screen *s)
{
	u_int sx = screen_size_x(s);

	s->tabs.assign(sx, false);
	// Column 0 gets no stop: a width of 20 has stops at 8 and 16.
	for (u_int i = 8; i < sx; i += 8)
		s->tabs[i] = true;
}

void
screen_set_cursor_style(screen *s, u_int style)
{
	if (style <= 6)
		s->cstyle = style;
}

void
screen_set_cursor_colour(screen *s, std::string_view colour)
{
	s->ccolour = colour;
}

bool
screen_set_title(screen *s, std::string_view title)
{
	// Text that is not valid UTF-8 leaves the old title in place.
	if (!utf8_isvalid(title))
		return false;
	s->title = title;
	return true;
}

void
screen_set_path(screen *s, std::string_view path)
{
	s->path = utf8_stravis(path, VIS_OCTAL | VIS_CSTYLE | VIS_TAB | VIS_NL);
}

void
screen_push_title(screen *s)
{
	s->titles.push_back(screen_title_entry{ s->title });
}

void
screen_pop_title(screen *s)
{
	if (s->titles.empty())
		return;
	// The text is copied before the entry is popped, as back() refers into the vector.
	screen_set_title(s, s->titles.back().text);
	s->titles.pop_back();
}

// Changes the height: lines below the cursor go first, then lines from the
// top go into history; growing pulls scrolled history back first.
static void
screen_resize_y(screen *s, u_int sy)
{
	grid *gd = s->grid;
	u_int oldy = screen_size_y(s);

	if (sy < oldy) {
		u_int needed = oldy - sy;

		// Lines below the cursor can go without moving it. From 24 lines to 15 with cy at 20, 9
		// must go: 3 come from below the cursor and 6 are left for the top.
		u_int available = oldy - 1 - s->cy;
		if (available > 0) {
			if (available > needed)
				available = needed;
			grid_view_delete_lines(gd, oldy - available, available, 8);
		}
		needed -= available;

		available = s->cy;
		if (gd->flags & GRID_HISTORY) {
			// Nothing is copied: raising hsize moves the border, so the top visible lines become
			// history.
			gd->hscrolled += needed;
			gd->hsize += needed;
		} else if (needed > 0 && available > 0) {
			if (available > needed)
				available = needed;
			grid_view_delete_lines(gd, 0, available, 8);
		}
		// What is left of needed is 0 or cy + 1 - sy. As sy is at least 1, that never exceeds cy,
		// and the cursor lands on the new last line: 20 - 6 = 14.
		s->cy -= needed;
	}

	grid_resize_lines(gd, gd->hsize + sy);

	if (sy > oldy) {
		u_int needed = sy - oldy;

		// Going from 15 lines to 24 with 6 scrolled lines takes all 6 back and moves the cursor
		// down by 6; the other 3 are new lines at the bottom.
		u_int available = gd->hscrolled;
		if ((gd->flags & GRID_HISTORY) && available > 0) {
			if (available > needed)
				available = needed;
			gd->hscrolled -= available;
			gd->hsize -= available;
			s->cy += available;
		}
		// Lines added at the bottom are fresh; drop any beyond the new
		// visible area left by pulling history back.
		grid_resize_lines(gd, gd->hsize + sy);
	}

	gd->sy = sy;
	s->rupper = 0;
	s->rlower = sy - 1;
}

static void
screen_reflow(screen *s, u_int new_x)
{
	grid *gd = s->grid;
	u_int cx = s->cx, cy = gd->hsize + s->cy, wx, wy;
	struct timeval start, tv;

	gettimeofday(&start, nullptr);

	// Reflow renumbers lines, so the cursor is first turned into a position within the unwrapped
	// text and turned back afterwards. Here cy counts from the top of history.
	grid_wrap_position(gd, cx, cy, &wx, &wy);
	log_debug("%s: cursor %u,%u is %u,%u", __func__, cx, cy, wx, wy);

	grid_reflow(gd, new_x);

	grid_unwrap_position(gd, &cx, &cy, wx, wy);
	log_debug("%s: new cursor is %u,%u", __func__, cx, cy);

	if (cy >= gd->hsize) {
		// A line too narrow for its first character keeps its width:
		// the cursor never goes past the pending-wrap column.
		s->cx = cx > gd->sx ? gd->sx : cx;
		s->cy = cy - gd->hsize;
	} else {
		s->cx = 0;
		s->cy = 0;
	}

	gettimeofday(&tv, nullptr);
	timersub(&tv, &start, &tv);
	log_debug("%s: reflow took %llu.%06u seconds", __func__,
	    (unsigned long long)tv.tv_sec, (u_int)tv.tv_usec);
}

void
screen_resize(screen *s, u_int sx, u_int sy, bool reflow)
{
	if (sx < 1)
		sx = 1;
	if (sy < 1)
		sy = 1;

	// Must be read before the grid's width is overwritten below.
	bool narrower = sx < screen_size_x(s);
	if (sx != screen_size_x(s)) {
		s->grid->sx = sx;
		screen_reset_tabs(s);
	} else
		reflow = false;

	if (sy != screen_size_y(s))
		screen_resize_y(s, sy);

	if (reflow)
		screen_reflow(s, sx);
	else if (narrower && s->cx >= sx) {
		// A cursor the narrower screen no longer holds goes to the last
		// column, as terminals put it.
		s->cx = sx - 1;
	}
}

void
screen_set_selection(screen *s, u_int sx, u_int sy, u_int ex, u_int ey,
    int rectangle, int modekeys, const grid_cell *gc)
{
	if (s->sel == nullptr)
		s->sel = std::make_unique<screen_selection>();
	screen_selection *sel = s->sel.get();

	sel->cell = *gc;
	sel->hidden = 0;
	sel->rectangle = rectangle;
	sel->modekeys = modekeys;
	sel->sx = sx;
	sel->sy = sy;
	sel->ex = ex;
	sel->ey = ey;
}

void
screen_clear_selection(screen *s)
{
	s->sel.reset();
}

void
screen_hide_selection(screen *s)
{
	// Keeps the coordinates and style, unlike screen_clear_selection; setting the selection again
	// shows it.
	if (s->sel != nullptr)
		s->sel->hidden = 1;
}

bool
screen_check_selection(const screen *s, u_int px, u_int py)
{
	const screen_selection *sel = s->sel.get();
	if (sel == nullptr || sel->hidden)
		return false;

	if (sel->rectangle) {
		if (sel->sy < sel->ey) {
			if (py < sel->sy || py > sel->ey)
				return false;
		} else if (sel->sy > sel->ey) {
			if (py > sel->sy || py < sel->ey)
				return false;
		} else if (py != sel->sy)
			return false;

		// The corners may come in any order, and both edge columns are included, whatever the key
		// mode.
		u_int left = sel->sx < sel->ex ? sel->sx : sel->ex;
		u_int right = sel->sx < sel->ex ? sel->ex : sel->sx;
		return px >= left && px <= right;
	}

	// A stream selection keeps the top-left-most character and, in emacs
	// mode, drops the bottom-right-most.
	bool vi = sel->modekeys == 1;
	if (sel->sy < sel->ey) {
		if (py < sel->sy || py > sel->ey)
			return false;
		if (py == sel->sy && px < sel->sx)
			return false;
		if (py == sel->ey) {
			u_int last = vi ? sel->ex : (sel->ex == 0 ? 0 : sel->ex - 1);
			if (px > last)
				return false;
		}
		return true;
	}
	if (sel->sy > sel->ey) {
		if (py > sel->sy || py < sel->ey)
			return false;
		if (py == sel->ey && px < sel->ex)
			return false;
		if (py == sel->sy) {
			if (sel->sx == 0)
				return false;
			u_int last = vi ? sel->sx : sel->sx - 1;
			if (px > last)
				return false;
		}
		return true;
	}

	if (py != sel->sy)
		return false;
	// Dragged leftwards on one line from column 8 to 3, this covers 3 to 7 in emacs mode and 3 to
	// 8 in vi mode.
	if (sel->ex < sel->sx) {
		u_int last = vi ? sel->sx : (sel->sx == 0 ? 0 : sel->sx - 1);
		return px >= sel->ex && px <= last;
	}
	u_int last = vi ? sel->ex : (sel->ex == 0 ? 0 : sel->ex - 1);
	return px >= sel->sx && px <= last;
}

void
screen_select_cell(const screen *s, grid_cell *dst, const grid_cell *src)
{
	if (s->sel == nullptr || s->sel->hidden)
		return;

	*dst = s->sel->cell;
	utf8_copy(&dst->data, &src->data);
	// The style comes from the selection, but the charset bit must come from the source cell, or
	// line-drawing characters would show as letters.
	dst->attr = (dst->attr & ~GRID_ATTR_CHARSET) |
	    (src->attr & GRID_ATTR_CHARSET);
	dst->flags = src->flags;
}
