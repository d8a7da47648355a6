#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_show_messages_exec(cmd *, cmdq_item *);

const cmd_entry cmd_show_messages_entry = {
	.name = "show-messages",
	.alias = "showmsgs",

	.args = { "JTt:", 0, 0 },
	.usage = "[-JT] [-t target-client]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_messages_exec,
};

static cmd_retval
cmd_show_messages_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
