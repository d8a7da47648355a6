/*
 * Detaches clients, or suspends one, through two entries that share a function. A client is
 * resolved first in every case, and failing to find it ends the command. The flags then choose the
 * scope: -s the clients of a session, -a the attached clients other than the one found, and
 * neither just that one.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "server/msg.h"
#include "server/server_client.h"
#include "server/session.h"

static cmd_retval cmd_detach_client_exec(cmd *, cmdq_item *);

const cmd_entry cmd_detach_client_entry = {
	.name = "detach-client",
	.alias = "detach",

	.args = { "aE:s:t:P", 0, 0 },
	.usage = "[-aP] [-E shell-command] [-s target-session] [-t target-client]",

	.source = { 's', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_READ_ONLY_OK,
	.exec = cmd_detach_client_exec,
};

const cmd_entry cmd_suspend_client_entry = {
	.name = "suspend-client",
	.alias = "suspendc",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-client]",

	.flags = 0,
	.exec = cmd_detach_client_exec,
};

// Detaches one client, or with a shell command asks it to run that
// instead.
static void
cmd_detach_client_one(client *c, const char *command, uint32_t msgtype)
{
	// A shell command takes precedence, and msgtype is then unused, so -P has no effect together
	// with -E.
	if (command != nullptr)
		server_client_exec(c, command);
	else
		server_client_detach(c, msgtype);
}

static cmd_retval
cmd_detach_client_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *tc = cmd_find_client(item, args_get(a, 't'), false);
	if (tc == nullptr)
		return CMD_RETURN_ERROR;
	if (self->entry == &cmd_suspend_client_entry) {
		server_client_suspend(tc);
		return CMD_RETURN_NORMAL;
	}

	uint32_t msgtype = args_has(a, 'P') ? MSG_DETACH_SIGHUP : MSG_DETACH;
	const char *command = args_get(a, 'E');

	if (args_has(a, 's')) {
		session *s = cmdq_get_source(item)->s;
		// The entry's CMD_FIND_CANFAIL lets an unresolved -s get this far with a null session.
		if (s == nullptr)
			return CMD_RETURN_NORMAL;
		for (client *loop : clients) {
			if (loop->session == s)
				cmd_detach_client_one(loop, command, msgtype);
		}
		// The client that ran the command may be among those detached, hence STOP; with -a the
		// client found stays and the result is NORMAL.
		return CMD_RETURN_STOP;
	}
	if (args_has(a, 'a')) {
		for (client *loop : clients) {
			// Clients without a session are not attached to anything and are passed over.
			if (loop->session != nullptr && loop != tc)
				cmd_detach_client_one(loop, command, msgtype);
		}
		return CMD_RETURN_NORMAL;
	}
	cmd_detach_client_one(tc, command, msgtype);
	return CMD_RETURN_STOP;
}
