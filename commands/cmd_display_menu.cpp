#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_display_menu_exec(cmd *, cmdq_item *);

const cmd_entry cmd_display_menu_entry = {
	.name = "display-menu",
	.alias = "menu",

	.args = { "c:t:T:x:y:", 1, -1 },
	.usage = "[-c target-client] [-t target-pane] [-T title] [-x position] [-y position] name key command ...",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_display_menu_exec,
};

static cmd_retval
cmd_display_menu_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
