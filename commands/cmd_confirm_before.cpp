#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_confirm_before_exec(cmd *, cmdq_item *);

const cmd_entry cmd_confirm_before_entry = {
	.name = "confirm-before",
	.alias = "confirm",

	.args = { "p:t:", 1, 1 },
	.usage = "[-p prompt] [-t target-client] command",

	.flags = 0,
	.exec = cmd_confirm_before_exec,
};

static cmd_retval
cmd_confirm_before_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
