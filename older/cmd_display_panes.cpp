// display-panes of the older build: shows the pane numbers in identify
// mode and runs the template for the pane whose number is typed.
#include "older/identify.h"

#include "commands/cmd.h"
#include "server/display_panes.h"
#include "server/server_client.h"

static cmd_retval cmd_display_panes_older_exec(cmd *, cmdq_item *);

const cmd_entry cmd_display_panes_entry_older = {
	.name = "display-panes",
	.alias = "displayp",

	.args = { "d:t:", 0, 1 },
	.usage = "[-d duration] [-t target-client]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_display_panes_older_exec,
};

static void
cmd_display_panes_callback(client *c, window_pane *wp)
{
	std::string template_ = std::move(c->identify_template);
	c->identify_template.clear();
	c->identify_callback = nullptr;
	if (wp != nullptr)
		display_panes_run(c, template_, wp);
}

static cmd_retval
cmd_display_panes_older_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *c = cmd_find_client(item, args_get(a, 't'), false);
	if (c == nullptr)
		return CMD_RETURN_ERROR;
	// Already showing them, or nothing to show.
	if ((c->flags & CLIENT_IDENTIFY) || c->session == nullptr)
		return CMD_RETURN_NORMAL;

	u_int delay;
	if (!display_panes_delay(item, a, c, &delay))
		return CMD_RETURN_ERROR;

	c->identify_template = a->argv.empty() ? "select-pane -t '%%'" :
	    a->argv[0];
	c->identify_callback = cmd_display_panes_callback;
	server_client_set_identify(c, delay);
	return CMD_RETURN_NORMAL;
}
