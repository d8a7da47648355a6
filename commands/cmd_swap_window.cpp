#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_swap_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_swap_window_entry = {
	.name = "swap-window",
	.alias = "swapw",

	.args = { "ds:t:", 0, 0 },
	.usage = "[-d] [-s src-window] [-t dst-window]",

	.source = { 's', CMD_FIND_WINDOW, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_swap_window_exec,
};

static cmd_retval
cmd_swap_window_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
