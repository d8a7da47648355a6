#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_send_keys_exec(cmd *, cmdq_item *);

const cmd_entry cmd_send_keys_entry = {
	.name = "send-keys",
	.alias = "send",

	.args = { "FHlMN:Rt:X", 0, -1 },
	.usage = "[-FHlMRX] [-N repeat-count] [-t target-pane] key ...",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_send_keys_exec,
};

const cmd_entry cmd_send_prefix_entry = {
	.name = "send-prefix",
	.alias = nullptr,

	.args = { "2t:", 0, 0 },
	.usage = "[-2] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_send_keys_exec,
};

static cmd_retval
cmd_send_keys_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
