// Resizing layout trees: what a cell can give up, handing a change out
// over a subtree, fitting a tree to a new window size, moving the border of
// one pane, and spreading cells evenly.
#include "server/layout.h"

#include "server/notify.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <algorithm>
#include <vector>

u_int
layout_resize_check(window *w, layout_cell *lc, layout_type type)
{
	if (lc->type == layout_type::WINDOWPANE) {
		u_int available, minimum = PANE_MINIMUM;
		if (type == layout_type::LEFTRIGHT)
			available = lc->sx;
		else {
			available = lc->sy;
			if (layout_need_status(w, lc, layout_pane_status(w)))
				minimum++;
		}
		return available > minimum ? available - minimum : 0;
	}

	if (lc->type == type) {
		u_int available = 0;
		for (layout_cell *child : lc->cells)
			available += layout_resize_check(w, child, type);
		return available;
	}

	u_int minimum = UINT32_MAX;
	for (layout_cell *child : lc->cells)
		minimum = std::min(minimum, layout_resize_check(w, child, type));
	return minimum;
}

void
layout_resize_adjust(window *w, layout_cell *lc, layout_type type, int change)
{
	u_int &size = layout_size_along(lc, type);

	if (lc->type == layout_type::WINDOWPANE) {
		size += change;
		return;
	}
	if (lc->type != type) {
		size += change;
		for (layout_cell *child : lc->cells)
			layout_resize_adjust(w, child, type, change);
		return;
	}

	// Hand the change out one cell at a time, round the children. A pass
	// in which no child can give any more ends the walk, so asking for
	// more than the cell can give never loops; the cell then changes by
	// only what was handed out.
	int left = change;
	while (left != 0) {
		bool moved = false;
		for (layout_cell *child : lc->cells) {
			if (left == 0)
				break;
			if (left > 0) {
				layout_resize_adjust(w, child, type, 1);
				left--;
				moved = true;
			} else if (layout_resize_check(w, child, type) > 0) {
				layout_resize_adjust(w, child, type, -1);
				left++;
				moved = true;
			}
		}
		if (!moved)
			break;
	}
	size += change - left;
}

// The new size of one child when its parent goes from previous to size
// cells along type; count_left children (this one included) share
// size_left. The child keeps its share, less what the children after it
// need (one cell and a border each), but never less than its own subtree
// can shrink to, so a parent that keeps its size leaves its children as
// they are.
static u_int
layout_new_pane_size(window *w, u_int previous, layout_cell *lc,
    layout_type type, u_int size, u_int count_left, u_int size_left)
{
	if (count_left == 1)
		return size_left;

	u_int current = layout_size_along(lc, type);
	u_int smallest = current - layout_resize_check(w, lc, type);
	u_int others = (PANE_MINIMUM + 1) * (count_left - 1);

	u_int new_size = previous == 0 ? 0 :
	    (u_int)((uint64_t)current * size / previous);
	if (size_left >= others && new_size > size_left - others)
		new_size = size_left - others;
	if (new_size < smallest)
		new_size = smallest;
	if (new_size < PANE_MINIMUM)
		new_size = PANE_MINIMUM;
	return new_size;
}

bool
layout_set_size_check(window *w, layout_cell *lc, layout_type type, int size)
{
	if (lc->type == layout_type::WINDOWPANE)
		return size >= (int)PANE_MINIMUM;

	u_int count = lc->cells.size();
	if (lc->type != type) {
		// Every child takes the same size; leaves too, so a size of
		// nothing is refused.
		for (layout_cell *child : lc->cells) {
			if (!layout_set_size_check(w, child, type, size))
				return false;
		}
		return true;
	}

	if (size < 0 || (u_int)size < count * 2 - 1)
		return false;
	u_int available = size;
	u_int previous = layout_size_along(lc, type);
	u_int idx = 0;
	for (layout_cell *child : lc->cells) {
		u_int new_size = layout_new_pane_size(w, previous, child, type,
		    size, count - idx, available);
		u_int need = idx == count - 1 ? new_size : new_size + 1;
		if (need > available)
			return false;
		available -= need;
		if (!layout_set_size_check(w, child, type, new_size))
			return false;
		idx++;
	}
	return true;
}

void
layout_resize_child_cells(window *w, layout_cell *lc)
{
	if (lc->type == layout_type::WINDOWPANE)
		return;

	u_int count = lc->cells.size();
	if (count == 0)
		return;
	u_int previous = count - 1;
	for (layout_cell *child : lc->cells)
		previous += layout_size_along(child, lc->type);

	u_int size = layout_size_along(lc, lc->type);
	u_int available = size;
	u_int idx = 0;
	for (layout_cell *child : lc->cells) {
		u_int new_size = layout_new_pane_size(w, previous, child,
		    lc->type, size, count - idx, available);
		if (lc->type == layout_type::LEFTRIGHT) {
			child->sx = new_size;
			child->sy = lc->sy;
		} else {
			child->sx = lc->sx;
			child->xoff = lc->xoff;
			child->sy = new_size;
		}
		available -= new_size + 1;
		layout_resize_child_cells(w, child);
		idx++;
	}
}

// One direction of layout_resize: change is bounded by what the root can
// give; with nothing to give a shrink is dropped and a growth kept.
static void
layout_resize_root(window *w, layout_type type, u_int new_size)
{
	layout_cell *lc = w->layout_root;
	int change = (int)new_size - (int)layout_size_along(lc, type);
	int limit = (int)layout_resize_check(w, lc, type);

	if (change < 0 && change < -limit)
		change = -limit;
	if (limit == 0 && change < 0)
		change = 0;
	if (change != 0)
		layout_resize_adjust(w, lc, type, change);
}

void
layout_resize(window *w, u_int sx, u_int sy)
{
	if (w->layout_root == nullptr)
		return;
	layout_resize_root(w, layout_type::LEFTRIGHT, sx);
	layout_resize_root(w, layout_type::TOPBOTTOM, sy);
	layout_fix_offsets(w);
	layout_fix_panes(w);
}

// Grows lc by taking from the first following sibling that can give (or,
// with opposite, the first preceding one); returns what was moved.
static u_int
layout_resize_pane_grow(window *w, layout_cell *lc, layout_type type,
    int needed, int opposite)
{
	layout_cell *lcremove = layout_cell_next(lc);
	u_int size = 0;

	for (; lcremove != nullptr; lcremove = layout_cell_next(lcremove)) {
		if ((size = layout_resize_check(w, lcremove, type)) > 0)
			break;
	}
	if (opposite && lcremove == nullptr) {
		lcremove = layout_cell_previous(lc);
		for (; lcremove != nullptr;
		    lcremove = layout_cell_previous(lcremove)) {
			if ((size = layout_resize_check(w, lcremove, type)) > 0)
				break;
		}
	}
	if (lcremove == nullptr)
		return 0;

	size = std::min(size, (u_int)needed);
	layout_resize_adjust(w, lc, type, size);
	layout_resize_adjust(w, lcremove, type, -(int)size);
	return size;
}

// Shrinks lc (or the nearest preceding cell that can give) in favour of
// the sibling after lc; returns what was moved.
static u_int
layout_resize_pane_shrink(window *w, layout_cell *lc, layout_type type,
    int needed)
{
	layout_cell *lcremove = lc;
	u_int size = 0;

	for (; lcremove != nullptr; lcremove = layout_cell_previous(lcremove)) {
		if ((size = layout_resize_check(w, lcremove, type)) > 0)
			break;
	}
	if (lcremove == nullptr)
		return 0;

	layout_cell *lcadd = layout_cell_next(lc);
	if (lcadd == nullptr)
		return 0;

	size = std::min(size, (u_int)-needed);
	layout_resize_adjust(w, lcadd, type, size);
	layout_resize_adjust(w, lcremove, type, -(int)size);
	return size;
}

void
layout_resize_layout(window *w, layout_cell *lc, layout_type type,
    int change, int opposite)
{
	int needed = change;
	while (needed != 0) {
		u_int size;
		if (change > 0) {
			size = layout_resize_pane_grow(w, lc, type, needed,
			    opposite);
			needed -= size;
		} else {
			size = layout_resize_pane_shrink(w, lc, type, needed);
			needed += size;
		}
		if (size == 0)
			break;
	}

	layout_fix_offsets(w);
	layout_fix_panes(w);
	notify_window("window-layout-changed", w);
}

// The child of the nearest ancestor of this type on the way up from wp's
// cell, or null when there is no such ancestor.
static layout_cell *
layout_find_resizable(window_pane *wp, layout_type type)
{
	layout_cell *lc = wp->layout_cell;
	if (lc == nullptr)
		return nullptr;
	while (lc->parent != nullptr && lc->parent->type != type)
		lc = lc->parent;
	return lc->parent != nullptr ? lc : nullptr;
}

void
layout_resize_pane(window_pane *wp, layout_type type, int change,
    int opposite)
{
	layout_cell *lc = layout_find_resizable(wp, type);
	if (lc == nullptr)
		return;

	// Growing the last cell moves the border before it; a cell alone
	// in its container (only a layout string makes one) has none.
	if (lc == lc->parent->cells.back())
		lc = layout_cell_previous(lc);
	if (lc != nullptr)
		layout_resize_layout(wp->window, lc, type, change, opposite);
}

void
layout_resize_pane_to(window_pane *wp, layout_type type, u_int new_size)
{
	layout_cell *lc = layout_find_resizable(wp, type);
	if (lc == nullptr)
		return;

	int size = (int)layout_size_along(lc, type);
	int change;
	if (lc == lc->parent->cells.back())
		change = size - (int)new_size;
	else
		change = (int)new_size - size;
	layout_resize_pane(wp, type, change, 1);
}

// The sizes layout_spread_cell gives the children of lc, without the
// border status row, into targets; false when they cannot fit. Each child
// gets an even share, the last what is left; a child that cannot shrink to
// its share keeps its smallest size and the others share the rest.
static bool
layout_spread_targets(window *w, layout_cell *lc, int status, u_int size,
    std::vector<u_int> &targets)
{
	u_int count = lc->cells.size();
	std::vector<u_int> minimum(count);
	std::vector<bool> fixed(count, false);

	u_int needed = count - 1;
	for (u_int i = 0; i < count; i++) {
		layout_cell *child = lc->cells[i];
		u_int current = layout_size_along(child, lc->type);
		minimum[i] = current - layout_resize_check(w, child, lc->type);
		if (lc->type == layout_type::TOPBOTTOM &&
		    layout_need_status(w, child, status))
			minimum[i]--;
		needed += minimum[i];
	}
	if (needed > size)
		return false;

	u_int flexible = count, each;
	for (;;) {
		u_int space = size - (count - 1);
		for (u_int i = 0; i < count; i++) {
			if (fixed[i])
				space -= minimum[i];
		}
		if (flexible == 0)
			return false;
		each = space / flexible;
		bool again = false;
		for (u_int i = 0; i < count; i++) {
			if (!fixed[i] && minimum[i] > each) {
				fixed[i] = true;
				flexible--;
				again = true;
			}
		}
		if (!again)
			break;
	}

	u_int used = count - 1, last = count;
	for (u_int i = 0; i < count; i++) {
		targets[i] = fixed[i] ? minimum[i] : each;
		used += targets[i];
		if (!fixed[i])
			last = i;
	}
	targets[last] += size - used;
	return true;
}

bool
layout_spread_cell(window *w, layout_cell *lc)
{
	u_int count = lc->cells.size();
	if (lc->type == layout_type::WINDOWPANE || count < 2)
		return false;

	int status = layout_pane_status(w);
	u_int size = layout_size_along(lc, lc->type);
	if (lc->type == layout_type::TOPBOTTOM &&
	    layout_need_status(w, lc, status))
		size--;
	if (size < count - 1)
		return false;
	u_int each = (size - (count - 1)) / count;
	if (each == 0)
		return false;

	std::vector<u_int> targets(count);
	for (u_int i = 0; i < count; i++)
		targets[i] = each;
	targets[count - 1] = size - (each + 1) * (count - 1);

	// Children that cannot shrink to an even share (nested rows) keep
	// their smallest size instead; the result always fits.
	for (u_int i = 0; i < count; i++) {
		layout_cell *child = lc->cells[i];
		u_int current = layout_size_along(child, lc->type);
		u_int status_row = (lc->type == layout_type::TOPBOTTOM &&
		    layout_need_status(w, child, status)) ? 1 : 0;
		u_int target = targets[i] + status_row;
		if (target < current &&
		    current - target > layout_resize_check(w, child, lc->type)) {
			if (!layout_spread_targets(w, lc, status, size, targets))
				return false;
			break;
		}
	}

	bool changed = false;
	for (u_int i = 0; i < count; i++) {
		layout_cell *child = lc->cells[i];
		u_int target = targets[i];
		if (lc->type == layout_type::TOPBOTTOM &&
		    layout_need_status(w, child, status))
			target++;
		int change = (int)target -
		    (int)layout_size_along(child, lc->type);
		if (change != 0) {
			layout_resize_adjust(w, child, lc->type, change);
			changed = true;
		}
	}
	return changed;
}

void
layout_spread_out(window_pane *wp)
{
	window *w = wp->window;
	if (wp->layout_cell == nullptr)
		return;

	for (layout_cell *parent = wp->layout_cell->parent; parent != nullptr;
	    parent = parent->parent) {
		if (layout_spread_cell(w, parent)) {
			layout_fix_offsets(w);
			layout_fix_panes(w);
			break;
		}
	}
}
