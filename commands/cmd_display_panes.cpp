/*
 * Starts the pane display on a client, with a command template taken from the argument or
 * defaulting to select-pane. The client must have a session and no overlay, and the delay must be
 * valid, before anything is started.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/display_panes.h"
#include "server/server_client.h"
#include "server/session.h"


static cmd_retval cmd_display_panes_exec(cmd *, cmdq_item *);

const cmd_entry cmd_display_panes_entry = {
	.name = "display-panes",
	.alias = "displayp",

	.args = { "bd:t:", 0, 1 },
	.usage = "[-b] [-d duration] [-t target-client] [template]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_display_panes_exec,
};

static cmd_retval
cmd_display_panes_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *tc = cmd_find_client(item, args_get(a, 't'), false);
	if (tc == nullptr)
		return CMD_RETURN_ERROR;
	// One overlay at a time: a client showing one keeps it.
	if (tc->overlay_draw != nullptr || tc->session == nullptr)
		return CMD_RETURN_NORMAL;

	u_int delay;
	if (!display_panes_delay(item, a, tc, &delay))
		return CMD_RETURN_ERROR;

	const char *template_ = a->argv.empty() ? "select-pane -t '%%'" :
	    a->argv[0].c_str();
	// With -b no item is handed over and the command finishes at once; otherwise the item goes
	// along and the queue waits on it. The two choices must agree.
	bool wait = !args_has(a, 'b');
	display_panes_start(tc, wait ? item : nullptr, delay, template_);
	return wait ? CMD_RETURN_WAIT : CMD_RETURN_NORMAL;
}
