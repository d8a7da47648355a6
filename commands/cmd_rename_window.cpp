#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_rename_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_rename_window_entry = {
	.name = "rename-window",
	.alias = "renamew",

	.args = { "t:", 1, 1 },
	.usage = "[-t target-window] new-name",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_rename_window_exec,
};

static cmd_retval
cmd_rename_window_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
