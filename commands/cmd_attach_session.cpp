#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_attach_session_exec(cmd *, cmdq_item *);

const cmd_entry cmd_attach_session_entry = {
	.name = "attach-session",
	.alias = "attach",

	.args = { "c:dErt:x", 0, 0 },
	.usage = "[-dErx] [-c working-directory] [-t target-session]",

	.flags = CMD_START_SERVER,
	.exec = cmd_attach_session_exec,
};

static cmd_retval
cmd_attach_session_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
