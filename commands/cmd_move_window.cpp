#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_move_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_link_window_entry = {
	.name = "link-window",
	.alias = "linkw",

	.args = { "adks:t:", 0, 0 },
	.usage = "[-dk] [-s src-window] [-t dst-window]",

	.source = { 's', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_move_window_exec,
};

const cmd_entry cmd_move_window_entry = {
	.name = "move-window",
	.alias = "movew",

	.args = { "adkrs:t:", 0, 0 },
	.usage = "[-dkr] [-s src-window] [-t dst-window]",

	.source = { 's', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_move_window_exec,
};

static cmd_retval
cmd_move_window_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
