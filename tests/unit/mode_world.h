// Test helper: panes of the object world put into a mode, and the text of
// the mode's screen, row by row.
#pragma once

#include "object_world.h"

#include "terminal/grid.h"
#include "terminal/screen.h"

#include <string>
#include <vector>

class ModeWorld : public ObjectWorld {
protected:
	u_int made = 0;

	// A new session with one window of n panes, each pane sx by sy.
	window_pane *
	make_pane(u_int sx = 80, u_int sy = 24, u_int panes = 1)
	{
		std::string name = "s" + std::to_string(made++);
		session *s = new_session(name.c_str());
		winlink *wl = new_window(s, -1, panes, sx, sy);
		window_pane *wp = wl->window->active;
		for (window_pane *loop : wl->window->panes)
			window_pane_resize(loop, sx, sy);
		return wp;
	}

	static std::string
	row(screen *s, u_int y)
	{
		std::string out;
		for (u_int x = 0; x < screen_size_x(s); x++) {
			grid_cell gc;
			grid_view_get_cell(s->grid, x, y, &gc);
			if (gc.flags & GRID_FLAG_PADDING)
				continue;
			out.append((const char *)gc.data.data, gc.data.size);
		}
		while (!out.empty() && out.back() == ' ')
			out.pop_back();
		return out;
	}

	// Each row as '#' where the background is set and '.' elsewhere.
	static std::string
	bg_row(screen *s, u_int y)
	{
		std::string out;
		for (u_int x = 0; x < screen_size_x(s); x++) {
			grid_cell gc;
			grid_view_get_cell(s->grid, x, y, &gc);
			out += gc.bg != 8 ? '#' : '.';
		}
		return out;
	}
};
