#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_display_message_exec(cmd *, cmdq_item *);

const cmd_entry cmd_display_message_entry = {
	.name = "display-message",
	.alias = "display",

	.args = { "ac:Ipt:F:v", 0, 1 },
	.usage = "[-aIpv] [-c target-client] [-F format] [-t target-pane] [message]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_display_message_exec,
};

static cmd_retval
cmd_display_message_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
