#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_save_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_save_buffer_entry = {
	.name = "save-buffer",
	.alias = "saveb",

	.args = { "ab:", 1, 1 },
	.usage = "[-a] [-b buffer-name] path",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_save_buffer_exec,
};

const cmd_entry cmd_show_buffer_entry = {
	.name = "show-buffer",
	.alias = "showb",

	.args = { "b:", 0, 0 },
	.usage = "[-b buffer-name]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_save_buffer_exec,
};

static cmd_retval
cmd_save_buffer_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
