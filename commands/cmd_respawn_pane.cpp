/*
 * Starts a command again in an existing pane. It gathers the environment and command arguments
 * into a spawn context, adds the target and hands it to spawn_pane, then marks the pane for
 * redrawing. On failure it reports the cause and returns before marking anything.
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

static cmd_retval cmd_respawn_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_respawn_pane_entry = {
	.name = "respawn-pane",
	.alias = "respawnp",

	.args = { "c:e:kt:", 0, -1 },
	.usage = "[-k] [-c start-directory] [-e environment] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_respawn_pane_exec,
};

static cmd_retval
cmd_respawn_pane_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	window_pane *wp = target->wp;

	// The spawn context receives a plain pointer from this owner, so env must stay alive until
	// spawn_pane has returned.
	cmd_unique_environ env = cmd_spawn_environ(a);
	spawn_context sc;
	cmd_spawn_fill(&sc, item, a, env.get());
	sc.s = target->s;
	sc.wl = target->wl;
	sc.wp0 = wp;
	sc.flags = SPAWN_RESPAWN;
	if (args_has(a, 'k'))
		sc.flags |= SPAWN_KILL;

	std::string cause;
	if (spawn_pane(&sc, &cause) == nullptr) {
		cmdq_error(item, "respawn pane failed: %s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	wp->flags |= PANE_REDRAW;
	server_status_window(wp->window);
	return CMD_RETURN_NORMAL;
}
