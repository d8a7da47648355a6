#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include <csignal>
#include <unistd.h>

static cmd_retval cmd_kill_server_exec(cmd *, cmdq_item *);

const cmd_entry cmd_kill_server_entry = {
	.name = "kill-server",
	.alias = nullptr,

	.args = { "", 0, 0 },
	.usage = "",

	.flags = 0,
	.exec = cmd_kill_server_exec,
};

const cmd_entry cmd_start_server_entry = {
	.name = "start-server",
	.alias = "start",

	.args = { "", 0, 0 },
	.usage = "",

	.flags = CMD_START_SERVER,
	.exec = cmd_kill_server_exec,
};

static cmd_retval
cmd_kill_server_exec(cmd *self, cmdq_item *)
{
	// The server's own SIGTERM handling shuts it down between events. For
	// start-server the client has already started the server.
	if (self->entry == &cmd_kill_server_entry)
		kill(getpid(), SIGTERM);
	return CMD_RETURN_NORMAL;
}
