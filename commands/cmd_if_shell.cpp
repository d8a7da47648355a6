#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_if_shell_exec(cmd *, cmdq_item *);

const cmd_entry cmd_if_shell_entry = {
	.name = "if-shell",
	.alias = "if",

	.args = { "bFt:", 2, 3 },
	.usage = "[-bF] [-t target-pane] shell-command command [command]",

	.target = { 't', CMD_FIND_PANE, CMD_FIND_CANFAIL },

	.flags = 0,
	.exec = cmd_if_shell_exec,
};

static cmd_retval
cmd_if_shell_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
