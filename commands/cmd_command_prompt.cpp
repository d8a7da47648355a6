#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_command_prompt_exec(cmd *, cmdq_item *);

const cmd_entry cmd_command_prompt_entry = {
	.name = "command-prompt",
	.alias = nullptr,

	.args = { "1kiI:Np:t:", 0, 1 },
	.usage = "[-1kiN] [-I inputs] [-p prompts] [-t target-client] [template]",

	.flags = 0,
	.exec = cmd_command_prompt_exec,
};

static cmd_retval
cmd_command_prompt_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
