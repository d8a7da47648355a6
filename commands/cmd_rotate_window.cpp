#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/layout.h"
#include "server/server_fn.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <algorithm>

static cmd_retval cmd_rotate_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_rotate_window_entry = {
	.name = "rotate-window",
	.alias = "rotatew",

	.args = { "Dt:UZ", 0, 0 },
	.usage = "[-DUZ] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_rotate_window_exec,
};

// Where a pane sits: its layout cell, offsets and size.
struct cmd_rotate_window_place {
	layout_cell *lc;
	u_int xoff, yoff, sx, sy;
};

static cmd_rotate_window_place
cmd_rotate_window_place_of(window_pane *wp)
{
	return { wp->layout_cell, wp->xoff, wp->yoff, wp->sx, wp->sy };
}

static void
cmd_rotate_window_move(window_pane *wp, const cmd_rotate_window_place &to)
{
	wp->layout_cell = to.lc;
	if (to.lc != nullptr)
		to.lc->wp = wp;
	wp->xoff = to.xoff;
	wp->yoff = to.yoff;
	window_pane_resize(wp, to.sx, to.sy);
}

// Moves every pane one place on through the window's cells: down (-D) the
// last pane takes the first place and each other pane the place of the one
// before it; up, the other way. The cells stay where they are. Returns the
// pane that took the active pane's place.
static window_pane *
cmd_rotate_window_panes(window *w, bool down)
{
	std::vector<window_pane *> &panes = w->panes;
	size_t n = panes.size();
	size_t active = (size_t)(std::find(panes.begin(), panes.end(),
	    w->active) - panes.begin());

	std::vector<cmd_rotate_window_place> places;
	places.reserve(n);
	for (window_pane *wp : panes)
		places.push_back(cmd_rotate_window_place_of(wp));

	if (down)
		std::rotate(panes.begin(), panes.end() - 1, panes.end());
	else
		std::rotate(panes.begin(), panes.begin() + 1, panes.end());
	for (size_t i = 0; i < n; i++)
		cmd_rotate_window_move(panes[i], places[i]);
	return panes[active];
}

static cmd_retval
cmd_rotate_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	winlink *wl = target->wl;
	window *w = wl->window;

	if (window_push_zoom(w, args_has(a, 'Z') ? 1 : 0))
		server_redraw_window(w);

	window_pane *wp = cmd_rotate_window_panes(w, args_has(a, 'D'));
	window_set_active_pane(w, wp, 1);
	cmd_find_from_winlink_pane(cmdq_get_current(item), wl, wp, 0);
	window_pop_zoom(w);
	server_redraw_window(w);
	return CMD_RETURN_NORMAL;
}
