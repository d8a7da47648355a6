#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_show_environment_exec(cmd *, cmdq_item *);

const cmd_entry cmd_show_environment_entry = {
	.name = "show-environment",
	.alias = "showenv",

	.args = { "gst:", 0, 1 },
	.usage = "[-gs] [-t target-session] [name]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_environment_exec,
};

static cmd_retval
cmd_show_environment_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
