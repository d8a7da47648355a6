// Layout cells: making, linking and freeing them, positions, applying them
// to the panes, splitting a pane and closing one.
#include "server/layout.h"

#include "server/log.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/spawn.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <algorithm>

// Keeps a window's tree of layout cells consistent as panes are added, split and closed, and turns
// it into pane positions and sizes. Structural changes set cell sizes first; layout_fix_offsets
// then derives positions from the root down, and layout_fix_panes copies both into the panes, so
// the two must run in that order. Cell and pane point at each other, and making or freeing a cell
// here updates both ends. A split yields a cell without a pane, which layout_assign_pane
// completes; closing a pane gives its space to a neighbour and collapses containers that no longer
// divide anything.
static const char *
layout_type_name(layout_type type)
{
	switch (type) {
	case layout_type::LEFTRIGHT:
		return "LEFTRIGHT";
	case layout_type::TOPBOTTOM:
		return "TOPBOTTOM";
	case layout_type::WINDOWPANE:
		return "WINDOWPANE";
	}
	return "UNKNOWN";
}

int
layout_pane_status(window *w)
{
	return (int)options_get_number(w->options, "pane-border-status");
}

// Precondition: lc has a parent and is already in its list. A cell fresh from layout_create_cell
// is not, and the result would then be the list's size.
static size_t
layout_index_of(layout_cell *lc)
{
	auto &cells = lc->parent->cells;
	return std::find(cells.begin(), cells.end(), lc) - cells.begin();
}

layout_cell *
layout_cell_next(layout_cell *lc)
{
	if (lc->parent == nullptr)
		return nullptr;
	size_t i = layout_index_of(lc);
	auto &cells = lc->parent->cells;
	return i + 1 < cells.size() ? cells[i + 1] : nullptr;
}

layout_cell *
layout_cell_previous(layout_cell *lc)
{
	if (lc->parent == nullptr)
		return nullptr;
	size_t i = layout_index_of(lc);
	return i > 0 ? lc->parent->cells[i - 1] : nullptr;
}

// Puts replacement where lc was in lc's parent (or as the root).
static void
layout_replace_cell(layout_cell *lc, layout_cell *replacement,
    layout_cell **lcroot)
{
	// lc keeps its own parent pointer, which the index lookup below still needs; the caller
	// relinks or frees lc afterwards.
	replacement->parent = lc->parent;
	if (lc->parent == nullptr)
		*lcroot = replacement;
	else
		lc->parent->cells[layout_index_of(lc)] = replacement;
}

// Sets the upward link only: the caller must also put the cell in the parent's list and give it a
// size, which starts as UINT32_MAX.
layout_cell *
layout_create_cell(layout_cell *parent)
{
	auto *lc = new layout_cell;
	lc->parent = parent;
	return lc;
}

void
layout_free_cell(layout_cell *lc)
{
	switch (lc->type) {
	case layout_type::LEFTRIGHT:
	case layout_type::TOPBOTTOM:
		// Children are deleted without being taken out of this list, so a caller freeing part of a
		// tree must unlink that part from its parent first.
		for (layout_cell *child : lc->cells)
			layout_free_cell(child);
		break;
	case layout_type::WINDOWPANE:
		if (lc->wp != nullptr)
			lc->wp->layout_cell = nullptr;
		break;
	}
	delete lc;
}

// Frees the tree in layout_root and leaves saved_layout_root alone.
void
layout_free(window *w)
{
	if (w->layout_root != nullptr)
		layout_free_cell(w->layout_root);
	w->layout_root = nullptr;
}

void
layout_print_cell(layout_cell *lc, const char *hdr, u_int n)
{
	if (!log_enabled())
		return;
	log_debug("%s:%*s%p type %s [parent %p] wp=%p [%u,%u %ux%u]", hdr,
	    (int)n, " ", lc, layout_type_name(lc->type), lc->parent, lc->wp,
	    lc->xoff, lc->yoff, lc->sx, lc->sy);
	if (lc->type != layout_type::WINDOWPANE) {
		for (layout_cell *child : lc->cells)
			layout_print_cell(child, hdr, n + 1);
	}
}

layout_cell *
layout_search_by_border(layout_cell *lc, u_int x, u_int y)
{
	layout_cell *last = nullptr;

	for (layout_cell *child : lc->cells) {
		// Descend into the child that covers the point. A leaf has no children, so a point inside
		// a pane ends up as null.
		if (x >= child->xoff && x < child->xoff + child->sx &&
		    y >= child->yoff && y < child->yoff + child->sy)
			return layout_search_by_border(child, x, y);

		if (last != nullptr) {
			switch (lc->type) {
			case layout_type::LEFTRIGHT:
				// With children 40 wide at 0 and 39 wide at 41, x = 40 lies in neither, so the
				// left one is returned as the border's owner.
				if (x < child->xoff &&
				    x >= last->xoff + last->sx)
					return last;
				break;
			case layout_type::TOPBOTTOM:
				if (y < child->yoff &&
				    y >= last->yoff + last->sy)
					return last;
				break;
			case layout_type::WINDOWPANE:
				break;
			}
		}
		last = child;
	}
	return nullptr;
}

void
layout_set_size(layout_cell *lc, u_int sx, u_int sy, u_int xoff, u_int yoff)
{
	lc->sx = sx;
	lc->sy = sy;
	lc->xoff = xoff;
	lc->yoff = yoff;
}

void
layout_make_leaf(layout_cell *lc, window_pane *wp)
{
	lc->type = layout_type::WINDOWPANE;
	// Drops the child pointers without freeing them, so the cell must not own children at this
	// point.
	lc->cells.clear();
	wp->layout_cell = lc;
	lc->wp = wp;
}

void
layout_make_node(layout_cell *lc, layout_type type)
{
	if (type == layout_type::WINDOWPANE)
		fatalx("bad layout type");
	lc->type = type;
	lc->cells.clear();
	// The pane loses its cell here; a caller that keeps the pane must link it to a leaf again.
	if (lc->wp != nullptr)
		lc->wp->layout_cell = nullptr;
	lc->wp = nullptr;
}

u_int
layout_count_cells(layout_cell *lc)
{
	switch (lc->type) {
	case layout_type::WINDOWPANE:
		return 1;
	case layout_type::LEFTRIGHT:
	case layout_type::TOPBOTTOM: {
		u_int count = 0;
		for (layout_cell *child : lc->cells)
			count += layout_count_cells(child);
		return count;
	}
	}
	fatalx("bad layout type");
}

bool
layout_need_status(window *, layout_cell *lc, int status)
{
	if (status != PANE_STATUS_TOP && status != PANE_STATUS_BOTTOM)
		return false;

	// The cell is on that edge when it is first (last) along every
	// stacked ancestor on the way up.
	for (; lc->parent != nullptr; lc = lc->parent) {
		layout_cell *parent = lc->parent;
		// Side-by-side children all reach their parent's top and bottom edges, so such an ancestor
		// rules nothing out.
		if (parent->type != layout_type::TOPBOTTOM)
			continue;
		if (status == PANE_STATUS_TOP && lc != parent->cells.front())
			return false;
		if (status == PANE_STATUS_BOTTOM && lc != parent->cells.back())
			return false;
	}
	return true;
}

static void
layout_fix_offsets1(layout_cell *lc)
{
	u_int xoff = lc->xoff, yoff = lc->yoff;

	// A child's own offset is set before descending, because the recursion starts from it. The
	// extra 1 is the border between neighbours.
	for (layout_cell *child : lc->cells) {
		if (lc->type == layout_type::LEFTRIGHT) {
			child->xoff = xoff;
			child->yoff = lc->yoff;
			xoff += child->sx + 1;
		} else {
			child->xoff = lc->xoff;
			child->yoff = yoff;
			yoff += child->sy + 1;
		}
		if (child->type != layout_type::WINDOWPANE)
			layout_fix_offsets1(child);
	}
}

void
layout_fix_offsets(window *w)
{
	layout_cell *lc = w->layout_root;
	if (lc == nullptr)
		return;
	lc->xoff = 0;
	lc->yoff = 0;
	layout_fix_offsets1(lc);
}

void
layout_fix_panes(window *w)
{
	int status = layout_pane_status(w);

	for (window_pane *wp : w->panes) {
		layout_cell *lc = wp->layout_cell;
		// A pane without a cell, such as one just closed, keeps its old position and size.
		if (lc == nullptr)
			continue;

		u_int shift = layout_need_status(w, lc, status) ? 1 : 0;
		wp->xoff = lc->xoff;
		wp->yoff = lc->yoff;
		// A 24-row cell at row 0 with a top line gives a pane of 23 rows at row 1. With a bottom
		// line the pane stays at row 0 and just ends a row earlier.
		if (shift != 0 && status == PANE_STATUS_TOP)
			wp->yoff++;

		// A cell too short for its status line still leaves the pane
		// a row.
		u_int sy = lc->sy > shift ? lc->sy - shift : PANE_MINIMUM;
		window_pane_resize(wp, lc->sx, sy);
	}
}

// Overwrites layout_root without freeing it, so an earlier tree must have been freed or saved by
// then.
void
layout_init(window *w, window_pane *wp)
{
	layout_cell *lc = w->layout_root = layout_create_cell(nullptr);
	layout_set_size(lc, w->sx, w->sy, 0, 0);
	layout_make_leaf(lc, wp);
	layout_fix_panes(w);
}

layout_cell *
layout_split_pane(window_pane *wp, layout_type type, int size, int flags)
{
	window *w = wp->window;
	layout_cell *lc = (flags & SPAWN_FULLSIZE) ? w->layout_root :
	    wp->layout_cell;
	if (lc == nullptr)
		return nullptr;
	int status = layout_pane_status(w);

	u_int sx = lc->sx, sy = lc->sy, xoff = lc->xoff, yoff = lc->yoff;
	switch (type) {
	case layout_type::LEFTRIGHT:
		if (sx < PANE_MINIMUM * 2 + 1)
			return nullptr;
		break;
	case layout_type::TOPBOTTOM: {
		// One row for each half and one for the border, plus the status row if this cell carries
		// it. The refusals down to the full-size check come before any change, so null leaves the
		// tree as it was.
		u_int minimum = PANE_MINIMUM * 2 + 1;
		if (layout_need_status(w, lc, status))
			minimum++;
		if (sy < minimum)
			return nullptr;
		break;
	}
	default:
		fatalx("bad layout type");
	}

	// size2 is the second cell (right or bottom), size1 the first; the
	// new pane gets size cells on whichever side it goes.
	u_int total = type == layout_type::LEFTRIGHT ? sx : sy;
	u_int size2;
	// Half of 80 gives size2 = 81 / 2 - 1 = 39 and size1 = 80 - 1 - 39 = 40; with the border they
	// fill the old cell exactly, so the parent's total still holds.
	if (size < 0)
		size2 = (total + 1) / 2 - 1;
	else if (flags & SPAWN_BEFORE)
		size2 = total - (u_int)size - 1;
	else
		size2 = (u_int)size;
	// Both halves keep at least one cell: total is 3 or more here, so total - 2 is a valid upper
	// limit.
	if (size2 < PANE_MINIMUM)
		size2 = PANE_MINIMUM;
	else if (size2 > total - 2)
		size2 = total - 2;
	u_int size1 = total - 1 - size2;
	u_int new_size = (flags & SPAWN_BEFORE) ? size2 : size1;

	// new_size is what the existing cells are left with. Splitting the whole window squeezes a
	// subtree, which may be unable to shrink that far.
	if ((flags & SPAWN_FULLSIZE) &&
	    !layout_set_size_check(w, lc, type, (int)new_size))
		return nullptr;

	layout_cell *lcnew;
	if (lc->parent != nullptr && lc->parent->type == type) {
		// Another cell in the same row or column.
		layout_cell *lcparent = lc->parent;
		lcnew = layout_create_cell(lcparent);
		auto at = lcparent->cells.begin() + layout_index_of(lc);
		if (!(flags & SPAWN_BEFORE))
			at++;
		lcparent->cells.insert(at, lcnew);
	} else if ((flags & SPAWN_FULLSIZE) && lc->parent == nullptr &&
	    lc->type == type) {
		// The root already runs this way: squeeze its children and
		// add the new cell at one end.
		u_int &along = layout_size_along(lc, type);
		// The root is narrowed just long enough for layout_resize_child_cells to share new_size
		// among the old children, then restored. With 80 columns and 20 asked for on the right,
		// the children share 59 and the new cell gets 80 - 1 - 59 = 20.
		along = new_size;
		layout_resize_child_cells(w, lc);
		along = total;

		lcnew = layout_create_cell(lc);
		u_int rest = total - 1 - new_size;
		if (type == layout_type::LEFTRIGHT)
			layout_set_size(lcnew, rest, sy, 0, 0);
		else
			layout_set_size(lcnew, sx, rest, 0, 0);
		if (flags & SPAWN_BEFORE)
			lc->cells.insert(lc->cells.begin(), lcnew);
		else
			lc->cells.push_back(lcnew);
		// The new cell was placed at 0,0 and the old children may have moved, so positions are
		// worked out again. The pane links were not touched and need no repair.
		layout_fix_offsets(w);
		return lcnew;
	} else {
		// A new container takes the cell's place, with the cell and
		// the new cell as its children.
		layout_cell *lcparent = layout_create_cell(lc->parent);
		layout_make_node(lcparent, type);
		layout_set_size(lcparent, sx, sy, xoff, yoff);
		// Must come before lc->parent changes, since the lookup finds lc through its old parent.
		layout_replace_cell(lc, lcparent, &w->layout_root);

		lc->parent = lcparent;
		lcparent->cells.push_back(lc);
		lcnew = layout_create_cell(lcparent);
		if (flags & SPAWN_BEFORE)
			lcparent->cells.insert(lcparent->cells.begin(), lcnew);
		else
			lcparent->cells.push_back(lcnew);
	}

	layout_cell *lc1 = lc, *lc2 = lcnew;
	if (flags & SPAWN_BEFORE)
		std::swap(lc1, lc2);
	if (type == layout_type::LEFTRIGHT) {
		layout_set_size(lc1, size1, sy, xoff, yoff);
		layout_set_size(lc2, size2, sy, xoff + size1 + 1, yoff);
	} else {
		layout_set_size(lc1, sx, size1, xoff, yoff);
		layout_set_size(lc2, sx, size2, xoff, yoff + size1 + 1);
	}

	// The old root has its new size but its descendants do not yet, so the change is passed down.
	// It may be a container, so it is not made a leaf as an ordinary split's cell is.
	if (flags & SPAWN_FULLSIZE) {
		layout_resize_child_cells(w, lc);
		layout_fix_offsets(w);
	} else
		layout_make_leaf(lc, wp);
	return lcnew;
}

void
layout_assign_pane(layout_cell *lc, window_pane *wp)
{
	layout_make_leaf(lc, wp);
	layout_fix_panes(wp->window);
}

void
layout_destroy_cell(window *w, layout_cell *lc, layout_cell **lcroot)
{
	layout_cell *lcparent = lc->parent;

	// The root: the window is about to go.
	if (lcparent == nullptr) {
		layout_free_cell(lc);
		*lcroot = nullptr;
		return;
	}

	// The space goes to the next cell, or the previous for the last.
	layout_cell *lcother = lc == lcparent->cells.front() ?
	    layout_cell_next(lc) : layout_cell_previous(lc);
	if (lcother != nullptr) {
		// The neighbour gains the cell and the border between them: closing 39 beside 40 gives 40
		// + 39 + 1 = 80. This happens while lc is still listed, as finding the neighbour depends
		// on it.
		int change = (int)layout_size_along(lc, lcparent->type) + 1;
		layout_resize_adjust(w, lcother, lcparent->type, change);
	}

	// Unlink before freeing, or the parent would keep a dangling pointer.
	lcparent->cells.erase(lcparent->cells.begin() + layout_index_of(lc));
	layout_free_cell(lc);

	// Only a layout string can make a container of one cell; emptied,
	// it goes too and its neighbour takes its place.
	if (lcparent->cells.empty()) {
		layout_destroy_cell(w, lcparent, lcroot);
		return;
	}

	// A container left with one child gives it its place.
	if (lcparent->cells.size() == 1) {
		// The survivor has already grown to the container's full size, so it fits the place
		// without resizing.
		lcother = lcparent->cells.front();
		layout_replace_cell(lcparent, lcother, lcroot);
		if (lcother->parent == nullptr) {
			lcother->xoff = 0;
			lcother->yoff = 0;
		}
		// Emptied first so that freeing the container does not free the surviving child with it.
		lcparent->cells.clear();
		layout_free_cell(lcparent);
	}
}

void
layout_close_pane(window_pane *wp)
{
	window *w = wp->window;

	// Freeing the leaf also clears wp->layout_cell, so the pane is skipped by layout_fix_panes
	// even if it is still in the window's list.
	if (wp->layout_cell != nullptr)
		layout_destroy_cell(w, wp->layout_cell, &w->layout_root);
	// The root is null once the last cell has gone; the notification is sent in that case too.
	if (w->layout_root != nullptr) {
		layout_fix_offsets(w);
		layout_fix_panes(w);
	}
	notify_window("window-layout-changed", w);
}
