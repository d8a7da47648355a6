/*
 * Runs new-window: picks an index, fills a spawn_context from the arguments, spawns the window,
 * then refreshes the clients' view. The steps share idx and the new winlink: the first goes into
 * the spawn, the second comes out of it and drives the redraw, the -P output and the hook. Failing
 * to find an index or to spawn reports to the queue item and returns before any of those later
 * steps.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_spawn_args.h"
#include "commands/format.h"
#include "server/build_texts.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/spawn.h"
#include "server/window.h"

// What -P prints when -F gives no template.
static constexpr const char *NEW_WINDOW_TEMPLATE =
    "#{session_name}:#{window_index}.#{pane_index}";

static cmd_retval cmd_new_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_new_window_entry = {
	.name = "new-window",
	.alias = "neww",

	.args = { "ac:de:F:kn:Pt:", 0, -1 },
	.usage = "[-adkP] [-c start-directory] [-e environment] [-F format] [-n window-name] [-t target-window] [command]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX },

	.flags = 0,
	.exec = cmd_new_window_exec,
};

static cmd_retval
cmd_new_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	session *s = target->s;
	winlink *wl = target->wl;
	int idx = target->idx;

	// Only -a treats -1 as a failure. Without it the call is skipped, and idx passes on whatever
	// index the target resolved to.
	if (args_has(a, 'a') && (idx = winlink_shuffle_up(s, wl)) == -1) {
		cmdq_error(item, "%s", build_text.window_index_full);
		return CMD_RETURN_ERROR;
	}

	cmd_unique_environ env = cmd_spawn_environ(a);
	spawn_context sc;
	// The context borrows the raw environment pointer, so env must stay in scope until the spawn
	// is done.
	cmd_spawn_fill(&sc, item, a, env.get());
	sc.s = s;
	sc.tc = cmd_find_client(item, nullptr, true);
	sc.name = args_get(a, 'n');
	sc.idx = idx;
	if (args_has(a, 'd'))
		sc.flags |= SPAWN_DETACHED;
	if (args_has(a, 'k'))
		sc.flags |= SPAWN_KILL;

	std::string cause;
	winlink *new_wl = spawn_new_window(&sc, &cause);
	if (new_wl == nullptr) {
		cmdq_error(item, "create window failed: %s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	// A detached window needs just the status line redrawn, unless it is the session's current
	// window all the same. Otherwise the item's current state moves to the new window first.
	if (args_has(a, 'd') && new_wl != s->curw)
		server_status_session_group(s);
	else {
		cmd_find_from_winlink(cmdq_get_current(item), new_wl, 0);
		server_redraw_session_group(s);
	}

	if (args_has(a, 'P')) {
		const char *tmpl = args_get(a, 'F');
		if (tmpl == nullptr)
			tmpl = NEW_WINDOW_TEMPLATE;
		std::string cp = format_single(item, tmpl, sc.tc, s, new_wl,
		    new_wl->window->active);
		cmdq_print(item, "%s", cp.c_str());
	}

	// The hook gets a state built from the new winlink, since the command's own target may be
	// another window.
	cmd_find_state fs;
	cmd_find_from_winlink(&fs, new_wl, 0);
	cmdq_insert_hook(s, item, &fs, "after-new-window");
	return CMD_RETURN_NORMAL;
}
