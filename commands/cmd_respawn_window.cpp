/*
 * Starts a command again in an existing window. It fills a spawn context from the arguments, adds
 * the target session, winlink and a client, and passes it to spawn_window. The whole window is
 * redrawn on success; a failure is reported with its cause.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_spawn_args.h"
#include "server/server_fn.h"
#include "server/spawn.h"
#include "server/window.h"
#include "server/window_pane.h"

static cmd_retval cmd_respawn_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_respawn_window_entry = {
	.name = "respawn-window",
	.alias = "respawnw",

	.args = { "c:e:kt:", 0, -1 },
	.usage = "[-k] [-c start-directory] [-e environment] [-t target-window] [command]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_respawn_window_exec,
};

static cmd_retval
cmd_respawn_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);

	// Must outlive the spawn_window call, because the context is given a plain pointer to it.
	cmd_unique_environ env = cmd_spawn_environ(a);
	spawn_context sc;
	cmd_spawn_fill(&sc, item, a, env.get());
	sc.s = target->s;
	sc.wl = target->wl;
	// Here -t names a window, so the client is looked up without a name.
	sc.tc = cmd_find_client(item, nullptr, true);
	sc.flags = SPAWN_RESPAWN;
	if (args_has(a, 'k'))
		sc.flags |= SPAWN_KILL;

	std::string cause;
	if (spawn_window(&sc, &cause) == nullptr) {
		cmdq_error(item, "respawn window failed: %s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	server_redraw_window(target->wl->window);
	return CMD_RETURN_NORMAL;
}
