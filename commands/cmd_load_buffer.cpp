#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_load_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_load_buffer_entry = {
	.name = "load-buffer",
	.alias = "loadb",

	.args = { "b:", 1, 1 },
	.usage = "[-b buffer-name] path",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_load_buffer_exec,
};

static cmd_retval
cmd_load_buffer_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
