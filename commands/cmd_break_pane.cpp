#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_break_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_break_pane_entry = {
	.name = "break-pane",
	.alias = "breakp",

	.args = { "dPF:n:s:t:", 0, 0 },
	.usage = "[-dP] [-F format] [-n window-name] [-s src-pane] [-t dst-window]",

	.source = { 's', CMD_FIND_PANE, 0 },
	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX },

	.flags = 0,
	.exec = cmd_break_pane_exec,
};

static cmd_retval
cmd_break_pane_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
