#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_lock_server_exec(cmd *, cmdq_item *);

const cmd_entry cmd_lock_client_entry = {
	.name = "lock-client",
	.alias = "lockc",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-client]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_lock_server_exec,
};

const cmd_entry cmd_lock_server_entry = {
	.name = "lock-server",
	.alias = "lock",

	.args = { "", 0, 0 },
	.usage = "",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_lock_server_exec,
};

const cmd_entry cmd_lock_session_entry = {
	.name = "lock-session",
	.alias = "locks",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_lock_server_exec,
};

static cmd_retval
cmd_lock_server_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
