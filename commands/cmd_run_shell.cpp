#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_run_shell_exec(cmd *, cmdq_item *);

const cmd_entry cmd_run_shell_entry = {
	.name = "run-shell",
	.alias = "run",

	.args = { "bt:", 1, 1 },
	.usage = "[-b] [-t target-pane] shell-command",

	.target = { 't', CMD_FIND_PANE, CMD_FIND_CANFAIL },

	.flags = 0,
	.exec = cmd_run_shell_exec,
};

static cmd_retval
cmd_run_shell_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
