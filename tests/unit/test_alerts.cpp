// Alerts: what a bell, activity or silence does to the window's links, its
// hooks and the session's clients, by the session's action and visual
// options and whether the window is the current one.
#include "command_world.h"

#include "server/alerts.h"
#include "terminal/status.h"

namespace {

// Raises bells, activity and silence on the windows of one attached session, then checks the link
// flags, the hooks run and the message shown to the client. SetUp leaves window 0 current and
// window 1 in the background, and installs hooks that append a letter and the window's index to
// the global option @ran. Tests set options with set, raise alerts with alert or let the silence
// timer run out, then read ran and message. Both @ran and the message log accumulate, so forget
// has to come between independent cases.
class AlertsTest : public CommandWorld {
protected:
	session *s = nullptr;
	client *c = nullptr;
	winlink *current = nullptr;
	winlink *background = nullptr;

	void
	SetUp() override
	{
		CommandWorld::SetUp();
		c = attached_client("alerted", "work");
		s = c->session;
		status_init(c);
		current = s->curw;
		// new_window makes a window current only when the session has none, so window 0 stays
		// current.
		background = new_window(s, 1);
		// Each hook run adds the index of its window.
		run(nullptr, "set-hook -g alert-bell "
		    "\"set -gF @ran '#{@ran}b#{window_index}'\"");
		run(nullptr, "set-hook -g alert-activity "
		    "\"set -gF @ran '#{@ran}a#{window_index}'\"");
		run(nullptr, "set-hook -g alert-silence "
		    "\"set -gF @ran '#{@ran}s#{window_index}'\"");
	}

	void
	TearDown() override
	{
		// The message and status line are released while c still exists; CommandWorld::TearDown
		// drops the client record.
		status_message_clear(c);
		status_free(c);
		CommandWorld::TearDown();
	}

	void
	set(const char *line)
	{
		run(nullptr, line);
	}

	// Queues alerts on the windows and runs the check and the hooks.
	void
	alert(std::initializer_list<winlink *> wls, int flags)
	{
		// The windows are queued together before the loop turns, so one check sees them all; the
		// hooks then wait in the command queue for notified().
		for (winlink *wl : wls)
			alerts_queue(wl->window, flags);
		test_loop_turns();
		notified();
	}

	static std::string
	ran()
	{
		// The option is absent until a hook has run, and again after forget(), which reads as no
		// hooks run.
		options_entry *o = options_get_only(global_s_options, "@ran");
		return o == nullptr ? "" : options_get_string(global_s_options,
		    "@ran");
	}

	std::string
	message()
	{
		return c->message_string ? *c->message_string : "";
	}

	void
	forget()
	{
		status_message_clear(c);
		set("set -gu @ran");
		winlink_clear_flags(current);
		winlink_clear_flags(background);
		c->message_log.clear();
	}
};

TEST_F(AlertsTest, BellByActionVisualAndCurrentWindow)
{
	// The link is flagged whenever its window is not current, whatever the action. The action
	// decides whether the hook runs and, with the visual option, whether a message appears:
	// "current" with window 1 sets the flag but gives neither.
	const struct {
		const char *action;
		const char *visual;
		bool in_current;
		bool flagged;
		bool hooked;
		const char *message;
	} cases[] = {
		{ "any", "on", true, false, true, "Bell in current window" },
		{ "any", "on", false, true, true, "Bell in window 1" },
		{ "any", "both", false, true, true, "Bell in window 1" },
		{ "any", "off", false, true, true, "" },
		{ "other", "on", true, false, false, "" },
		{ "other", "on", false, true, true, "Bell in window 1" },
		{ "current", "on", true, false, true, "Bell in current window" },
		{ "current", "on", false, true, false, "" },
		{ "none", "on", false, true, false, "" },
	};
	for (const auto &t : cases) {
		SCOPED_TRACE(testing::Message() << t.action << " " << t.visual
		    << (t.in_current ? " current" : " background"));
		set((std::string("set -g bell-action ") + t.action).c_str());
		set((std::string("set -g visual-bell ") + t.visual).c_str());
		winlink *wl = t.in_current ? current : background;
		alert({ wl }, WINDOW_BELL);
		EXPECT_EQ((wl->flags & WINLINK_BELL) != 0, t.flagged);
		EXPECT_EQ(ran(), t.hooked ? "b" + std::to_string(wl->idx) : "");
		EXPECT_EQ(message(), t.message);
		EXPECT_EQ(wl->window->flags & WINDOW_ALERTFLAGS, 0);
		forget();
	}
}

TEST_F(AlertsTest, OneMessagePerSessionInACheck)
{
	set("set -g visual-bell on");
	winlink *third = new_window(s, 2);
	alert({ background, third }, WINDOW_BELL);
	EXPECT_EQ(ran(), "b1b2");
	// The log counts messages, while message() holds just the latest, so a size of 1 shows that
	// the second window added none.
	EXPECT_EQ(c->message_log.size(), 1u);
	EXPECT_EQ(message(), "Bell in window 1");

	// A window with a bell and activity at once shows one message too.
	forget();
	set("set -g monitor-activity on");
	set("set -g visual-activity on");
	alert({ background }, WINDOW_BELL | WINDOW_ACTIVITY);
	EXPECT_EQ(ran(), "b1a1");
	EXPECT_EQ(c->message_log.size(), 1u);
}

TEST_F(AlertsTest, ActivityOnceUntilSelectedBellEveryTime)
{
	set("set -g monitor-activity on");
	set("set -g visual-activity on");
	alert({ background }, WINDOW_ACTIVITY);
	EXPECT_TRUE(background->flags & WINLINK_ACTIVITY);
	EXPECT_EQ(ran(), "a1");
	EXPECT_EQ(message(), "Activity in window 1");
	status_message_clear(c);
	// The link still carries its activity flag, so this runs no hook: @ran stays a1 instead of
	// becoming a1a1.
	alert({ background }, WINDOW_ACTIVITY);
	EXPECT_EQ(ran(), "a1");
	EXPECT_EQ(message(), "");

	alert({ background }, WINDOW_BELL);
	alert({ background }, WINDOW_BELL);
	EXPECT_EQ(ran(), "a1b1b1");

	// Activity is not monitored by default: nothing is queued.
	forget();
	set("set -g monitor-activity off");
	alert({ background }, WINDOW_ACTIVITY);
	EXPECT_EQ(background->flags & WINLINK_ALERTFLAGS, 0);
	EXPECT_EQ(background->window->alerts_queued, 0);
}

TEST_F(AlertsTest, MonitorBellOffOnlyRestartsTheSilenceTimer)
{
	set("set -g monitor-bell off");
	set("set -g monitor-silence 30");
	window *w = background->window;
	alert({ background }, WINDOW_BELL);
	EXPECT_EQ(background->flags & WINLINK_ALERTFLAGS, 0);
	EXPECT_EQ(ran(), "");
	// Thirty seconds is far longer than the few loop turns in alert(), so the timer is still
	// pending here.
	EXPECT_TRUE(evtimer_pending(w->alerts_timer.get(), nullptr));
}

TEST_F(AlertsTest, SilenceAfterMonitorSilenceSeconds)
{
	set("set -g visual-silence on");
	set("set -g monitor-silence 1");	// restarts every window's timer
	EXPECT_TRUE(test_loop_until([&] {
		return (background->flags & WINLINK_SILENCE) != 0;
	}));
	// The loop has set the flag, but the hook that writes @ran is run from the command queue.
	notified();
	EXPECT_EQ(ran(), "s1");
	EXPECT_EQ(message(), "Silence in window 1");
	// The current window is quiet too but is not flagged.
	EXPECT_EQ(current->flags & WINLINK_SILENCE, 0);
}

}
