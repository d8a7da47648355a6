#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_new_session_exec(cmd *, cmdq_item *);

const cmd_entry cmd_has_session_entry = {
	.name = "has-session",
	.alias = "has",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = 0,
	.exec = cmd_new_session_exec,
};

const cmd_entry cmd_new_session_entry = {
	.name = "new-session",
	.alias = "new",

	.args = { "Ac:dDEF:n:Ps:t:x:Xy:", 0, -1 },
	.usage = "[-AdDEPX] [-c start-directory] [-F format] [-n window-name] [-s session-name] [-t target-session] [-x width] [-y height] [command]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_START_SERVER,
	.exec = cmd_new_session_exec,
};

static cmd_retval
cmd_new_session_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
