// The preset layouts: fixed arrangements of all a window's panes, chosen by
// name or cycled.
#include "server/layout.h"

#include "server/log.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/server_fn.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <algorithm>
#include <cstring>

static void layout_set_even_h(window *);
static void layout_set_even_v(window *);
static void layout_set_main_h(window *);
static void layout_set_main_v(window *);
static void layout_set_tiled(window *);

struct layout_set_entry {
	const char *name;
	void (*arrange)(window *);
};

static const layout_set_entry layout_sets[] = {
	{ "even-horizontal", layout_set_even_h },
	{ "even-vertical", layout_set_even_v },
	{ "main-horizontal", layout_set_main_h },
	{ "main-vertical", layout_set_main_v },
	{ "tiled", layout_set_tiled },
};
constexpr u_int LAYOUT_SET_LAST = std::size(layout_sets) - 1;

int
layout_set_lookup(const char *name)
{
	int matched = -1;
	size_t len = strlen(name);

	for (u_int i = 0; i <= LAYOUT_SET_LAST; i++) {
		if (strncmp(layout_sets[i].name, name, len) != 0)
			continue;
		if (matched != -1)
			return -1;	// ambiguous
		matched = (int)i;
	}
	return matched;
}

u_int
layout_set_select(window *w, u_int layout)
{
	if (layout > LAYOUT_SET_LAST)
		layout = LAYOUT_SET_LAST;
	layout_sets[layout].arrange(w);
	w->lastlayout = (int)layout;
	return layout;
}

u_int
layout_set_next(window *w)
{
	u_int layout;
	if (w->lastlayout == -1 || (u_int)w->lastlayout >= LAYOUT_SET_LAST)
		layout = 0;
	else
		layout = w->lastlayout + 1;
	return layout_set_select(w, layout);
}

u_int
layout_set_previous(window *w)
{
	u_int layout;
	if (w->lastlayout <= 0)
		layout = LAYOUT_SET_LAST;
	else
		layout = w->lastlayout - 1;
	return layout_set_select(w, layout);
}

// Common start of every preset: nothing to arrange below two panes,
// otherwise the old tree goes and a new root is returned.
static layout_cell *
layout_set_begin(window *w, const char *name)
{
	if (w->layout_root != nullptr)
		layout_print_cell(w->layout_root, name, 1);
	if (w->panes.size() < 2)
		return nullptr;
	layout_free(w);
	return w->layout_root = layout_create_cell(nullptr);
}

static void
layout_set_end(window *w, const char *name)
{
	layout_fix_offsets(w);
	layout_fix_panes(w);
	layout_print_cell(w->layout_root, name, 1);
	window_resize(w, w->layout_root->sx, w->layout_root->sy, -1, -1);
	notify_window("window-layout-changed", w);
	server_redraw_window(w);
}

static layout_cell *
layout_set_leaf(layout_cell *parent, window_pane *wp, u_int sx, u_int sy)
{
	layout_cell *lc = layout_create_cell(parent);
	layout_set_size(lc, sx, sy, 0, 0);
	layout_make_leaf(lc, wp);
	parent->cells.push_back(lc);
	return lc;
}

static void
layout_set_even(window *w, layout_type type)
{
	layout_cell *lc = layout_set_begin(w, "layout_set_even");
	if (lc == nullptr)
		return;
	u_int n = w->panes.size();

	// Each pane needs a cell and a border; a border status line takes a
	// row from the stack as a whole.
	u_int sx = w->sx, sy = w->sy;
	if (type == layout_type::LEFTRIGHT)
		sx = std::max(sx, n * (PANE_MINIMUM + 1) - 1);
	else {
		u_int minimum = n * (PANE_MINIMUM + 1) - 1;
		if (layout_need_status(w, lc, layout_pane_status(w)))
			minimum++;
		sy = std::max(sy, minimum);
	}
	layout_set_size(lc, sx, sy, 0, 0);
	layout_make_node(lc, type);

	for (window_pane *wp : w->panes)
		layout_set_leaf(lc, wp, sx, sy);
	layout_spread_cell(w, lc);

	layout_set_end(w, "layout_set_even");
}

static void
layout_set_even_h(window *w)
{
	layout_set_even(w, layout_type::LEFTRIGHT);
}

static void
layout_set_even_v(window *w)
{
	layout_set_even(w, layout_type::TOPBOTTOM);
}

// The main pane's length and the others' along one direction of a window
// of that length: main, border, others. A window too small for the main
// length gives the others one cell, and below four cells is widened to
// three.
static void
layout_set_main_sizes(window *w, const char *main_option,
    const char *other_option, u_int length, u_int *mainp, u_int *otherp,
    u_int *totalp)
{
	long long main = options_get_number(w->options, main_option);
	long long other;
	long long room = (long long)length - 1;

	*totalp = length;
	if (main + 1 < room) {
		other = options_get_number(w->options, other_option);
		if (other == 0 || other > room || room - other < main)
			other = room - main;
		else
			main = room - other;
	} else if (length <= 3) {
		main = 1;
		other = 1;
		*totalp = 3;
	} else {
		other = 1;
		main = length - 2;
	}
	*mainp = (u_int)main;
	*otherp = (u_int)other;
}

// The other panes in a row or column of their own, spread evenly; a lone
// other pane is a leaf.
static void
layout_set_others(window *w, layout_cell *lc, layout_type type, u_int sx,
    u_int sy, u_int xoff, u_int yoff)
{
	if (w->panes.size() == 2) {
		layout_set_leaf(lc, w->panes[1], sx, sy);
		return;
	}

	layout_cell *lcother = layout_create_cell(lc);
	layout_set_size(lcother, sx, sy, xoff, yoff);
	layout_make_node(lcother, type);
	lc->cells.push_back(lcother);

	for (size_t i = 1; i < w->panes.size(); i++) {
		if (type == layout_type::TOPBOTTOM)
			layout_set_leaf(lcother, w->panes[i], sx, 1);
		else
			layout_set_leaf(lcother, w->panes[i], 1, sy);
	}
	layout_spread_cell(w, lcother);
}

// The main pane first along type (on the left for LEFTRIGHT, on top for
// TOPBOTTOM) and the others beside it.
static void
layout_set_main(window *w, layout_type type, const char *name)
{
	layout_cell *lc = layout_set_begin(w, name);
	if (lc == nullptr)
		return;
	u_int n = w->panes.size();
	bool lr = type == layout_type::LEFTRIGHT;

	u_int main, other, along;
	layout_set_main_sizes(w, lr ? "main-pane-width" : "main-pane-height",
	    lr ? "other-pane-width" : "other-pane-height", lr ? w->sx : w->sy,
	    &main, &other, &along);
	u_int across = std::max(lr ? w->sy : w->sx, 2 * (n - 1) - 1);

	if (lr) {
		layout_set_size(lc, along, across, 0, 0);
		layout_make_node(lc, type);
		layout_set_leaf(lc, w->panes[0], main, across);
		layout_set_others(w, lc, layout_type::TOPBOTTOM, other, across,
		    main + 1, 0);
	} else {
		layout_set_size(lc, across, along, 0, 0);
		layout_make_node(lc, type);
		layout_set_leaf(lc, w->panes[0], across, main);
		layout_set_others(w, lc, layout_type::LEFTRIGHT, across, other,
		    0, main + 1);
	}
	layout_set_end(w, name);
}

static void
layout_set_main_h(window *w)
{
	layout_set_main(w, layout_type::TOPBOTTOM, "layout_set_main_h");
}

static void
layout_set_main_v(window *w)
{
	layout_set_main(w, layout_type::LEFTRIGHT, "layout_set_main_v");
}

static void
layout_set_tiled(window *w)
{
	layout_cell *lc = layout_set_begin(w, "layout_set_tiled");
	if (lc == nullptr)
		return;
	u_int n = w->panes.size();

	u_int rows = 1, columns = 1;
	while (rows * columns < n) {
		rows++;
		if (rows * columns < n)
			columns++;
	}

	// Cell sizes, at least one cell even when the window is smaller
	// than its borders.
	u_int width = 1, height = 1;
	if (w->sx > columns - 1)
		width = std::max(1u, (w->sx - (columns - 1)) / columns);
	if (w->sy > rows - 1)
		height = std::max(1u, (w->sy - (rows - 1)) / rows);

	// Every row is the width of the whole tree, which the cells may make
	// wider than the window.
	u_int sx = std::max(w->sx, (width + 1) * columns - 1);
	u_int sy = std::max(w->sy, (height + 1) * rows - 1);
	layout_set_size(lc, sx, sy, 0, 0);
	layout_make_node(lc, layout_type::TOPBOTTOM);

	size_t next = 0;
	for (u_int j = 0; j < rows && next < n; j++) {
		layout_cell *lcrow = layout_create_cell(lc);
		layout_set_size(lcrow, sx, height, 0, 0);
		lc->cells.push_back(lcrow);

		if (n - next == 1 || columns == 1) {
			layout_make_leaf(lcrow, w->panes[next++]);
			continue;
		}

		layout_make_node(lcrow, layout_type::LEFTRIGHT);
		u_int count = 0;
		for (u_int i = 0; i < columns && next < n; i++, count++)
			layout_set_leaf(lcrow, w->panes[next++], width, height);

		u_int used = count * (width + 1) - 1;
		if (used < sx) {
			layout_resize_adjust(w, lcrow->cells.back(),
			    layout_type::LEFTRIGHT, (int)(sx - used));
		}
	}

	u_int used = rows * height + rows - 1;
	if (used < sy) {
		layout_resize_adjust(w, lc->cells.back(), layout_type::TOPBOTTOM,
		    (int)(sy - used));
	}

	layout_set_end(w, "layout_set_tiled");
}
