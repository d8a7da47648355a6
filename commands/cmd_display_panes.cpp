#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_display_panes_exec(cmd *, cmdq_item *);

const cmd_entry cmd_display_panes_entry = {
	.name = "display-panes",
	.alias = "displayp",

	.args = { "bd:t:", 0, 1 },
	.usage = "[-b] [-d duration] [-t target-client] [template]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_display_panes_exec,
};

static cmd_retval
cmd_display_panes_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
