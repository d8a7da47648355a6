#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_list_panes_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_panes_entry = {
	.name = "list-panes",
	.alias = "lsp",

	.args = { "asF:t:", 0, 0 },
	.usage = "[-as] [-F format] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_list_panes_exec,
};

static cmd_retval
cmd_list_panes_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
