/*
 * Lists the windows of the target session, or of all sessions with -a, through one helper that
 * walks a session's winlinks. The scope also picks the default format, and -F overrides it in both
 * cases.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"
#include "commands/cmd_find.h"
#include "commands/cmd_list.h"
#include "commands/cmd_queue.h"
#include "server/session.h"

static constexpr char list_windows_template[] =
	"#{window_index}: #{window_name}#{window_flags} "
	"(#{window_panes} panes) "
	"[#{window_width}x#{window_height}] "
	"[layout #{window_layout}] #{window_id}"
	"#{?window_active, (active),}";
// Window indexes repeat between sessions, so under -a the session name leads: main:1 and work:1
// stay distinct.
static constexpr char list_windows_with_session_template[] =
	"#{session_name}:"
	"#{window_index}: #{window_name}#{window_flags} "
	"(#{window_panes} panes) "
	"[#{window_width}x#{window_height}] ";

static cmd_retval cmd_list_windows_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_windows_entry = {
	.name = "list-windows",
	.alias = "lsw",

	.args = { "F:at:", 0, 0 },
	.usage = "[-a] [-F format] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_list_windows_exec,
};

static void
cmd_list_windows_session(cmdq_item *item, session *s, const char *template_)
{
	unsigned n = 0;
	for (const auto &[idx, wl] : s->windows)
		cmd_list_print_line(item, template_, n++, nullptr, s, wl,
		    nullptr);
}

static cmd_retval
cmd_list_windows_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	const char *template_ = args_get(a, 'F');

	if (args_has(a, 'a')) {
		if (template_ == nullptr)
			template_ = list_windows_with_session_template;
		for (const auto &[name, s] : sessions)
			cmd_list_windows_session(item, s, template_);
	} else {
		if (template_ == nullptr)
			template_ = list_windows_template;
		cmd_list_windows_session(item, cmdq_get_target(item)->s,
		    template_);
	}
	return CMD_RETURN_NORMAL;
}
