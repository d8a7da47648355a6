#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_paste_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_paste_buffer_entry = {
	.name = "paste-buffer",
	.alias = "pasteb",

	.args = { "db:prs:t:", 0, 0 },
	.usage = "[-dpr] [-s separator] [-b buffer-name] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_paste_buffer_exec,
};

static cmd_retval
cmd_paste_buffer_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
