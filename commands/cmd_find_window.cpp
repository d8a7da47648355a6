#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_find_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_find_window_entry = {
	.name = "find-window",
	.alias = "findw",

	.args = { "CNrt:TZ", 1, 1 },
	.usage = "[-CNrTZ] [-t target-pane] match-string",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_find_window_exec,
};

static cmd_retval
cmd_find_window_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
