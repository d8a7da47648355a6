#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_resize_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_resize_pane_entry = {
	.name = "resize-pane",
	.alias = "resizep",

	.args = { "DLMRt:Ux:y:Z", 0, 1 },
	.usage = "[-DLMRUZ] [-x width] [-y height] [-t target-pane] [adjustment]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_resize_pane_exec,
};

static cmd_retval
cmd_resize_pane_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
