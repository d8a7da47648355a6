#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_copy_mode_exec(cmd *, cmdq_item *);

const cmd_entry cmd_copy_mode_entry = {
	.name = "copy-mode",
	.alias = nullptr,

	.args = { "eHMt:uq", 0, 0 },
	.usage = "[-eHMuq] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_copy_mode_exec,
};

static cmd_retval
cmd_copy_mode_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
