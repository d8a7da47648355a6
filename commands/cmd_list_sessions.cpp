/*
 * Prints one line for each session, numbered from 0 in the order of the sessions container.
 * Without -F the format comes from build_text, not from a constant kept beside the command as in
 * the other listings.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"
#include "commands/cmd_list.h"
#include "server/build_texts.h"
#include "server/session.h"

static cmd_retval cmd_list_sessions_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_sessions_entry = {
	.name = "list-sessions",
	.alias = "ls",

	.args = { "F:", 0, 0 },
	.usage = "[-F format]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_list_sessions_exec,
};

static cmd_retval
cmd_list_sessions_exec(cmd *self, cmdq_item *item)
{
	const char *template_ = args_get(self->args.get(), 'F');
	if (template_ == nullptr)
		template_ = build_text.list_sessions_template;

	unsigned n = 0;
	for (const auto &[name, s] : sessions)
		cmd_list_print_line(item, template_, n++, nullptr, s, nullptr,
		    nullptr);
	return CMD_RETURN_NORMAL;
}
