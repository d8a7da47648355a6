#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/resize.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"

#include <vector>

static cmd_retval cmd_kill_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_kill_window_entry = {
	.name = "kill-window",
	.alias = "killw",

	.args = { "at:", 0, 0 },
	.usage = "[-a] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_kill_window_exec,
};

const cmd_entry cmd_unlink_window_entry = {
	.name = "unlink-window",
	.alias = "unlinkw",

	.args = { "kt:", 0, 0 },
	.usage = "[-k] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_kill_window_exec,
};

// Kills the window of every winlink of s but keep. Each kill can take other
// winlinks of s with it (a window linked twice), renumber what is left or
// destroy s itself, so the walk goes over the windows as they were at the
// start and skips any that is no longer in s.
static void
cmd_kill_window_others(session *s, winlink *keep)
{
	std::vector<u_int> ids;
	for (const auto &[idx, wl] : s->windows) {
		if (wl != keep)
			ids.push_back(wl->window->id);
	}

	session_add_ref(s, __func__);
	for (u_int id : ids) {
		if (!session_alive(s))
			break;
		window *w = window_find_by_id(id);
		if (w != nullptr && session_has(s, w))
			server_kill_window(w);
	}
	session_remove_ref(s, __func__);
}

static cmd_retval
cmd_kill_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	session *s = target->s;
	winlink *wl = target->wl;

	if (self->entry == &cmd_unlink_window_entry) {
		if (!args_has(a, 'k') && !session_is_linked(s, wl->window)) {
			cmdq_error(item, "window only linked to one session");
			return CMD_RETURN_ERROR;
		}
		server_unlink_window(s, wl);
	} else if (args_has(a, 'a'))
		cmd_kill_window_others(s, wl);
	else
		server_kill_window(wl->window);

	recalculate_sizes();
	return CMD_RETURN_NORMAL;
}
