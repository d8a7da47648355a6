// Test helper: windows whose panes are laid out by the layout functions the
// way spawning and killing panes use them, and a checker of everything a
// layout tree promises: sizes add up, offsets follow, one leaf per pane,
// each pane the size and place of its cell, nothing below one cell.
#pragma once

#include "object_world.h"

#include "server/layout.h"
#include "server/options.h"
#include "server/spawn.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// "WxH@X,Y" for each pane in list order, blank separated; with
// mark_active, "*" after the active pane.
inline std::string
layout_geometry(window *w, bool mark_active = false)
{
	std::string out;
	for (window_pane *wp : w->panes) {
		if (!out.empty())
			out += ' ';
		out += std::to_string(wp->sx) + 'x' + std::to_string(wp->sy) +
		    '@' + std::to_string(wp->xoff) + ',' +
		    std::to_string(wp->yoff);
		if (mark_active && wp == w->active)
			out += '*';
	}
	return out;
}

inline void
layout_check_cell(window *w, layout_cell *lc, int status,
    std::set<window_pane *> &seen, std::string &why)
{
	if (!why.empty())
		return;
	if (lc->sx < 1 || lc->sy < 1) {
		why = "a cell is smaller than 1x1";
		return;
	}
	if (lc->type == layout_type::WINDOWPANE) {
		window_pane *wp = lc->wp;
		if (wp == nullptr || wp->layout_cell != lc) {
			why = "a leaf and its pane do not point at each other";
			return;
		}
		if (!seen.insert(wp).second) {
			why = "a pane is in two leaves";
			return;
		}
		u_int shift = layout_need_status(w, lc, status) ? 1 : 0;
		u_int sy = lc->sy > shift ? lc->sy - shift : 1;
		u_int yoff = lc->yoff + (shift && status == PANE_STATUS_TOP);
		if (wp->sx != lc->sx || wp->sy != sy || wp->xoff != lc->xoff ||
		    wp->yoff != yoff)
			why = "pane %" + std::to_string(wp->id) +
			    " does not match its cell";
		return;
	}
	if (lc->cells.empty()) {
		why = "a container has no children";
		return;
	}

	bool across = lc->type == layout_type::LEFTRIGHT;
	u_int at = across ? lc->xoff : lc->yoff;
	for (layout_cell *child : lc->cells) {
		if (child->parent != lc) {
			why = "a child does not point at its parent";
			return;
		}
		u_int start = across ? child->xoff : child->yoff;
		u_int other = across ? child->yoff : child->xoff;
		u_int width = across ? child->sy : child->sx;
		if (start != at || other != (across ? lc->yoff : lc->xoff) ||
		    width != (across ? lc->sy : lc->sx)) {
			why = "a child is out of place";
			return;
		}
		at += (across ? child->sx : child->sy) + 1;
		layout_check_cell(w, child, status, seen, why);
	}
	if (at - 1 != (across ? lc->xoff + lc->sx : lc->yoff + lc->sy))
		why = "the children do not add up to their parent";
}

// Every promise of w's tree; the failure says which and shows the tree.
inline testing::AssertionResult
layout_valid(window *w)
{
	layout_cell *root = w->layout_root;
	std::string why;
	std::set<window_pane *> seen;

	if (root == nullptr)
		why = "no root";
	else if (root->parent != nullptr || root->xoff != 0 || root->yoff != 0)
		why = "the root is not at 0,0";
	else
		layout_check_cell(w, root, layout_pane_status(w), seen, why);
	if (why.empty() && seen.size() != w->panes.size())
		why = "not every pane has a leaf";
	if (why.empty())
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << why << " in " <<
	    (root != nullptr ? layout_dump(root) : "") << " (" <<
	    layout_geometry(w) << ")";
}

class LayoutWorld : public ObjectWorld {
protected:
	session *s = nullptr;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		s = new_session("layout");
	}

	// A window of sx by sy with one pane filling it.
	window *
	layout_window(u_int sx, u_int sy)
	{
		window *w = new_window(s, -1, 1, sx, sy)->window;
		layout_init(w, w->panes[0]);
		return w;
	}

	// A window with n panes side by side (type LEFTRIGHT) or stacked,
	// each split off the last.
	window *
	layout_window(u_int sx, u_int sy, u_int n, layout_type type)
	{
		window *w = layout_window(sx, sy);
		for (u_int i = 1; i < n; i++)
			EXPECT_NE(split(w->panes.back(), type), nullptr);
		return w;
	}

	// Splits wp as spawning does: the new pane, or null when there is
	// no room.
	window_pane *
	split(window_pane *wp, layout_type type, int size = -1, int flags = 0)
	{
		layout_cell *lc = layout_split_pane(wp, type, size, flags);
		if (lc == nullptr)
			return nullptr;
		window_pane *new_wp = window_add_pane(wp->window, wp, 0, flags);
		layout_assign_pane(lc, new_wp);
		return new_wp;
	}

	// Closes a pane as killing it does.
	void
	close(window_pane *wp)
	{
		window *w = wp->window;
		layout_close_pane(wp);
		window_remove_pane(w, wp);
	}

	static void
	set_status(window *w, int status)
	{
		options_set_number(w->options, "pane-border-status", status);
	}
};
