#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_switch_client_exec(cmd *, cmdq_item *);

const cmd_entry cmd_switch_client_entry = {
	.name = "switch-client",
	.alias = "switchc",

	.args = { "lc:Enpt:rT:Z", 0, 0 },
	.usage = "[-ElnprZ] [-c target-client] [-t target-session] [-T key-table]",

	.flags = CMD_READ_ONLY_OK,
	.exec = cmd_switch_client_exec,
};

static cmd_retval
cmd_switch_client_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
