// Test helper: a small world of sessions, windows and panes built through
// the object model's own functions, without pseudo-terminals (panes are
// created empty). Teardown destroys every session, lets the deferred frees
// run and checks that no window or pane is left behind.
#pragma once

#include "raw_peer.h"
#include "values_globals.h"

#include "server/environ.h"
#include "commands/cmd_queue.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ObjectWorld : public ValuesGlobalsTest {
protected:
	std::vector<client *> added;

	void
	SetUp() override
	{
		ValuesGlobalsTest::SetUp();
		test_event_base();
		next_session_id = 0;
		server_clear_marked();
	}

	void
	TearDown() override
	{
		remove_clients();
		server_clear_marked();
		for (session *s : session_list())
			session_destroy(s, 0, "test");
		// Notifications hold references until they run.
		cmdq_next(nullptr);
		test_loop_turns();
		EXPECT_TRUE(sessions.empty());
		EXPECT_TRUE(session_groups.empty());
		EXPECT_TRUE(windows.empty());
		EXPECT_TRUE(all_window_panes.empty());
		ValuesGlobalsTest::TearDown();
	}

	// Runs the notifications queued so far: until then they hold their
	// sessions and windows.
	static void
	notified()
	{
		cmdq_next(nullptr);
	}

	// Puts a client record of the test's on the server's list.
	void
	add_client(client *c)
	{
		c->entry = clients.insert(clients.end(), c);
		added.push_back(c);
	}

	void
	remove_clients()
	{
		for (client *c : added)
			clients.erase(c->entry);
		added.clear();
	}

	// A session with its own options and environment.
	session *
	new_session(const char *name, const char *prefix = nullptr)
	{
		return session_create(prefix, name, "/",
		    environ_create(), options_create(global_s_options), nullptr);
	}

	// A window of the given size with n empty panes, linked into s at idx
	// (-1: the first free index).
	winlink *
	new_window(session *s, int idx = -1, u_int panes = 1, u_int sx = 80,
	    u_int sy = 24)
	{
		window *w = window_create(sx, sy, 0, 0);
		for (u_int i = 0; i < panes; i++) {
			window_pane *wp = window_add_pane(w, nullptr, 100, 0);
			if (w->active == nullptr)
				window_set_active_pane(w, wp, 0);
		}
		if (idx == -1)
			idx = -1 - (int)options_get_number(s->options,
			    "base-index");
		std::string cause;
		winlink *wl = session_attach(s, w, idx, &cause);
		EXPECT_NE(wl, nullptr) << cause;
		if (s->curw == nullptr)
			session_set_current(s, wl);
		return wl;
	}

	// The indexes of a session's windows, in order.
	static std::vector<int>
	indexes(session *s)
	{
		std::vector<int> out;
		for (const auto &[idx, wl] : s->windows)
			out.push_back(idx);
		return out;
	}

	// The indexes on the last-window stack, top first.
	static std::vector<int>
	stack(session *s)
	{
		std::vector<int> out;
		for (winlink *wl : s->lastw)
			out.push_back(wl->idx);
		return out;
	}
};
