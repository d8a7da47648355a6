#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_kill_session_exec(cmd *, cmdq_item *);

const cmd_entry cmd_kill_session_entry = {
	.name = "kill-session",
	.alias = nullptr,

	.args = { "aCt:", 0, 0 },
	.usage = "[-aC] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = 0,
	.exec = cmd_kill_session_exec,
};

static cmd_retval
cmd_kill_session_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
