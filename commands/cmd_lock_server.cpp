/*
 * Locks the server, one session or one client. The three commands share an exec function that
 * tells them apart by the address of their entry, so a new entry using it would fall into the
 * client case unless given a branch.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "server/resize.h"
#include "server/server_client.h"

static cmd_retval cmd_lock_server_exec(cmd *, cmdq_item *);

// There is no .target here: -t names a client, which the exec function looks up itself.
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
	const args *a = self->args.get();

	if (self->entry == &cmd_lock_server_entry)
		server_lock();
	else if (self->entry == &cmd_lock_session_entry)
		server_lock_session(cmdq_get_target(item)->s);
	else {
		client *tc = cmd_find_client(item, args_get(a, 't'), false);
		// A failed lookup leaves before the sizes are recalculated, as nothing was locked.
		if (tc == nullptr)
			return CMD_RETURN_ERROR;
		server_lock_client(tc);
	}
	recalculate_sizes();
	return CMD_RETURN_NORMAL;
}
