#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_set_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_delete_buffer_entry = {
	.name = "delete-buffer",
	.alias = "deleteb",

	.args = { "b:", 0, 0 },
	.usage = "[-b buffer-name]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_buffer_exec,
};

const cmd_entry cmd_set_buffer_entry = {
	.name = "set-buffer",
	.alias = "setb",

	.args = { "ab:n:", 0, 1 },
	.usage = "[-a] [-b buffer-name] [-n new-buffer-name] data",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_buffer_exec,
};

static cmd_retval
cmd_set_buffer_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
