/*
 * Moves a session to another of its windows: the next, previous or last one, or one named by the
 * target. Four command entries share one exec function, which tells them apart by the address of
 * the entry and by the flags given. Relative moves go through a helper, while a named window is
 * selected directly. Both paths end by queuing the after-select-window hook and recalculating
 * sizes; a move that ends in an error returns before either.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/resize.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"

static cmd_retval cmd_select_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_last_window_entry = {
	.name = "last-window",
	.alias = "last",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = 0,
	.exec = cmd_select_window_exec,
};

const cmd_entry cmd_next_window_entry = {
	.name = "next-window",
	.alias = "next",

	.args = { "at:", 0, 0 },
	.usage = "[-a] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = 0,
	.exec = cmd_select_window_exec,
};

const cmd_entry cmd_previous_window_entry = {
	.name = "previous-window",
	.alias = "prev",

	.args = { "at:", 0, 0 },
	.usage = "[-a] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = 0,
	.exec = cmd_select_window_exec,
};

const cmd_entry cmd_select_window_entry = {
	.name = "select-window",
	.alias = "selectw",

	.args = { "lnpTt:", 0, 0 },
	.usage = "[-lnpT] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_select_window_exec,
};

// Next, previous or last window: the session operation, then what any
// change of window is followed by.
static cmd_retval
cmd_select_window_move(cmdq_item *item, session *s, bool next,
    bool previous, int alert)
{
	cmd_find_state *current = cmdq_get_current(item);

	if (next) {
		if (session_next(s, alert) != 0) {
			cmdq_error(item, "no next window");
			return CMD_RETURN_ERROR;
		}
	} else if (previous) {
		if (session_previous(s, alert) != 0) {
			cmdq_error(item, "no previous window");
			return CMD_RETURN_ERROR;
		}
	} else if (session_last(s) != 0) {
		cmdq_error(item, "no last window");
		return CMD_RETURN_ERROR;
	}
	// The hook below is handed current, so current has to be refreshed from the session after the
	// move and before the hook is inserted.
	cmd_find_from_session(current, s, 0);
	server_redraw_session(s);
	cmdq_insert_hook(s, item, current, "after-select-window");
	recalculate_sizes();
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_select_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *current = cmdq_get_current(item);
	cmd_find_state *target = cmdq_get_target(item);
	winlink *wl = target->wl;
	session *s = target->s;

	// Next wins over previous, previous over last.
	bool next = self->entry == &cmd_next_window_entry || args_has(a, 'n');
	bool previous = self->entry == &cmd_previous_window_entry ||
	    args_has(a, 'p');
	bool last = self->entry == &cmd_last_window_entry || args_has(a, 'l');
	// Only next and previous are passed on. The helper treats both being false as a request for
	// the last window, so it must not be called unless one of the three is set.
	if (next || previous || last) {
		return cmd_select_window_move(item, s, next, previous,
		    args_has(a, 'a') ? 1 : 0);
	}

	// -T toggles only if the target is already the current window; for another window this is a
	// plain select.
	if (args_has(a, 'T') && wl == s->curw) {
		// Selecting the current window again toggles to the last one.
		if (session_last(s) != 0) {
			cmdq_error(item, "no last window");
			return CMD_RETURN_ERROR;
		}
		if (current->s == s)
			cmd_find_from_session(current, s, 0);
		server_redraw_session(s);
	} else if (session_select(s, wl->idx) == 0) {
		cmd_find_from_session(current, s, 0);
		server_redraw_session(s);
	}
	// Also reached when session_select returns nonzero: the hook and the size calculation still
	// run, though current was left alone and nothing was redrawn.
	cmdq_insert_hook(s, item, current, "after-select-window");
	recalculate_sizes();
	return CMD_RETURN_NORMAL;
}
