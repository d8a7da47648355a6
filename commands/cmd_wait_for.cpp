#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_wait_for_exec(cmd *, cmdq_item *);

const cmd_entry cmd_wait_for_entry = {
	.name = "wait-for",
	.alias = "wait",

	.args = { "LSU", 1, 1 },
	.usage = "[-L|-S|-U] channel",

	.flags = 0,
	.exec = cmd_wait_for_exec,
};

static cmd_retval
cmd_wait_for_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
