/*
 * Lists panes, one line each, for a window, a session (-s) or all sessions (-a). The helpers nest:
 * the session one walks its windows and calls the window one, which walks the panes and prints.
 * The wider the scope, the more the default line says to name a pane.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"
#include "commands/cmd_find.h"
#include "commands/cmd_list.h"
#include "commands/cmd_queue.h"
#include "server/session.h"
#include "server/window.h"

// The three default lines differ only in how the pane is named.
#define LIST_PANES_DETAILS \
	": [#{pane_width}x#{pane_height}] " \
	"[history #{history_size}/#{history_limit}, " \
	"#{history_bytes} bytes] #{pane_id}" \
	"#{?pane_active, (active),}#{?pane_dead, (dead),}"
static constexpr char list_panes_template[] =
	"#{pane_index}" LIST_PANES_DETAILS;
static constexpr char list_panes_session_template[] =
	"#{window_index}.#{pane_index}" LIST_PANES_DETAILS;
static constexpr char list_panes_all_template[] =
	"#{session_name}:#{window_index}.#{pane_index}" LIST_PANES_DETAILS;

static cmd_retval cmd_list_panes_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_panes_entry = {
	.name = "list-panes",
	.alias = "lsp",

	.args = { "asF:t:", 0, 0 },
	.usage = "[-as] [-F format] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_list_panes_exec,
};

static void
cmd_list_panes_window(cmdq_item *item, session *s, winlink *wl,
    const char *template_)
{
	// The number starts again at 0 for each window, so under -s or -a it does not identify a pane.
	unsigned n = 0;
	for (window_pane *wp : wl->window->panes)
		cmd_list_print_line(item, template_, n++, nullptr, s, wl, wp);
}

static void
cmd_list_panes_session(cmdq_item *item, session *s, const char *template_)
{
	for (const auto &[idx, wl] : s->windows)
		cmd_list_panes_window(item, s, wl, template_);
}

static cmd_retval
cmd_list_panes_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	cmd_find_state *fs = cmdq_get_target(item);

	const char *template_ = args_get(a, 'F');
	// -a is tested before -s here and again below. The two orders must agree, so that -as lists
	// all sessions and also names panes like main:1.0, not 1.0.
	if (template_ == nullptr) {
		if (args_has(a, 'a'))
			template_ = list_panes_all_template;
		else if (args_has(a, 's'))
			template_ = list_panes_session_template;
		else
			template_ = list_panes_template;
	}

	if (args_has(a, 'a')) {
		for (const auto &[name, s] : sessions)
			cmd_list_panes_session(item, s, template_);
	} else if (args_has(a, 's'))
		cmd_list_panes_session(item, fs->s, template_);
	else
		cmd_list_panes_window(item, fs->s, fs->wl, template_);
	return CMD_RETURN_NORMAL;
}
