#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_capture_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_capture_pane_entry = {
	.name = "capture-pane",
	.alias = "capturep",

	.args = { "ab:CeE:JNpPqS:t:", 0, 0 },
	.usage = "[-aCeJNpPq] [-b buffer-name] [-E end-line] [-S start-line] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_capture_pane_exec,
};

const cmd_entry cmd_clear_history_entry = {
	.name = "clear-history",
	.alias = "clearhist",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_capture_pane_exec,
};

static cmd_retval
cmd_capture_pane_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
