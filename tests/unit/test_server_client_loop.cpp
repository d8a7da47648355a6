// The client loop's state machines with their timers fired by hand: a
// pane's size settled by its resize timer, focus reports as the active
// pane and the focused client change, and overlays set and cleared.
#include "object_world.h"

#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/status.h"
#include "terminal/status_prompt.h"
#include "terminal/tty.h"
#include "terminal/tty_keys.h"
#include "terminal/tty_term.h"

#include <gtest/gtest.h>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <map>
#include <string>

namespace {

class ServerClientLoop : public ObjectWorld {
protected:
	session *s = nullptr;
	window *w = nullptr;
	int slave = -1;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		s = new_session("loop");
		w = new_window(s, -1, 2, 80, 24)->window;
	}

	void
	TearDown() override
	{
		if (slave != -1)
			close(slave);
		ObjectWorld::TearDown();
	}

	// Gives wp a pseudo-terminal (the window owns the master from now
	// on) and returns the size its program sees.
	void
	give_pty(window_pane *wp)
	{
		int master;
		ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
		wp->fd = master;
	}

	std::string
	size_seen()
	{
		winsize ws = {};
		EXPECT_EQ(ioctl(slave, TIOCGWINSZ, &ws), 0);
		return std::to_string(ws.ws_col) + "x" +
		    std::to_string(ws.ws_row);
	}

	// The resize timer firing.
	static void
	fire(window_pane *wp)
	{
		server_client_resize_event(wp);
	}

	static bool
	timer_pending(window_pane *wp)
	{
		return wp->resize_timer != nullptr &&
		    evtimer_pending(wp->resize_timer.get(), nullptr);
	}
};

TEST_F(ServerClientLoop, ResizeTimerSettlesThePaneSize)
{
	window_pane *wp = w->panes[0];
	give_pty(wp);

	// A new size is sent at once and the timer started.
	wp->sx = 40;
	wp->sy = 10;
	wp->flags |= PANE_RESIZE;
	s->attached = 1;
	server_client_check_windows();
	EXPECT_EQ(size_seen(), "40x10");
	EXPECT_TRUE(timer_pending(wp));
	EXPECT_FALSE(wp->flags & PANE_RESIZE);

	// Changed again while the timer runs: held back until it fires...
	wp->sx = 30;
	wp->flags |= PANE_RESIZE | PANE_RESIZED;
	server_client_check_windows();
	EXPECT_EQ(size_seen(), "40x10");
	// ... which defers once more while the size still moves ...
	fire(wp);
	EXPECT_EQ(size_seen(), "40x10");
	EXPECT_TRUE(timer_pending(wp));
	EXPECT_FALSE(wp->flags & PANE_RESIZED);
	// ... and then sends it.
	fire(wp);
	EXPECT_EQ(size_seen(), "30x10");
	EXPECT_FALSE(wp->flags & PANE_RESIZE);

	// The size it already had: a row less, then the real size.
	wp->flags |= PANE_RESIZE;
	fire(wp);
	EXPECT_EQ(size_seen(), "30x9");
	EXPECT_TRUE(wp->flags & PANE_RESIZEFORCE);
	EXPECT_TRUE(timer_pending(wp));
	fire(wp);
	EXPECT_EQ(size_seen(), "30x10");
	EXPECT_FALSE(wp->flags & (PANE_RESIZEFORCE | PANE_RESIZE));

	// Without a change pending the timer does nothing.
	fire(wp);
	EXPECT_EQ(size_seen(), "30x10");
	s->attached = 0;
}

TEST_F(ServerClientLoop, ResizeWaitsUntilTheWindowIsShown)
{
	// Linked into a second attached session where it is not current.
	session *other = new_session("other");
	new_window(other);
	std::string cause;
	ASSERT_NE(session_attach(other, w, -1, &cause), nullptr) << cause;
	s->attached = 0;
	other->attached = 1;

	window_pane *wp = w->panes[0];
	give_pty(wp);
	std::string before = size_seen();
	wp->sx = 20;
	wp->flags |= PANE_RESIZE;
	server_client_check_windows();
	EXPECT_EQ(size_seen(), before);
	EXPECT_TRUE(wp->flags & PANE_RESIZE);

	// Current there now: sent.
	session_select(other, (int)w->winlinks.back()->idx);
	server_client_check_windows();
	EXPECT_EQ(size_seen(), "20x24");
	other->attached = 0;
}

TEST_F(ServerClientLoop, FocusFollowsTheActivePaneOfAFocusedClient)
{
	window_pane *a = w->panes[0], *b = w->panes[1];
	for (window_pane *wp : { a, b }) {
		wp->fd = dup(STDIN_FILENO);
		wp->event.out.reset(bufferevent_socket_new(proc_event_base(), -1, 0));
		wp->base.mode |= MODE_FOCUS_EVENTS;
	}
	// What was written to the pane since the last look (a bufferevent
	// without a descriptor keeps its output).
	std::map<window_pane *, size_t> seen;
	auto sent = [&seen](window_pane *wp) {
		evbuffer *out = bufferevent_get_output(wp->event.get());
		size_t len = evbuffer_get_length(out);
		std::string text;
		if (len != 0)
			text.assign((const char *)evbuffer_pullup(out, -1), len);
		text.erase(0, seen[wp]);
		seen[wp] += text.size();
		return text;
	};

	client c;
	c.session = s;
	s->attached = 1;
	add_client(&c);
	window_set_active_pane(w, a, 0);

	struct step {
		bool events;		// the focus-events option
		bool focused;		// the client's terminal has focus
		window_pane *active;
		const char *to_a, *to_b;
	} steps[] = {
		{ false, true, a, "", "" },	// off: never written
		{ true, true, a, "\033[I", "" },
		{ true, true, a, "", "" },	// no change, nothing again
		{ true, true, b, "\033[O", "\033[I" },
		{ true, false, b, "", "\033[O" },
		{ true, true, b, "", "\033[I" },
	};
	for (const step &st : steps) {
		options_set_number(global_options, "focus-events", st.events);
		if (st.focused)
			c.flags |= CLIENT_FOCUSED;
		else
			c.flags &= ~CLIENT_FOCUSED;
		window_set_active_pane(w, st.active, 0);
		server_client_check_windows();
		EXPECT_EQ(sent(a), st.to_a);
		EXPECT_EQ(sent(b), st.to_b);
		EXPECT_EQ((a->flags & PANE_FOCUSED) != 0,
		    st.events && st.focused && st.active == a);
	}
	notified();
	s->attached = 0;
}

}

namespace {

int overlay_freed;
void overlay_draw(client *, screen_redraw_ctx *) {}
void overlay_free(client *) { overlay_freed++; }

TEST_F(ServerClientLoop, OverlaysFreezeTheTerminalUntilCleared)
{
	client c;
	overlay_freed = 0;

	server_client_set_overlay(&c, 0, overlay_draw, nullptr, overlay_free,
	    nullptr);
	EXPECT_TRUE(c.tty.flags & TTY_FREEZE);
	EXPECT_TRUE(c.tty.flags & TTY_NOCURSOR);
	EXPECT_EQ(c.flags & CLIENT_REDRAW_ALL, CLIENT_REDRAW_ALL);
	EXPECT_FALSE(evtimer_pending(c.overlay_timer.get(), nullptr));

	// A new one replaces it, freeing the first; this one times out.
	c.flags = 0;
	server_client_set_overlay(&c, 50, overlay_draw, nullptr, overlay_free,
	    nullptr);
	EXPECT_EQ(overlay_freed, 1);
	EXPECT_TRUE(evtimer_pending(c.overlay_timer.get(), nullptr));
	event_base_loop(proc_event_base(), EVLOOP_ONCE);
	EXPECT_EQ(c.overlay_draw, nullptr);
	EXPECT_EQ(overlay_freed, 2);
	EXPECT_FALSE(c.tty.flags & (TTY_FREEZE | TTY_NOCURSOR));
	EXPECT_EQ(c.flags & CLIENT_REDRAW_ALL, CLIENT_REDRAW_ALL);

	// Clearing with none is nothing.
	c.flags = 0;
	server_client_clear_overlay(&c);
	EXPECT_EQ(c.flags, 0u);
	EXPECT_EQ(overlay_freed, 2);
}

}

namespace {

int prompt_input(client *, void *, const char *, int) { return 0; }

TEST_F(ServerClientLoop, AMessageOrPromptGoingLeavesAnOverlayFrozen)
{
	client c;
	c.session = s;
	c.tty.sx = 80;
	c.tty.sy = 24;
	status_init(&c);

	// Without an overlay the message's freeze goes with it.
	status_message_set(&c, "one");
	EXPECT_TRUE(c.tty.flags & TTY_FREEZE);
	status_message_clear(&c);
	EXPECT_FALSE(c.tty.flags & (TTY_FREEZE | TTY_NOCURSOR));

	server_client_set_overlay(&c, 0, overlay_draw, nullptr, nullptr,
	    nullptr);
	status_message_set(&c, "two");
	status_message_clear(&c);
	EXPECT_TRUE(c.tty.flags & TTY_FREEZE);
	EXPECT_TRUE(c.tty.flags & TTY_NOCURSOR);
	server_client_clear_overlay(&c);
	EXPECT_FALSE(c.tty.flags & (TTY_FREEZE | TTY_NOCURSOR));

	// A prompt the same.
	status_prompt_set(&c, "? ", "", prompt_input, nullptr, nullptr, 0);
	EXPECT_TRUE(c.tty.flags & TTY_FREEZE);
	status_prompt_clear(&c);
	EXPECT_FALSE(c.tty.flags & (TTY_FREEZE | TTY_NOCURSOR));

	server_client_set_overlay(&c, 0, overlay_draw, nullptr, nullptr,
	    nullptr);
	status_prompt_set(&c, "? ", "", prompt_input, nullptr, nullptr, 0);
	status_prompt_clear(&c);
	EXPECT_TRUE(c.tty.flags & TTY_FREEZE);
	EXPECT_TRUE(c.tty.flags & TTY_NOCURSOR);
	server_client_clear_overlay(&c);
	EXPECT_FALSE(c.tty.flags & (TTY_FREEZE | TTY_NOCURSOR));

	status_free(&c);
}

}

namespace {

void
term_set(tty_term *term, int code, const char *value)
{
	term->codes[code].type = TTY_CODE_STRING;
	term->codes[code].string = std::string(value);
	term->codes[code].plain = true;
}

TEST_F(ServerClientLoop, ARedrawWaitsForTheTerminalToTakeItsOutput)
{
	tty_term term;
	term_set(&term, TTYC_CUP, "\033[%i%p1%d;%p2%dH");
	term_set(&term, TTYC_SGR0, "\033[m");
	client c;
	c.name = "slow";
	c.flags = CLIENT_TERMINAL | CLIENT_ATTACHED;
	c.tty.c = &c;
	c.tty.term = &term;
	c.tty.out.reset(evbuffer_new());
	c.tty.sx = 80;
	c.tty.sy = 25;
	c.session = s;
	s->attached = 1;
	add_client(&c);
	status_update_saved(s);
	status_init(&c);
	tty_update_client_offset(&c);
	tty_invalidate(&c.tty);

	// Output left over: nothing drawn, and the redraw becomes a full one.
	evbuffer *out = c.tty.out.get();
	evbuffer_add(out, "old", 3);
	c.flags |= CLIENT_REDRAW_STATUS;
	server_client_check_redraw(&c);
	EXPECT_EQ(evbuffer_get_length(out), 3u);
	EXPECT_EQ(c.flags & CLIENT_REDRAW_ALL, CLIENT_REDRAW_ALL);

	// Drained: drawn once, whole, and the flags cleared.
	evbuffer_drain(out, 3);
	server_client_check_redraw(&c);
	EXPECT_GT(evbuffer_get_length(out), 80u * 24);
	EXPECT_EQ(c.flags & CLIENT_REDRAW_ALL, 0u);
	EXPECT_EQ(c.redraw, evbuffer_get_length(out));

	status_free(&c);
	c.tty.term = nullptr;
	c.session = nullptr;
	s->attached = 0;
}

}

namespace {

int overlay_answer;
int overlay_keys;

int
overlay_key(client *, key_event *)
{
	overlay_keys++;
	return overlay_answer;
}

TEST_F(ServerClientLoop, AnOverlayTakesKeysBeforeBindings)
{
	// What the overlay answers: the key is used here either way, and the
	// overlay stays or goes. (Any other answer ends it and the key goes
	// on to the bindings, through the client's queue.)
	struct step {
		int answer;
		bool stays;
	} steps[] = {
		{0, true},
		{1, false},
	};
	client c;
	c.session = s;
	for (const step &st : steps) {
		overlay_answer = st.answer;
		overlay_keys = 0;
		server_client_set_overlay(&c, 0, overlay_draw, overlay_key,
		    nullptr, nullptr);
		key_event ev;
		ev.key = 'a';
		EXPECT_EQ(server_client_handle_key(&c, &ev), 0) << st.answer;
		EXPECT_EQ(overlay_keys, 1) << st.answer;
		EXPECT_EQ(c.overlay_draw != nullptr, st.stays) << st.answer;
		server_client_clear_overlay(&c);
	}
	c.session = nullptr;
}

}
