// Test helper: commands that select, move, lay out and resize windows and
// panes, run through the queue against sessions whose windows have real
// layouts (panes split as spawning splits them, without programs). The
// client "c" is not attached: its standard error holds a command's errors.
#pragma once

#include "command_world.h"
#include "layout_world.h"

#include "server/layout.h"

#include <string>
#include <vector>

class ArrangeWorld : public CommandWorld {
protected:
	session *s = nullptr;
	client *c = nullptr;

	void
	SetUp() override
	{
		CommandWorld::SetUp();
		s = new_session("s");
		c = make_client("c", 0);
	}

	// A window of n panes side by side (LEFTRIGHT) or stacked, each split
	// off the last, linked into in at idx; the first pane is active.
	window *
	laid_window(session *in, int idx, u_int n, layout_type type,
	    u_int sx = 80, u_int sy = 24)
	{
		window *w = new_window(in, idx, 1, sx, sy)->window;
		layout_init(w, w->panes[0]);
		for (u_int i = 1; i < n; i++) {
			window_pane *last = w->panes.back();
			layout_cell *lc = layout_split_pane(last, type, -1, 0);
			EXPECT_NE(lc, nullptr);
			window_pane *wp = window_add_pane(w, last, 0, 0);
			layout_assign_pane(lc, wp);
		}
		return w;
	}

	// The errors a command line gives, without the final newline.
	std::string
	fails(const char *line)
	{
		std::string out = error(c, line);
		if (!out.empty() && out.back() == '\n')
			out.pop_back();
		return out;
	}

	void
	ok(const char *line)
	{
		EXPECT_EQ(fails(line), "") << line;
	}

	// The ids of w's panes in list order, as "%N" words.
	static std::string
	pane_ids(window *w)
	{
		std::string out;
		for (window_pane *wp : w->panes) {
			if (!out.empty())
				out += ' ';
			out += '%' + std::to_string(wp->id);
		}
		return out;
	}

	// The ids of w's panes from left to right, then top to bottom.
	static std::string
	pane_ids_by_place(window *w)
	{
		std::vector<window_pane *> panes(w->panes);
		std::sort(panes.begin(), panes.end(), [](auto *a, auto *b) {
			if (a->yoff != b->yoff)
				return a->yoff < b->yoff;
			return a->xoff < b->xoff;
		});
		std::string out;
		for (window_pane *wp : panes) {
			if (!out.empty())
				out += ' ';
			out += '%' + std::to_string(wp->id);
		}
		return out;
	}
};
