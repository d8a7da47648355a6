/*
 * Carries a change to a session, window or pane through to the clients, sessions and groups it
 * touches. The redraw and status functions walk the client list and only set flags. Killing a
 * window detaches it link by link with session_detach; when that reports the session destroyed,
 * the clients still pointing at it are moved to another session or told to exit. The marked pane
 * is one shared record, checked for validity before a match is reported.
 */
#include "server/server_fn.h"

#include "commands/cmd_attach.h"
#include "server/alerts.h"
#include "server/build_texts.h"
#include "server/layout.h"
#include "server/log.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/resize.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"
#include "terminal/screen_write.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

cmd_find_state marked_pane;

void
server_redraw_client(client *c)
{
	c->flags |= CLIENT_REDRAW_ALL;
}

void
server_status_client(client *c)
{
	c->flags |= CLIENT_REDRAW_STATUS;
}

void
server_redraw_session(session *s)
{
	for (client *c : clients) {
		if (c->session == s)
			server_redraw_client(c);
	}
}

void
server_redraw_session_group(session *s)
{
	session_group *sg = session_group_contains(s);
	if (sg == nullptr) {
		server_redraw_session(s);
		return;
	}
	for (session *member : sg->sessions)
		server_redraw_session(member);
}

void
server_status_session(session *s)
{
	for (client *c : clients) {
		if (c->session == s)
			server_status_client(c);
	}
}

void
server_status_session_group(session *s)
{
	session_group *sg = session_group_contains(s);
	if (sg == nullptr) {
		server_status_session(s);
		return;
	}
	for (session *member : sg->sessions)
		server_status_session(member);
}

// Whether the client's session shows w as its current window.
static bool
server_client_shows(client *c, window *w)
{
	return c->session != nullptr && c->session->curw != nullptr &&
	    c->session->curw->window == w;
}

void
server_redraw_window(window *w)
{
	for (client *c : clients) {
		if (server_client_shows(c, w))
			server_redraw_client(c);
	}
}

void
server_redraw_window_borders(window *w)
{
	for (client *c : clients) {
		if (server_client_shows(c, w))
			c->flags |= CLIENT_REDRAW_BORDERS;
	}
}

void
server_status_window(window *w)
{
	// A session that contains the window at any index has it on its
	// status line.
	for (session *s : session_list()) {
		if (session_has(s, w))
			server_status_session(s);
	}
}

void
server_unzoom_window(window *w)
{
	if (window_unzoom(w) == 0)
		server_redraw_window(w);
}

int
server_link_window(session *src, winlink *srcwl, session *dst, int dstidx,
    int killflag, int selectflag, std::string *cause)
{
	session_group *srcgroup = session_group_contains(src);
	session_group *dstgroup = session_group_contains(dst);
	// Members of one group already mirror each other's windows, so a link from one to another is
	// refused. Linking within src itself passes this test.
	if (src != dst && srcgroup != nullptr && dstgroup != nullptr &&
	    srcgroup == dstgroup) {
		if (cause != nullptr)
			*cause = "sessions are grouped";
		return -1;
	}
	if (dstidx < -1) {
		if (cause != nullptr)
			*cause = xstrformat("invalid index: %d", dstidx);
		return -1;
	}

	winlink *dstwl = nullptr;
	if (dstidx != -1)
		dstwl = winlink_find_by_index(&dst->windows, dstidx);
	if (dstwl != nullptr) {
		if (dstwl->window == srcwl->window) {
			if (cause != nullptr)
				*cause = xstrformat("same index: %d", dstidx);
			return -1;
		}
		// The old link is taken apart by hand, since session_detach would destroy dst if this were
		// its only window. lastw and curw hold plain pointers to links, so both let go of dstwl
		// before winlink_remove.
		if (killflag) {
			// Replacing the current window: the new one becomes
			// current whatever selectflag says.
			notify_session_window("window-unlinked",
			    dst, dstwl->window);
			dstwl->flags &= ~WINLINK_ALERTFLAGS;
			winlink_stack_remove(&dst->lastw, dstwl);
			if (dstwl == dst->curw) {
				selectflag = 1;
				dst->curw = nullptr;
			}
			winlink_remove(&dst->windows, dstwl);
		}
	}

	// A negative index asks for a free one and encodes where to start: base-index 0 gives -1,
	// base-index 1 gives -2. This is why callers may pass nothing below -1.
	if (dstidx == -1)
		dstidx = -1 - (int)options_get_number(dst->options,
		    "base-index");
	dstwl = session_attach(dst, srcwl->window, dstidx, cause);
	if (dstwl == nullptr)
		return -1;

	if (selectflag)
		session_select(dst, dstwl->idx);
	server_redraw_session_group(dst);

	return 0;
}

void
server_unlink_window(session *s, winlink *wl)
{
	if (session_detach(s, wl))
		server_destroy_session_group(s);
	else
		server_redraw_session_group(s);
}

// The least recently active session other than s, first in name order on
// equal times.
static session *
server_next_session(session *s)
{
	session *s_out = nullptr;
	for (session *loop : session_list()) {
		if (loop == s)
			continue;
		if (s_out == nullptr || timercmp(&loop->activity_time,
		    &s_out->activity_time, <))
			s_out = loop;
	}
	return s_out;
}

// Deals only with the clients of s; destroying the session itself is left to the caller. With
// detach-on-destroy off they move to another session, or exit if there is none.
void
server_destroy_session(session *s)
{
	session *s_new = nullptr;
	if (!options_get_number(s->options, "detach-on-destroy"))
		s_new = server_next_session(s);

	for (client *c : clients) {
		if (c->session != s)
			continue;
		if (s_new == nullptr) {
			c->session = nullptr;
			c->flags |= CLIENT_EXIT;
			continue;
		}
		c->last_session = nullptr;
		c->session = s_new;
		cmd_attach_show_session(c, s_new, false);
		alerts_check_session(s_new);
	}
	recalculate_sizes();
}

// An ungrouped s is expected to have been through session_destroy already, as happens in
// session_detach when the last window goes, so only its clients are handled.
void
server_destroy_session_group(session *s)
{
	session_group *sg = session_group_contains(s);
	if (sg == nullptr) {
		server_destroy_session(s);
		return;
	}

	// Destroying the last member frees the group: walk a copy.
	std::vector<session *> members = sg->sessions;
	// Clients go first, then the session. A client may land on a later member and is moved again
	// in that member's turn; members already destroyed have left the session list and cannot be
	// chosen.
	for (session *member : members) {
		server_destroy_session(member);
		session_destroy(member, 1, __func__);
	}
}

void
server_check_unattached()
{
	for (session *s : session_list()) {
		if (s->attached != 0 || !session_alive(s))
			continue;
		if (options_get_number(s->options, "destroy-unattached"))
			session_destroy(s, 1, __func__);
	}
}

void
server_kill_window(window *w)
{
	// Hold the window while its links go, so it cannot be freed under
	// the walk before the last session is done with it.
	window_add_ref(w, __func__);
	for (session *s : session_list()) {
		// Detaching in one session copies the result to its group, and a group can be destroyed
		// whole, so each session in this copied list is tested again on its turn.
		if (!session_alive(s) || !session_has(s, w))
			continue;

		server_unzoom_window(w);
		bool destroyed = false;
		winlink *wl;
		// The window may be linked at several indexes, and session_detach removes the link it is
		// given, so the search starts afresh each time.
		while ((wl = winlink_find_by_window(&s->windows, w)) !=
		    nullptr) {
			if (session_detach(s, wl)) {
				server_destroy_session_group(s);
				destroyed = true;
				break;
			}
			server_redraw_session_group(s);
		}
		if (destroyed)
			continue;

		// Renumbering is not copied across a group, so each member is renumbered here. With
		// base-index 0, windows 0, 1 and 2 become 0 and 1 after 1 is killed.
		if (options_get_number(s->options, "renumber-windows")) {
			session_group *sg = session_group_contains(s);
			if (sg != nullptr) {
				for (session *member : sg->sessions)
					session_renumber_windows(member);
			} else
				session_renumber_windows(s);
		}
	}
	window_remove_ref(w, __func__);
	recalculate_sizes();
}

void
server_kill_pane(window_pane *wp)
{
	window *w = wp->window;

	if (window_count_panes(w) == 1) {
		server_kill_window(w);
		recalculate_sizes();
		return;
	}
	server_unzoom_window(w);
	layout_close_pane(wp);
	window_remove_pane(w, wp);
	server_redraw_window(w);
}

// Writes the dead-pane line at the bottom of the pane's own screen.
static void
server_write_dead_message(window_pane *wp)
{
	screen *s = &wp->base;
	screen_write_ctx ctx;

	time_t t = time(nullptr);
	char tim[26];
	ctime_r(&t, tim);
	tim[strcspn(tim, "\n")] = '\0';

	screen_write_start(&ctx, wp, s);
	// With the region covering the whole screen and the cursor on its last row (23 of 24 rows),
	// the linefeed scrolls the text up and leaves that row for the message.
	screen_write_scrollregion(&ctx, 0, screen_size_y(s) - 1);
	screen_write_cursormove(&ctx, 0, screen_size_y(s) - 1, false);
	screen_write_linefeed(&ctx, true, 8);

	grid_cell gc = grid_default_cell;
	if (WIFEXITED(wp->status)) {
		screen_write_nputs(&ctx, -1, &gc, build_text.pane_dead_status,
		    WEXITSTATUS(wp->status), tim);
	} else if (WIFSIGNALED(wp->status)) {
		screen_write_nputs(&ctx, -1, &gc, build_text.pane_dead_signal,
		    WTERMSIG(wp->status), tim);
	}
	screen_write_stop(&ctx);
}

void
server_destroy_pane(window_pane *wp, int notify)
{
	window *w = wp->window;
	bool remain = options_get_number(wp->options, "remain-on-exit") != 0;

	if (wp->fd != -1) {
		// The program's exit may be seen before its last output was
		// read: a pane that stays shows all of it.
		if (remain && wp->event != nullptr)
			window_pane_drain(wp);
		// The event goes before its descriptor is closed, and -1 makes a later call skip this
		// block.
		wp->event.reset();
		close(wp->fd);
		wp->fd = -1;
	}

	if (remain) {
		// A pane that stays waits for its exit status, so an earlier call only closes the
		// descriptor. The drawn flag keeps pane-died and the message from being repeated.
		if (!(wp->flags & PANE_STATUSREADY) ||
		    (wp->flags & PANE_STATUSDRAWN))
			return;
		wp->flags |= PANE_STATUSDRAWN;

		if (notify)
			notify_pane("pane-died", wp);
		server_write_dead_message(wp);
		wp->flags |= PANE_REDRAW;
		return;
	}

	if (notify)
		notify_pane("pane-exited", wp);

	server_unzoom_window(w);
	layout_close_pane(wp);
	window_remove_pane(w, wp);

	if (!w->panes.empty())
		server_redraw_window(w);
	else
		server_kill_window(w);
}

void
server_set_marked(session *s, winlink *wl, window_pane *wp)
{
	cmd_find_clear_state(&marked_pane, 0);
	marked_pane.s = s;
	marked_pane.wl = wl;
	marked_pane.w = wl->window;
	marked_pane.wp = wp;
}

void
server_clear_marked()
{
	cmd_find_clear_state(&marked_pane, 0);
}

// Matching pointers are not enough, because the marked pane may have gone since it was set; the
// last step checks that the record still holds.
bool
server_is_marked(session *s, winlink *wl, window_pane *wp)
{
	if (s == nullptr || wl == nullptr || wp == nullptr)
		return false;
	if (marked_pane.s != s || marked_pane.wl != wl)
		return false;
	if (marked_pane.wp != wp)
		return false;
	return server_check_marked();
}

bool
server_check_marked()
{
	return cmd_find_valid_state(&marked_pane);
}
