/*
 * Swaps two panes, in one window or across two, by exchanging everything that ties each pane to
 * its place. -D and -U replace the source with a neighbour of the target. Zoom is pushed on each
 * window involved before the swap and popped after it, and in between the active and last panes
 * are put right for the new arrangement.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/layout.h"
#include "server/options.h"
#include "server/server_fn.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <algorithm>
#include <utility>

static cmd_retval cmd_swap_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_swap_pane_entry = {
	.name = "swap-pane",
	.alias = "swapp",

	.args = { "dDs:t:UZ", 0, 0 },
	.usage = "[-dDUZ] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_swap_pane_exec,
};

// The pane after (or before) wp in its window's list, wrapping round.
static window_pane *
cmd_swap_pane_neighbour(window *w, window_pane *wp, bool after)
{
	// wp must be in w's list. With panes A, B, C the one after C is A and the one before A is C.
	auto it = std::find(w->panes.begin(), w->panes.end(), wp);
	if (after)
		return ++it == w->panes.end() ? w->panes.front() : *it;
	return it == w->panes.begin() ? w->panes.back() : *--it;
}

// Exchanges two panes: their places in their windows' lists, their layout
// cells, their windows (with the options they inherit) and their
// positions and sizes.
static void
cmd_swap_pane_exchange(window_pane *src_wp, window_pane *dst_wp)
{
	// Read now because both window pointers are overwritten below.
	window *src_w = src_wp->window;
	window *dst_w = dst_wp->window;

	auto src_at = std::find(src_w->panes.begin(), src_w->panes.end(),
	    src_wp);
	auto dst_at = std::find(dst_w->panes.begin(), dst_w->panes.end(),
	    dst_wp);
	// Works within one list as well as between two: A, B, C with A and C swapped becomes C, B, A.
	std::iter_swap(src_at, dst_at);

	layout_cell *src_lc = src_wp->layout_cell;
	layout_cell *dst_lc = dst_wp->layout_cell;
	// Cell and pane point at each other, so four pointers have to change together.
	src_lc->wp = dst_wp;
	dst_wp->layout_cell = src_lc;
	dst_lc->wp = src_wp;
	src_wp->layout_cell = dst_lc;

	src_wp->window = dst_w;
	options_set_parent(src_wp->options, dst_w->options);
	src_wp->flags |= PANE_STYLECHANGED;
	dst_wp->window = src_w;
	options_set_parent(dst_wp->options, src_w->options);
	dst_wp->flags |= PANE_STYLECHANGED;

	// The source's geometry is saved because it is replaced before the target takes it over: 80
	// wide at 0 and 40 wide at 81 end as 40 at 81 and 80 at 0.
	u_int sx = src_wp->sx, sy = src_wp->sy;
	u_int xoff = src_wp->xoff, yoff = src_wp->yoff;
	src_wp->xoff = dst_wp->xoff;
	src_wp->yoff = dst_wp->yoff;
	window_pane_resize(src_wp, dst_wp->sx, dst_wp->sy);
	dst_wp->xoff = xoff;
	dst_wp->yoff = yoff;
	window_pane_resize(dst_wp, sx, sy);
}

static cmd_retval
cmd_swap_pane_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *source = cmdq_get_source(item);
	cmd_find_state *target = cmdq_get_target(item);
	int zoom = args_has(a, 'Z') ? 1 : 0;
	window *dst_w = target->wl->window;
	window_pane *dst_wp = target->wp;
	window *src_w = source->wl->window;
	window_pane *src_wp = source->wp;

	if (window_push_zoom(dst_w, zoom))
		server_redraw_window(dst_w);

	if (args_has(a, 'D')) {
		src_w = dst_w;
		src_wp = cmd_swap_pane_neighbour(dst_w, dst_wp, true);
	} else if (args_has(a, 'U')) {
		src_w = dst_w;
		src_wp = cmd_swap_pane_neighbour(dst_w, dst_wp, false);
	}

	// Tested after -D and -U, which make both windows the same; a single window is pushed once.
	if (src_w != dst_w && window_push_zoom(src_w, zoom))
		server_redraw_window(src_w);

	// In a window with one pane, -D and -U find the target itself and nothing is swapped.
	if (src_wp != dst_wp) {
		cmd_swap_pane_exchange(src_wp, dst_wp);

		if (!args_has(a, 'd')) {
			// Without -d, two windows each activate the pane that arrived; a single window
			// activates the target pane in its new place.
			if (src_w != dst_w) {
				window_set_active_pane(src_w, dst_wp, 1);
				window_set_active_pane(dst_w, src_wp, 1);
			} else
				window_set_active_pane(src_w, dst_wp, 1);
		} else {
			// The active place keeps the focus: whichever pane moved
			// into it is active now. In one window both panes moved,
			// so that is decided once.
			if (src_w->active == src_wp)
				window_set_active_pane(src_w, dst_wp, 1);
			else if (src_w == dst_w && src_w->active == dst_wp)
				window_set_active_pane(src_w, src_wp, 1);
			if (src_w != dst_w && dst_w->active == dst_wp)
				window_set_active_pane(dst_w, src_wp, 1);
		}
		// A pane that moved away must not stay recorded as the last pane of the window it left.
		if (src_w != dst_w) {
			if (src_w->last == src_wp)
				src_w->last = nullptr;
			if (dst_w->last == dst_wp)
				dst_w->last = nullptr;
		}
		server_redraw_window(src_w);
		server_redraw_window(dst_w);
	}

	if (window_pop_zoom(src_w))
		server_redraw_window(src_w);
	if (src_w != dst_w && window_pop_zoom(dst_w))
		server_redraw_window(dst_w);
	return CMD_RETURN_NORMAL;
}
