#include "commands/cmd.h"
#include "commands/cmd_table.h"

static cmd_retval cmd_source_file_exec(cmd *, cmdq_item *);

const cmd_entry cmd_source_file_entry = {
	.name = "source-file",
	.alias = "source",

	.args = { "nqv", 1, -1 },
	.usage = "[-nqv] path ...",

	.flags = 0,
	.exec = cmd_source_file_exec,
};

static cmd_retval
cmd_source_file_exec(cmd *self, cmdq_item *item)
{
	return cmd_exec_unavailable(self, item);
}
