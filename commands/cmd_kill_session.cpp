/*
 * Destroys the target session, or with -a all the others; with -C it only clears alert marks. -C
 * is tested first, so -aC destroys nothing.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"

static cmd_retval cmd_kill_session_exec(cmd *, cmdq_item *);

const cmd_entry cmd_kill_session_entry = {
	.name = "kill-session",
	.alias = nullptr,

	.args = { "aCt:", 0, 0 },
	.usage = "[-aC] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = 0,
	.exec = cmd_kill_session_exec,
};

static void
cmd_kill_session_destroy(session *s)
{
	// Takes s while it still exists, so it has to come before session_destroy.
	server_destroy_session(s);
	session_destroy(s, 1, __func__);
}

static cmd_retval
cmd_kill_session_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	session *s = cmdq_get_target(item)->s;

	if (args_has(a, 'C')) {
		// Only the marks go: bell, activity and silence.
		for (const auto &[idx, wl] : s->windows) {
			// These flags sit on the window itself, so other sessions linked to it lose them too;
			// the winlink flags are this session's own.
			wl->window->flags &= ~WINDOW_ALERTFLAGS;
			wl->flags &= ~WINLINK_ALERTFLAGS;
		}
		server_redraw_session(s);
	} else if (args_has(a, 'a')) {
		for (session *loop : session_list()) {
			// Skips the target and any session no longer alive when its turn comes.
			if (loop != s && session_alive(loop))
				cmd_kill_session_destroy(loop);
		}
	} else
		cmd_kill_session_destroy(s);
	return CMD_RETURN_NORMAL;
}
