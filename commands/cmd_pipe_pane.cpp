#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_pipe_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_pipe_pane_entry = {
	.name = "pipe-pane",
	.alias = "pipep",

	.args = { "IOot:", 0, 1 },
	.usage = "[-IOo] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_pipe_pane_exec,
};

static cmd_retval
cmd_pipe_pane_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
