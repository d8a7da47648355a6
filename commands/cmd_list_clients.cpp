#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_list_clients_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_clients_entry = {
	.name = "list-clients",
	.alias = "lsc",

	.args = { "F:t:", 0, 0 },
	.usage = "[-F format] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_READ_ONLY_OK | CMD_AFTER_HOOK,
	.exec = cmd_list_clients_exec,
};

static cmd_retval
cmd_list_clients_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
