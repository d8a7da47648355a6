// Server-wide operations: moving the clients of a dying session, linking
// and unlinking windows, killing windows shown in several sessions, and
// redraw marks.
#include "object_world.h"

#include "server/server_client.h"

#include <unistd.h>

namespace {

// Both clients are plain members of the fixture, so a test gives one a session by assignment and
// then reads its flags. A client the test leaves alone has no session and serves as a bystander.
class ServerOperations : public ObjectWorld {
protected:
	client c1, c2;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		add_client(&c1);
		add_client(&c2);
	}
};

TEST_F(ServerOperations, DestroyedSessionMovesClientsToLeastRecentlyActive)
{
	session *a = new_session("a");
	session *b = new_session("b");
	session *c = new_session("c");
	for (session *s : {a, b, c})
		new_window(s);
	// Once a is gone the choice is between b at 200 and c at 250. The smaller time wins, so c1 is
	// expected on b.
	a->activity_time = {300, 0};
	b->activity_time = {200, 0};
	c->activity_time = {250, 0};
	c1.session = a;
	c2.session = b;

	// Set on a alone, so b keeps the default and the second destroy below takes the other path.
	options_set_number(a->options, "detach-on-destroy", 0);
	server_destroy_session(a);
	EXPECT_EQ(c1.session, b);
	EXPECT_TRUE(c1.flags & CLIENT_REDRAW_WINDOW);
	EXPECT_FALSE(c1.flags & CLIENT_EXIT);

	// detach-on-destroy on (the default): the clients are told to exit.
	server_destroy_session(b);
	// c1 was moved to b above, so both clients are on b here. Session c is still alive, which
	// shows that the exit comes from the option and not from a lack of sessions.
	EXPECT_EQ(c1.session, nullptr);
	EXPECT_EQ(c2.session, nullptr);
	EXPECT_TRUE(c1.flags & CLIENT_EXIT);
	EXPECT_TRUE(c2.flags & CLIENT_EXIT);
}

TEST_F(ServerOperations, LastSessionSendsItsClientsAway)
{
	session *a = new_session("a");
	new_window(a);
	// The option asks for a move, but no other session is left to move to, so the result is the
	// same as with the option on.
	options_set_number(a->options, "detach-on-destroy", 0);
	c1.session = a;
	server_destroy_session(a);
	EXPECT_EQ(c1.session, nullptr);
	EXPECT_TRUE(c1.flags & CLIENT_EXIT);
}

TEST_F(ServerOperations, LinkingWindows)
{
	session *a = new_session("a");
	session *b = new_session("b");
	winlink *src = new_window(a, 0);
	new_window(b, 0);
	new_window(b, 1);
	session_select(b, 0);
	std::string cause;

	// The last two numbers are the replace flag and the select flag. With replace off, a taken
	// index is refused with -1 and a cause.
	EXPECT_EQ(server_link_window(a, src, a, 0, 0, 0, &cause), -1);
	EXPECT_EQ(cause, "same index: 0");
	EXPECT_EQ(server_link_window(a, src, b, 1, 0, 0, &cause), -1);
	EXPECT_EQ(cause, "index in use: 1");
	EXPECT_EQ(server_link_window(a, src, b, -3, 0, 0, &cause), -1);
	EXPECT_EQ(cause, "invalid index: -3");

	// Replacing the current window selects the new one even without
	// select.
	window *old = b->curw->window;
	// The id is copied because the window may be freed by the link below, after which the pointer
	// must not be read.
	u_int old_id = old->id;
	EXPECT_EQ(server_link_window(a, src, b, 0, 1, 0, &cause), 0);
	// Pending notifications hold window references, so the old window goes and the count becomes
	// exact after they have run.
	notified();
	EXPECT_EQ(b->curw->window, src->window);
	EXPECT_EQ(window_find_by_id(old_id), nullptr);
	EXPECT_EQ(src->window->references, 2u);

	// -1 is the first free index from base-index.
	options_set_number(b->options, "base-index", 1);
	// b holds 0 and 1. The search starts at 1, finds it taken and settles on 2, and the select
	// flag makes that window current.
	EXPECT_EQ(server_link_window(a, src, b, -1, 0, 1, &cause), 0);
	EXPECT_EQ(b->curw->idx, 2);

	session *g = new_session("g");
	session_group *sg = session_group_new("grp");
	session_group_add(sg, a);
	session_group_add(sg, g);
	session_group_synchronize_to(g);
	// Index 5 is free in g, so the refusal can come from the shared group alone.
	EXPECT_EQ(server_link_window(a, src, g, 5, 0, 0, &cause), -1);
	EXPECT_EQ(cause, "sessions are grouped");
}

TEST_F(ServerOperations, KillingAWindowShownInTwoSessions)
{
	session *a = new_session("a");
	session *b = new_session("b");
	winlink *wl = new_window(a, 0, 2);
	new_window(a, 1);
	new_window(a, 2);
	window *w = wl->window;
	std::string cause;
	ASSERT_NE(session_attach(b, w, 4, &cause), nullptr);
	c1.session = b;

	// Killing index 0 leaves 1 and 2 in a, which are renumbered to 0 and 1.
	options_set_number(a->options, "renumber-windows", 1);
	server_kill_window(w);
	EXPECT_EQ(indexes(a), (std::vector<int>{0, 1}));
	// b had only this window: destroyed, its client told to exit.
	EXPECT_FALSE(session_alive(b));
	EXPECT_TRUE(c1.flags & CLIENT_EXIT);
	EXPECT_TRUE(session_alive(a));
	notified();
	EXPECT_EQ(all_window_panes.size(), 2u);
}

TEST_F(ServerOperations, KillingPanesAndRedrawMarks)
{
	session *a = new_session("a");
	winlink *wl = new_window(a, 0, 2);
	new_window(a, 1);
	session_select(a, 0);
	c1.session = a;
	window *w = wl->window;

	window_zoom(w->panes[1]);
	server_kill_pane(w->panes[1]);
	EXPECT_EQ(window_count_panes(w), 1u);
	EXPECT_FALSE(w->flags & WINDOW_ZOOMED);
	// Compared against the whole mask, since a plain truth test would pass with a single redraw
	// bit set.
	EXPECT_EQ((c1.flags & CLIENT_REDRAW_ALL), CLIENT_REDRAW_ALL);
	EXPECT_EQ(c2.flags, 0u);

	c1.flags = 0;
	server_status_window(w);
	EXPECT_EQ(c1.flags, CLIENT_REDRAW_STATUS);
	c1.flags = 0;
	// With window 1 current, c1 no longer shows w, so redrawing the borders of w must not mark it.
	session_select(a, 1);
	server_redraw_window_borders(w);
	EXPECT_EQ(c1.flags, 0u);

	// The last pane takes the window.
	server_kill_pane(w->panes[0]);
	EXPECT_EQ(indexes(a), (std::vector<int>{1}));
}

TEST_F(ServerOperations, FailingTerminalSizeIsNotFatal)
{
	window_pane *wp = new_window(new_session("a"))->window->active;
	int fds[2];
	// A pipe is not a terminal, so setting a window size on it fails.
	ASSERT_EQ(pipe(fds), 0);
	wp->fd = fds[0];
	EXPECT_EQ(window_pane_send_resize(wp, 0), -1);
	// Reset before the close, so the pane never holds the number of a closed descriptor.
	wp->fd = -1;
	close(fds[0]);
	close(fds[1]);
}

} // namespace
