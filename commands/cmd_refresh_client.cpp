#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_refresh_client_exec(cmd *, cmdq_item *);

const cmd_entry cmd_refresh_client_entry = {
	.name = "refresh-client",
	.alias = "refresh",

	.args = { "cC:DF:lLRSt:U", 0, 1 },
	.usage = "[-cDlLRSU] [-C XxY] [-F flags] [-t target-client] [adjustment]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_refresh_client_exec,
};

static cmd_retval
cmd_refresh_client_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
