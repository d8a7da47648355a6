/*
 * Defines attach-session as a thin front that reads the flags and hands them to
 * cmd_attach_session, which does the work. The entry declares no target, so -t arrives there as
 * plain text and is resolved by that routine.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_attach.h"

static cmd_retval cmd_attach_session_exec(cmd *, cmdq_item *);

const cmd_entry cmd_attach_session_entry = {
	.name = "attach-session",
	.alias = "attach",

	.args = { "c:dErt:x", 0, 0 },
	.usage = "[-dErx] [-c working-directory] [-t target-session]",

	.flags = CMD_START_SERVER,
	.exec = cmd_attach_session_exec,
};

static cmd_retval
cmd_attach_session_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	return cmd_attach_session(item, args_get(a, 't'), args_has(a, 'd'),
	    args_has(a, 'x'), args_has(a, 'r'), args_get(a, 'c'),
	    args_has(a, 'E'));
}
