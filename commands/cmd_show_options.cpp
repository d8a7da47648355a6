#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_show_options_exec(cmd *, cmdq_item *);

const cmd_entry cmd_show_hooks_entry = {
	.name = "show-hooks",
	.alias = nullptr,

	.args = { "gt:", 0, 1 },
	.usage = "[-g] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_options_exec,
};

const cmd_entry cmd_show_options_entry = {
	.name = "show-options",
	.alias = "show",

	.args = { "AgHpqst:vw", 0, 1 },
	.usage = "[-AgHpqsvw] [-t target-pane] [option]",

	.target = { 't', CMD_FIND_PANE, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_options_exec,
};

const cmd_entry cmd_show_window_options_entry = {
	.name = "show-window-options",
	.alias = "showw",

	.args = { "gvt:", 0, 1 },
	.usage = "[-gv] [-t target-window] [option]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_options_exec,
};

static cmd_retval
cmd_show_options_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
