#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_unbind_key_exec(cmd *, cmdq_item *);

const cmd_entry cmd_unbind_key_entry = {
	.name = "unbind-key",
	.alias = "unbind",

	.args = { "anT:", 0, 1 },
	.usage = "[-an] [-T key-table] key",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_unbind_key_exec,
};

static cmd_retval
cmd_unbind_key_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
