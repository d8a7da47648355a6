#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_list_sessions_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_sessions_entry = {
	.name = "list-sessions",
	.alias = "ls",

	.args = { "F:", 0, 0 },
	.usage = "[-F format]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_list_sessions_exec,
};

static cmd_retval
cmd_list_sessions_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
