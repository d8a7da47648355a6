#include "commands/cmd.h"
#include "commands/cmd_table.h"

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
	return cmd_exec_unavailable(self, item);
}
