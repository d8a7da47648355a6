#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_choose_tree_exec(cmd *, cmdq_item *);

const cmd_entry cmd_choose_buffer_entry = {
	.name = "choose-buffer",
	.alias = nullptr,

	.args = { "F:f:NO:rt:Z", 0, 1 },
	.usage = "[-NrZ] [-F format] [-f filter] [-O sort-order] [-t target-pane] [template]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_choose_tree_exec,
};

const cmd_entry cmd_choose_client_entry = {
	.name = "choose-client",
	.alias = nullptr,

	.args = { "F:f:NO:rt:Z", 0, 1 },
	.usage = "[-NrZ] [-F format] [-f filter] [-O sort-order] [-t target-pane] [template]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_choose_tree_exec,
};

const cmd_entry cmd_choose_tree_entry = {
	.name = "choose-tree",
	.alias = nullptr,

	.args = { "F:Gf:NO:rst:wZ", 0, 1 },
	.usage = "[-GNrswZ] [-F format] [-f filter] [-O sort-order] [-t target-pane] [template]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_choose_tree_exec,
};

static cmd_retval
cmd_choose_tree_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
