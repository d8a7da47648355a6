#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_split_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_split_window_entry = {
	.name = "split-window",
	.alias = "splitw",

	.args = { "bc:de:fF:hIl:p:Pt:v", 0, -1 },
	.usage = "[-bdefhIPv] [-c start-directory] [-e environment] [-F format] [-l size] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_split_window_exec,
};

static cmd_retval
cmd_split_window_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
