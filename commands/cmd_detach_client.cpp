#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_detach_client_exec(cmd *, cmdq_item *);

const cmd_entry cmd_detach_client_entry = {
	.name = "detach-client",
	.alias = "detach",

	.args = { "aE:s:t:P", 0, 0 },
	.usage = "[-aP] [-E shell-command] [-s target-session] [-t target-client]",

	.source = { 's', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_READ_ONLY_OK,
	.exec = cmd_detach_client_exec,
};

const cmd_entry cmd_suspend_client_entry = {
	.name = "suspend-client",
	.alias = "suspendc",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-client]",

	.flags = 0,
	.exec = cmd_detach_client_exec,
};

static cmd_retval
cmd_detach_client_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
