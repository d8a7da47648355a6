#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_respawn_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_respawn_pane_entry = {
	.name = "respawn-pane",
	.alias = "respawnp",

	.args = { "c:e:kt:", 0, -1 },
	.usage = "[-k] [-c start-directory] [-e environment] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_respawn_pane_exec,
};

static cmd_retval
cmd_respawn_pane_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
