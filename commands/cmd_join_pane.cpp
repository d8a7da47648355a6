/*
 * Moves a pane out of its window and into a new cell split off the target pane, for both join-pane
 * and move-pane. Everything that can be refused is checked before the pane leaves its window. The
 * layout, the pane list and the pane's own window and options are then changed together, and
 * sizes, redraws, selection and notifications follow once they agree.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_spawn_args.h"
#include "server/layout.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/resize.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/spawn.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <algorithm>
#include <climits>

static cmd_retval cmd_join_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_join_pane_entry = {
	.name = "join-pane",
	.alias = "joinp",

	.args = { "bdfhvp:l:s:t:", 0, 0 },
	.usage = "[-bdfhv] [-l size] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_join_pane_exec,
};

const cmd_entry cmd_move_pane_entry = {
	.name = "move-pane",
	.alias = "movep",

	.args = { "bdhvp:l:s:t:", 0, 0 },
	.usage = "[-bdhv] [-p percentage|-l size] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_join_pane_exec,
};

static const cmd_size_rules cmd_join_pane_sizes = {
	.lines_error = "size",
	.percent_error = "percentage",
	.p_error = "percentage",
	.p_max = 100,
};

static cmd_retval
cmd_join_pane_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *source = cmdq_get_source(item);
	cmd_find_state *target = cmdq_get_target(item);
	session *dst_s = target->s;
	winlink *dst_wl = target->wl;
	window *dst_w = dst_wl->window;
	window_pane *dst_wp = target->wp;
	window *src_w = source->wl->window;
	window_pane *src_wp = source->wp;

	// The size and the split need the full layouts, not zoomed ones. This comes before the checks,
	// so a refused command still leaves both windows unzoomed.
	server_unzoom_window(dst_w);
	server_unzoom_window(src_w);

	if (cmd_is(self, cmd_join_pane_entry) && src_w == dst_w) {
		cmdq_error(item, "can't join a pane to its own window");
		return CMD_RETURN_ERROR;
	}
	// Unlike join-pane, move-pane may work inside one window; only splitting a pane to hold itself
	// is refused.
	if (cmd_is(self, cmd_move_pane_entry) && src_wp == dst_wp) {
		cmdq_error(item, "source and target panes must be different");
		return CMD_RETURN_ERROR;
	}

	layout_type type;
	int size;
	std::string cause;
	if (!cmd_spawn_split_size(a, dst_wp, cmd_join_pane_sizes, &type, &size,
	    &cause)) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	int flags = 0;
	if (args_has(a, 'b'))
		flags |= SPAWN_BEFORE;
	if (args_has(a, 'f'))
		flags |= SPAWN_FULLSIZE;
	// The new cell is made while the source pane still has its old one, so a failed split leaves
	// the pane where it was. The cell stays without a pane until layout_assign_pane.
	layout_cell *lc = layout_split_pane(dst_wp, type, size, flags);
	if (lc == nullptr) {
		cmdq_error(item, "create pane failed: pane too small");
		return CMD_RETURN_ERROR;
	}

	// Out of the source window...
	layout_close_pane(src_wp);
	// Called while src_wp is still in the window's pane list; the erase comes after.
	window_lost_pane(src_w, src_wp);
	std::erase(src_w->panes, src_wp);

	// ... and into the target one, after the target pane in pane order
	// whichever side its cell is on.
	src_wp->window = dst_w;
	// Otherwise the pane would go on inheriting options from the window it left.
	options_set_parent(src_wp->options, dst_w->options);
	src_wp->flags |= PANE_STYLECHANGED;
	// Looked up after the erase, which can invalidate iterators when both windows are the same.
	// dst_wp is still listed because it differs from src_wp. With panes A and B and target A, the
	// order becomes A, src_wp, B.
	auto at = std::find(dst_w->panes.begin(), dst_w->panes.end(), dst_wp);
	dst_w->panes.insert(at + 1, src_wp);
	layout_assign_pane(lc, src_wp);

	recalculate_sizes();
	server_redraw_window(src_w);
	server_redraw_window(dst_w);

	if (args_has(a, 'd'))
		server_status_session(dst_s);
	else {
		window_set_active_pane(dst_w, src_wp, 1);
		session_select(dst_s, dst_wl->idx);
		// Follows the select, so that the item's current state is refilled from the session's new
		// current window.
		cmd_find_from_session(cmdq_get_current(item), dst_s, 0);
		server_redraw_session(dst_s);
	}

	// Happens when the moved pane was the only one; a move within one window always leaves dst_wp.
	if (src_w->panes.empty())
		server_kill_window(src_w);
	else
		notify_window("window-layout-changed", src_w);
	notify_window("window-layout-changed", dst_w);

	return CMD_RETURN_NORMAL;
}
