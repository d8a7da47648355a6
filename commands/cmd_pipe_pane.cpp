#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/environ.h"
#include "server/server_fn.h"
#include "server/window_pane.h"
#include "server/window_pane_pipe.h"

#include <string>

static cmd_retval cmd_pipe_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_pipe_pane_entry = {
	.name = "pipe-pane",
	.alias = "pipep",

	.args = { "IOot:", 0, 1 },
	.usage = "[-IOo] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_pipe_pane_exec,
};

static cmd_retval
cmd_pipe_pane_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	window_pane *wp = target->wp;

	// An open pipe is closed first, whatever comes next.
	bool old = wp->pipe_fd != -1;
	if (old) {
		window_pane_pipe_close(wp);
		if (window_pane_destroy_ready(wp)) {
			server_destroy_pane(wp, 1);
			return CMD_RETURN_NORMAL;
		}
	}

	if (a->argv.empty() || a->argv[0].empty())
		return CMD_RETURN_NORMAL;
	// -o only opens a pipe where none was: the command toggles it.
	if (args_has(a, 'o') && old)
		return CMD_RETURN_NORMAL;

	bool in = args_has(a, 'I') != 0;
	bool out = !in || args_has(a, 'O');

	// As in "#()", text pane programs control reaches the command as
	// variables of its environment, never as command text.
	format_tree *ft = format_create(cmdq_get_client(item), item,
	    FORMAT_TAG_NONE, 0);
	format_defaults(ft, cmd_find_client(item, nullptr, true), target->s,
	    target->wl, wp);
	environment *env = environ_create();
	std::string command = format_expand_shell(ft, a->argv[0], true, env);
	format_free(ft);

	std::string cause;
	int result = window_pane_pipe_open(wp, command.c_str(), env, in, out,
	    &cause);
	environ_free(env);
	if (result != 0) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	return CMD_RETURN_NORMAL;
}
