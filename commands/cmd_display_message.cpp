/*
 * Expands a format and delivers the result to the command's output or to a client's status line.
 * Two clients are involved: one supplies the format variables, the other receives the message, and
 * they can differ when the receiving client shows another session. With -I nothing is expanded and
 * the command feeds input to the target pane instead.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_queue.h"
#include "terminal/status.h"
#include "commands/format.h"
#include "server/server_client.h"
#include "server/window_pane.h"

#include <string>

static cmd_retval cmd_display_message_exec(cmd *, cmdq_item *);

const cmd_entry cmd_display_message_entry = {
	.name = "display-message",
	.alias = "display",

	.args = { "ac:Ipt:F:v", 0, 1 },
	.usage = "[-aIpv] [-c target-client] [-F format] [-t target-pane] [message]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_display_message_exec,
};

static const char *const cmd_display_message_template =
    "[#{session_name}] #{window_index}:#{window_name}, current pane "
    "#{pane_index} - (%H:%M %d-%b-%y)";

static void
cmd_display_message_each(const char *key, const char *value, void *arg)
{
	cmdq_print(static_cast<cmdq_item *>(arg), "%s=%s", key, value);
}

static cmd_retval
cmd_display_message_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);

	// Checked before the other flags, which have no effect together with -I. On success the item
	// waits for the input.
	if (args_has(a, 'I')) {
		std::string cause;
		if (window_pane_start_input(target->wp, item, &cause) != 0) {
			cmdq_error(item, "%s", cause.c_str());
			return CMD_RETURN_ERROR;
		}
		return CMD_RETURN_WAIT;
	}

	if (args_has(a, 'F') && !a->argv.empty()) {
		cmdq_error(item, "only one of -F or argument must be given");
		return CMD_RETURN_ERROR;
	}
	// The argument wins, then -F, then the default template; the check above rules out having
	// both.
	const char *fmt = !a->argv.empty() ? a->argv[0].c_str() :
	    args_get(a, 'F');
	if (fmt == nullptr)
		fmt = cmd_display_message_template;

	// The variables are of the client asked for when it shows the target
	// session, else of the session's best client.
	client *tc = cmd_find_client(item, args_get(a, 'c'), true);
	client *c = tc;
	if (target->s != nullptr && (c == nullptr || c->session != target->s))
		c = cmd_find_best_client(target->s);

	format_tree *ft = format_create(cmdq_get_client(item), item,
	    FORMAT_TAG_NONE, args_has(a, 'v') ? FORMAT_VERBOSE : 0);
	format_defaults(ft, c, target->s, target->wl, target->wp);

	// -a lists the variables as key=value lines and ignores the message text.
	if (args_has(a, 'a')) {
		format_each(ft, cmd_display_message_each, item);
		format_free(ft);
		return CMD_RETURN_NORMAL;
	}

	// The expanded text is passed on through "%s", because a percent sign in it must not be read
	// as a conversion. Without -p and without a client the text is dropped.
	std::string msg = format_expand_time(ft, fmt);
	if (args_has(a, 'p'))
		cmdq_print(item, "%s", msg.c_str());
	else if (tc != nullptr)
		status_message_set(tc, "%s", msg.c_str());
	format_free(ft);
	return CMD_RETURN_NORMAL;
}
