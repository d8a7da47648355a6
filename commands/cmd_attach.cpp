/*
 * Puts a client on a session. The target text is resolved first, then the session's current window
 * and pane move to it, and after that the client switches over along one of two paths: a client
 * already on a session just changes, while one without has its terminal opened first. Both paths
 * go through one routine, which sets c->session before the display steps that depend on it. Sizes,
 * alerts and the socket are brought up to date last, when the client already counts as being on
 * the session.
 */
#include "commands/cmd_attach.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/alerts.h"
#include "server/environ.h"
#include "server/msg.h"
#include "server/notify.h"
#include "server/proc.h"
#include "server/resize.h"
#include "server/server.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/tty.h"

#include <sys/time.h>

#include <cstring>

int
cmd_attach_find_target(cmdq_item *item, const char *target,
    const char *pane_chars, cmd_find_state *fs)
{
	// strcspn stops at the first of pane_chars or at the end of the text. With ":." the target
	// "work:1" stops at index 4 on the colon and is looked up as a pane; "work" stops at its
	// terminator and is looked up as a session.
	if (target != nullptr && target[strcspn(target, pane_chars)] != '\0')
		return cmd_find_target(fs, item, target, CMD_FIND_PANE, 0);
	return cmd_find_target(fs, item, target, CMD_FIND_SESSION,
	    CMD_FIND_PREFER_UNATTACHED);
}

bool
cmd_attach_repeating(cmdq_item *item)
{
	cmdq_shared *shared = cmdq_get_shared(item);
	return shared != nullptr && (shared->flags & CMDQ_SHARED_REPEAT);
}

void
cmd_attach_show_session(client *c, session *s, bool keep_table)
{
	if (!keep_table)
		server_client_set_key_table(c, nullptr);
	tty_update_client_offset(c);
	status_timer_start(c);
	notify_client("client-session-changed", c);
	session_update_activity(s, nullptr);
	gettimeofday(&s->last_attached_time, nullptr);
	server_redraw_client(c);
}

void
cmd_attach_seen_current(client *c, session *s)
{
	// A session without a current window has no marks to clear and no window to become the latest
	// of.
	if (s->curw == nullptr)
		return;
	s->curw->flags &= ~WINLINK_ALERTFLAGS;
	server_client_update_latest(c);
}

// The client is on s now: the shared steps, then the marks of s's current
// window go and the client becomes that window's latest.
static void
cmd_attach_enter(cmdq_item *item, client *c, session *s, bool detach_others,
    bool detach_hangup, bool no_update, bool keep_table)
{
	if (detach_others || detach_hangup) {
		// detach_hangup detaches the others even when detach_others is false, and decides the
		// message when both are set.
		uint32_t msgtype = detach_hangup ? MSG_DETACH_SIGHUP :
		    MSG_DETACH;
		for (client *loop : clients) {
			if (loop->session == s && loop != c)
				server_client_detach(loop, msgtype);
		}
	}
	if (!no_update)
		environ_update(s->options, c->environ, s->environ);

	c->session = s;
	// The key table survives only when the caller allows it and the item comes from a repeated
	// binding, so a first attach, which passes false, resets it.
	cmd_attach_show_session(c, s, keep_table && cmd_attach_repeating(item));
	cmd_attach_seen_current(c, s);
}

cmd_retval
cmd_attach_session(cmdq_item *item, const char *target, bool detach_others,
    bool detach_hangup, bool read_only, const char *cwd, bool no_update)
{
	if (sessions.empty()) {
		cmdq_error(item, "no sessions");
		return CMD_RETURN_ERROR;
	}
	client *c = cmdq_get_client(item);
	// With no client there is nothing to move, which counts as success.
	if (c == nullptr)
		return CMD_RETURN_NORMAL;
	if (server_client_check_nested(c)) {
		cmdq_error(item, "sessions should be nested with care, "
		    "unset $FERL to force");
		return CMD_RETURN_ERROR;
	}

	cmd_find_state fs;
	if (cmd_attach_find_target(item, target, ":.", &fs) != 0)
		return CMD_RETURN_ERROR;
	session *s = fs.s;
	winlink *wl = fs.wl;
	window_pane *wp = fs.wp;

	if (wl != nullptr) {
		if (wp != nullptr)
			window_set_active_pane(wp->window, wp, 1);
		session_set_current(s, wl);
		// The item's current state follows the move, so that it names the window just chosen and
		// not the earlier one.
		cmd_find_state *current = cmdq_get_current(item);
		if (current != nullptr && wp != nullptr)
			cmd_find_from_winlink_pane(current, wl, wp, 0);
		else if (current != nullptr)
			cmd_find_from_winlink(current, wl, 0);
	}

	if (cwd != nullptr)
		s->cwd = format_single(item, cwd, c, s, wl, wp);

	// Saved before cmd_attach_enter overwrites c->session; on a first attach it becomes null.
	c->last_session = c->session;
	if (c->session != nullptr) {
		cmd_attach_enter(item, c, s, detach_others, detach_hangup,
		    no_update, true);
	} else {
		std::string cause;
		// A failed open returns before cmd_attach_enter, so no other client has been detached and
		// c->session is still null.
		if (server_client_open(c, &cause) != 0) {
			cmdq_error(item, "open terminal failed: %s",
			    cause.c_str());
			return CMD_RETURN_ERROR;
		}
		if (read_only)
			c->flags |= CLIENT_READONLY;
		cmd_attach_enter(item, c, s, detach_others, detach_hangup,
		    no_update, false);

		if (~c->flags & CLIENT_CONTROL)
			proc_send(c->peer, MSG_READY, -1, nullptr, 0);
		notify_client("client-attached", c);
		c->flags |= CLIENT_ATTACHED;
	}

	recalculate_sizes();
	alerts_check_session(s);
	server_update_socket();
	return CMD_RETURN_NORMAL;
}
