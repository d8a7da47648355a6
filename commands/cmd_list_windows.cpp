#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_list_windows_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_windows_entry = {
	.name = "list-windows",
	.alias = "lsw",

	.args = { "F:at:", 0, 0 },
	.usage = "[-a] [-F format] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_list_windows_exec,
};

static cmd_retval
cmd_list_windows_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
