/*
 * Kills the target pane, or with -a every other pane of its window. The target stays in the second
 * case, so the window is never emptied.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/layout.h"
#include "server/server_fn.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <vector>

static cmd_retval cmd_kill_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_kill_pane_entry = {
	.name = "kill-pane",
	.alias = "killp",

	.args = { "at:", 0, 0 },
	.usage = "[-a] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_kill_pane_exec,
};

static cmd_retval
cmd_kill_pane_exec(cmd *self, cmdq_item *item)
{
	window_pane *wp = cmdq_get_target(item)->wp;
	window *w = wp->window;

	if (!args_has(self->args.get(), 'a')) {
		server_kill_pane(wp);
		return CMD_RETURN_NORMAL;
	}

	server_unzoom_window(w);
	// window_remove_pane changes w->panes, so the panes to kill are collected before any goes.
	std::vector<window_pane *> others;
	for (window_pane *loop : w->panes) {
		if (loop != wp)
			others.push_back(loop);
	}
	for (window_pane *loop : others) {
		// The cell is given up first, while the pane still exists.
		layout_close_pane(loop);
		window_remove_pane(w, loop);
	}
	server_redraw_window(w);
	return CMD_RETURN_NORMAL;
}
