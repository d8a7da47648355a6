#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_set_option_exec(cmd *, cmdq_item *);

const cmd_entry cmd_set_hook_entry = {
	.name = "set-hook",
	.alias = nullptr,

	.args = { "agRt:u", 1, 2 },
	.usage = "[-agRu] [-t target-session] hook [command]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_option_exec,
};

const cmd_entry cmd_set_option_entry = {
	.name = "set-option",
	.alias = "set",

	.args = { "aFgopqst:uw", 1, 2 },
	.usage = "[-aFgopqsuw] [-t target-pane] option [value]",

	.target = { 't', CMD_FIND_PANE, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_option_exec,
};

const cmd_entry cmd_set_window_option_entry = {
	.name = "set-window-option",
	.alias = "setw",

	.args = { "aFgoqt:u", 1, 2 },
	.usage = "[-aFgoqu] [-t target-window] option [value]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_option_exec,
};

static cmd_retval
cmd_set_option_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
