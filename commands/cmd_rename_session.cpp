/*
 * Expands the argument as a format against the target session and gives the session the resulting
 * name. Each check comes before the first change, so a refused name leaves the session as it was.
 * The status update and the notification follow the change and so find the new name in place.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/notify.h"
#include "server/server_fn.h"
#include "server/session.h"

#include <string>

static cmd_retval cmd_rename_session_exec(cmd *, cmdq_item *);

const cmd_entry cmd_rename_session_entry = {
	.name = "rename-session",
	.alias = "rename",

	.args = { "t:", 1, 1 },
	.usage = "[-t target-session] new-name",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_rename_session_exec,
};

static cmd_retval
cmd_rename_session_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	session *s = cmdq_get_target(item)->s;

	std::string newname = format_single(item, a->argv[0].c_str(),
	    cmdq_get_client(item), s, nullptr, nullptr);
	// Must come before the duplicate check, which would find this same session under its own name
	// and report an error.
	if (newname == s->name)
		return CMD_RETURN_NORMAL;
	if (!session_check_name(newname)) {
		cmdq_error(item, "bad session name: %s", newname.c_str());
		return CMD_RETURN_ERROR;
	}
	if (session_find(newname) != nullptr) {
		cmdq_error(item, "duplicate session: %s", newname.c_str());
		return CMD_RETURN_ERROR;
	}

	session_set_name(s, newname);
	server_status_session(s);
	notify_session("session-renamed", s);
	return CMD_RETURN_NORMAL;
}
