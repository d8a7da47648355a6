/*
 * Links a window into another session or index, and for move-window also removes it from where it
 * was. Both commands share one exec function. The queue resolves the source, while the destination
 * is resolved by hand because its kind depends on the flags. Sizes are recalculated once the links
 * have changed.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/options.h"
#include "server/resize.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"

#include <string>

static cmd_retval cmd_move_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_link_window_entry = {
	.name = "link-window",
	.alias = "linkw",

	.args = { "adks:t:", 0, 0 },
	.usage = "[-dk] [-s src-window] [-t dst-window]",

	.source = { 's', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_move_window_exec,
};

const cmd_entry cmd_move_window_entry = {
	.name = "move-window",
	.alias = "movew",

	.args = { "adkrs:t:", 0, 0 },
	.usage = "[-dkr] [-s src-window] [-t dst-window]",

	.source = { 's', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_move_window_exec,
};

static cmd_retval
cmd_move_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *source = cmdq_get_source(item);
	const char *tflag = args_get(a, 't');
	cmd_find_state target;

	// Here -t names a session to renumber, not a window, and the source is not used. Just
	// move-window accepts -r, so link-window does not take this branch.
	if (args_has(a, 'r')) {
		if (cmd_find_target(&target, item, tflag, CMD_FIND_SESSION,
		    CMD_FIND_QUIET) != 0)
			return CMD_RETURN_ERROR;
		session_renumber_windows(target.s);
		recalculate_sizes();
		server_status_session(target.s);
		return CMD_RETURN_NORMAL;
	}
	// CMD_FIND_WINDOW_INDEX asks for an index, which need not hold a window yet; target.idx is
	// what gets used.
	if (cmd_find_target(&target, item, tflag, CMD_FIND_WINDOW,
	    CMD_FIND_WINDOW_INDEX) != 0)
		return CMD_RETURN_ERROR;
	session *src = source->s;
	session *dst = target.s;
	winlink *wl = source->wl;
	int idx = target.idx;

	if (args_has(a, 'a')) {
		if ((idx = winlink_shuffle_up(dst, dst->curw)) == -1) {
			cmdq_error(item, "couldn't get a window index");
			return CMD_RETURN_ERROR;
		}
	}

	std::string cause;
	if (server_link_window(src, wl, dst, idx, args_has(a, 'k'),
	    !args_has(a, 'd'), &cause) != 0) {
		cmdq_error(item, "can't link window: %s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	// Linking comes first, so the window has its new place before the old one goes, and a failed
	// link leaves the source as it was. Unlinking may take the source's last window, which is why
	// session_alive is asked before src is used again.
	if (self->entry == &cmd_move_window_entry)
		server_unlink_window(src, wl);

	// The destination already has the index asked for; only the source
	// may need closing up, unless -s named it.
	if (!args_has(a, 's') && session_alive(src) &&
	    options_get_number(src->options, "renumber-windows"))
		session_renumber_windows(src);
	recalculate_sizes();
	return CMD_RETURN_NORMAL;
}
