// display-panes of the older build: shows the pane numbers in identify
// mode and runs the template for the pane whose number is typed.
#include "older/identify.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

#include <climits>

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
	if (wp == nullptr)
		return;

	std::string target = xstrformat("%%%u", wp->id);
	std::string line = cmd_template_replace(template_.c_str(),
	    target.c_str(), 1);
	cmd_parse_and_append(line.c_str(), c);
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
	if (args_has(a, 'd')) {
		std::string cause;
		delay = (u_int)args_strtonum(a, 'd', 0, UINT_MAX, &cause);
		if (!cause.empty()) {
			cmdq_error(item, "delay %s", cause.c_str());
			return CMD_RETURN_ERROR;
		}
	} else {
		delay = (u_int)options_get_number(c->session->options,
		    "display-panes-time");
	}

	c->identify_template = a->argv.empty() ? "select-pane -t '%%'" :
	    a->argv[0];
	c->identify_callback = cmd_display_panes_callback;
	server_client_set_identify(c, delay);
	return CMD_RETURN_NORMAL;
}
