#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_list_keys_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_commands_entry = {
	.name = "list-commands",
	.alias = "lscm",

	.args = { "F:", 0, 1 },
	.usage = "[-F format] [command]",

	.flags = CMD_START_SERVER | CMD_AFTER_HOOK,
	.exec = cmd_list_keys_exec,
};

const cmd_entry cmd_list_keys_entry = {
	.name = "list-keys",
	.alias = "lsk",

	.args = { "1aNP:T:", 0, 1 },
	.usage = "[-1aN] [-P prefix-string] [-T key-table] [key]",

	.flags = CMD_START_SERVER | CMD_AFTER_HOOK,
	.exec = cmd_list_keys_exec,
};

static cmd_retval
cmd_list_keys_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
