#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_new_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_new_window_entry = {
	.name = "new-window",
	.alias = "neww",

	.args = { "ac:de:F:kn:Pt:", 0, -1 },
	.usage = "[-adkP] [-c start-directory] [-e environment] [-F format] [-n window-name] [-t target-window] [command]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX },

	.flags = 0,
	.exec = cmd_new_window_exec,
};

static cmd_retval
cmd_new_window_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
