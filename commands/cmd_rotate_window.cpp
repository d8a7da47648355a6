#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_rotate_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_rotate_window_entry = {
	.name = "rotate-window",
	.alias = "rotatew",

	.args = { "Dt:UZ", 0, 0 },
	.usage = "[-DUZ] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_rotate_window_exec,
};

static cmd_retval
cmd_rotate_window_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
