#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_set_environment_exec(cmd *, cmdq_item *);

const cmd_entry cmd_set_environment_entry = {
	.name = "set-environment",
	.alias = "setenv",

	.args = { "grt:u", 1, 2 },
	.usage = "[-gru] [-t target-session] name [value]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_environment_exec,
};

static cmd_retval
cmd_set_environment_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
