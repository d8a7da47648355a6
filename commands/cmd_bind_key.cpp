#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_bind_key_exec(cmd *, cmdq_item *);

const cmd_entry cmd_bind_key_entry = {
	.name = "bind-key",
	.alias = "bind",

	.args = { "nrN:T:", 2, -1 },
	.usage = "[-nr] [-T key-table] [-N note] key command [arguments]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_bind_key_exec,
};

static cmd_retval
cmd_bind_key_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
