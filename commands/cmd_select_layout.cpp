#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_select_layout_exec(cmd *, cmdq_item *);

const cmd_entry cmd_next_layout_entry = {
	.name = "next-layout",
	.alias = "nextl",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_select_layout_exec,
};

const cmd_entry cmd_previous_layout_entry = {
	.name = "previous-layout",
	.alias = "prevl",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_select_layout_exec,
};

const cmd_entry cmd_select_layout_entry = {
	.name = "select-layout",
	.alias = "selectl",

	.args = { "Enopt:", 0, 1 },
	.usage = "[-Enop] [-t target-pane] [layout-name]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_select_layout_exec,
};

static cmd_retval
cmd_select_layout_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
