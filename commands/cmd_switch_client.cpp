/*
 * Moves a client to another session, or with -T sets its key table and leaves the session alone.
 * The session comes from -n, -p or -l relative to the client, otherwise from -t, where a window
 * and pane can be selected on the way. Both ways then meet in a common tail that updates the
 * environment, remembers the old session, stores the new one and refreshes what depends on it.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_attach.h"
#include "commands/cmd_queue.h"
#include "commands/key_bindings.h"
#include "server/alerts.h"
#include "server/environ.h"
#include "server/resize.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"


static cmd_retval cmd_switch_client_exec(cmd *, cmdq_item *);

const cmd_entry cmd_switch_client_entry = {
	.name = "switch-client",
	.alias = "switchc",

	.args = { "lc:Enpt:rT:Z", 0, 0 },
	.usage = "[-ElnprZ] [-c target-client] [-t target-session] [-T key-table]",

	.flags = CMD_READ_ONLY_OK,
	.exec = cmd_switch_client_exec,
};

// The session -n, -p or -l asks for, relative to the client's own; null
// with the error reported.
static session *
cmd_switch_client_step(cmdq_item *item, const args *a, client *tc)
{
	session *s = nullptr;
	if (args_has(a, 'n')) {
		if (tc->session != nullptr)
			s = session_next_session(tc->session);
		if (s == nullptr)
			cmdq_error(item, "can't find next session");
	} else if (args_has(a, 'p')) {
		if (tc->session != nullptr)
			s = session_previous_session(tc->session);
		if (s == nullptr)
			cmdq_error(item, "can't find previous session");
	} else {
		// The remembered session may be gone by now, so it is used only while alive.
		if (tc->last_session != nullptr &&
		    session_alive(tc->last_session))
			s = tc->last_session;
		if (s == nullptr)
			cmdq_error(item, "can't find last session");
	}
	return s;
}

// Makes wp the active pane of its window; a zoomed window stays zoomed
// only when keep_zoom.
static void
cmd_switch_client_select_pane(winlink *wl, window_pane *wp, bool keep_zoom)
{
	window *w = wl->window;
	// Zoom is pushed before the change and popped after it, and window_redraw_active_switch runs
	// while the old pane is still the active one.
	if (window_push_zoom(w, keep_zoom))
		server_redraw_window(w);
	window_redraw_active_switch(w, wp);
	window_set_active_pane(w, wp, 1);
	if (window_pop_zoom(w))
		server_redraw_window(w);
}

static cmd_retval
cmd_switch_client_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *tc = cmd_find_client(item, args_get(a, 'c'), false);
	if (tc == nullptr)
		return CMD_RETURN_ERROR;

	cmd_find_state target;
	// Resolved in every mode, so a bad -t fails even together with -T or -n.
	if (cmd_attach_find_target(item, args_get(a, 't'), ":.%", &target) != 0)
		return CMD_RETURN_ERROR;

	if (args_has(a, 'r')) {
		// A read-only client may not make itself, or anyone, writable.
		client *c = cmdq_get_client(item);
		if (c != nullptr && (c->flags & CLIENT_READONLY)) {
			cmdq_error(item, "client is read-only");
			return CMD_RETURN_ERROR;
		}
		// A toggle on the target client, which need not be the one running the command. It happens
		// before -T returns, so the two can be combined.
		tc->flags ^= CLIENT_READONLY;
	}

	const char *tablename = args_get(a, 'T');
	if (tablename != nullptr) {
		if (key_bindings_get_table(tablename, false) == nullptr) {
			cmdq_error(item, "table %s doesn't exist", tablename);
			return CMD_RETURN_ERROR;
		}
		server_client_set_key_table(tc, tablename);
		return CMD_RETURN_NORMAL;
	}

	session *s;
	if (args_has(a, 'n') || args_has(a, 'p') || args_has(a, 'l')) {
		if ((s = cmd_switch_client_step(item, a, tc)) == nullptr)
			return CMD_RETURN_ERROR;
	} else {
		// Without a client of its own the command ends here and tc keeps its session.
		if (cmdq_get_client(item) == nullptr)
			return CMD_RETURN_NORMAL;
		s = target.s;
		winlink *wl = target.wl;
		window_pane *wp = target.wp;
		if (wl != nullptr && wp != nullptr && wp != wl->window->active)
			cmd_switch_client_select_pane(wl, wp, args_has(a, 'Z'));
		if (wl != nullptr)
			session_set_current(s, wl);
		cmd_find_state *current = cmdq_get_current(item);
		if (current != nullptr)
			cmd_find_from_session(current, s, 0);
	}

	if (!args_has(a, 'E'))
		environ_update(s->options, tc->environ, s->environ);

	// Going to the session already shown keeps last_session: after A, B and B again, -l leads back
	// to A.
	if (tc->session != nullptr && tc->session != s)
		tc->last_session = tc->session;
	// server_check_unattached and recalculate_sizes are not told which client moved, so the new
	// session must be stored before they run.
	tc->session = s;
	cmd_attach_show_session(tc, s, cmd_attach_repeating(item));
	server_check_unattached();
	cmd_attach_seen_current(tc, s);
	recalculate_sizes();
	alerts_check_session(s);
	return CMD_RETURN_NORMAL;
}
