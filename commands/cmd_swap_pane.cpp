#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_swap_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_swap_pane_entry = {
	.name = "swap-pane",
	.alias = "swapp",

	.args = { "dDs:t:UZ", 0, 0 },
	.usage = "[-dDUZ] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_swap_pane_exec,
};

static cmd_retval
cmd_swap_pane_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
