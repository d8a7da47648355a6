#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_kill_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_kill_pane_entry = {
	.name = "kill-pane",
	.alias = "killp",

	.args = { "at:", 0, 0 },
	.usage = "[-a] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_kill_pane_exec,
};

static cmd_retval
cmd_kill_pane_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
