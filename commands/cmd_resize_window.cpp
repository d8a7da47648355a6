#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_resize_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_resize_window_entry = {
	.name = "resize-window",
	.alias = "resizew",

	.args = { "aADLRt:Ux:y:", 0, 1 },
	.usage = "[-aADLRU] [-x width] [-y height] [-t target-window] [adjustment]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_resize_window_exec,
};

static cmd_retval
cmd_resize_window_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
