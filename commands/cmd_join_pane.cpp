#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_join_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_join_pane_entry = {
	.name = "join-pane",
	.alias = "joinp",

	.args = { "bdfhvp:l:s:t:", 0, 0 },
	.usage = "[-bdfhv] [-l size] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_join_pane_exec,
};

const cmd_entry cmd_move_pane_entry = {
	.name = "move-pane",
	.alias = "movep",

	.args = { "bdhvp:l:s:t:", 0, 0 },
	.usage = "[-bdhv] [-p percentage|-l size] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_join_pane_exec,
};

static cmd_retval
cmd_join_pane_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
