// The status line: its geometry, drawing the lines with their ranges, and
// messages with their display time, log and pushed screen.
#include "object_world.h"

#include "server/server_client.h"
#include "terminal/status.h"

#include <clocale>
#include <list>

namespace {

// Each test starts with session "work", window 0 "edit" and window 1 "logs". Selecting window 1
// last makes it the current one, which is why drawn lines read "0:edit- 1:logs*".
class StatusTest : public ObjectWorld {
protected:
	// A list rather than a vector: attached() hands out pointers to its elements and passes them
	// to add_client(), and growing a list never moves them.
	std::list<client> test_clients;
	session *s = nullptr;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
		s = new_session("work");
		new_window(s, 0)->window->name = "edit";
		new_window(s, 1)->window->name = "logs";
		session_select(s, 1);
	}

	void
	TearDown() override
	{
		// Messages and status data go first, while the session is still there. The clients then
		// leave the client list before the list that owns them is emptied.
		for (client &c : test_clients) {
			status_message_clear(&c);
			status_free(&c);
		}
		remove_clients();
		test_clients.clear();
		ObjectWorld::TearDown();
	}

	// Makes a client of the given size on session s. The session and the tty size are set before
	// status_init(), and the fixture keeps ownership, so callers must not free the result.
	client *
	attached(u_int sx, u_int sy, uint32_t flags = 0)
	{
		client &c = test_clients.emplace_back();
		c.session = s;
		c.flags = flags;
		tty_set_size(&c.tty, sx, sy, 0, 0);
		add_client(&c);
		status_init(&c);
		return &c;
	}

	void
	set(const char *name, long long value)
	{
		options_set_number(s->options, name, value);
		// Changing the option is followed by status_update_saved(), so a client that is already
		// attached follows a new line count too: the redraw test goes from one line to two this
		// way.
		status_update_saved(s);
	}

	static std::string
	row(screen *sc, u_int y)
	{
		std::string out;
		for (u_int x = 0; x < screen_size_x(sc); x++) {
			grid_cell gc;
			grid_view_get_cell(sc->grid, x, y, &gc);
			// Padding cells fill the extra columns of a wide character and carry no text of their
			// own, so they are left out.
			if (~gc.flags & GRID_FLAG_PADDING)
				out.append((const char *)gc.data.data, gc.data.size);
		}
		return out;
	}
};

TEST_F(StatusTest, Geometry)
{
	const struct {
		long long lines;
		long long position;	// 0 top, 1 bottom
		uint32_t flags;
		// First tty row of the status line, or -1 when there is none. At the bottom it is the
		// height less the lines: 24 - 3 = 21 and 24 - 1 = 23.
		int at;
		u_int size;
	} cases[] = {
		{ 3, 1, 0, 21, 3 },
		{ 1, 1, 0, 23, 1 },
		{ 3, 0, 0, 0, 3 },
		{ 0, 1, 0, -1, 0 },
		{ 2, 1, CLIENT_CONTROL, -1, 0 },
		{ 2, 1, CLIENT_STATUS_OFF, -1, 0 },
	};
	for (const auto &t : cases) {
		SCOPED_TRACE(testing::Message() << t.lines << " lines at "
		    << t.position << " flags " << t.flags);
		set("status", t.lines);
		set("status-position", t.position);
		client *c = attached(80, 24, t.flags);
		EXPECT_EQ(status_at_line(c), t.at);
		EXPECT_EQ(status_line_size(c), t.size);
	}
}

TEST_F(StatusTest, RedrawsChangedLinesWithTheirRanges)
{
	client *c = attached(60, 24);
	ASSERT_TRUE(status_redraw(c));
	std::string line = row(&c->status.screen, 0);
	// Finding the text at position 0 makes this a prefix check; what the rest of the row holds is
	// left open.
	EXPECT_EQ(line.rfind("[work] 0:edit- 1:logs* ", 0), 0u) << line;
	EXPECT_EQ(status_redraw(c), false);	// nothing changed

	// Each window's entry is a range; "[work] " is the left range.
	style_range *sr = status_get_range(c, 7, 0);
	ASSERT_NE(sr, nullptr);
	EXPECT_EQ(sr->type, STYLE_RANGE_WINDOW);
	EXPECT_EQ(sr->argument, 0u);
	sr = status_get_range(c, 15, 0);
	ASSERT_NE(sr, nullptr);
	EXPECT_EQ(sr->argument, 1u);
	EXPECT_EQ(status_get_range(c, 30, 0), nullptr);
	EXPECT_EQ(status_get_range(c, 7, 5), nullptr);

	s->curw->window->name = "tail";
	EXPECT_TRUE(status_redraw(c));
	EXPECT_EQ(row(&c->status.screen, 0).rfind("[work] 0:edit- 1:tail* ",
	    0), 0u);

	// A new style redraws; more lines resize the screen.
	options_set_style(s->options, "status-style", false, "bg=red");
	EXPECT_TRUE(status_redraw(c));
	set("status", 2);
	EXPECT_TRUE(status_redraw(c));
	EXPECT_EQ(screen_size_y(&c->status.screen), 2u);
}

TEST_F(StatusTest, MessagesCoverTheLastLineForTheirDisplayTime)
{
	set("status", 2);
	options_set_number(s->options, "display-time", 50);
	client *c = attached(20, 24);
	ASSERT_TRUE(status_redraw(c));
	// Kept to show that a message covers only the last of the two lines and the one above is
	// carried over.
	std::string first = row(&c->status.screen, 0);

	c->flags &= ~CLIENT_REDRAW_ALL;
	status_message_set(c, "hello %d, a message cut at the width", 42);
	EXPECT_TRUE(c->flags & CLIENT_REDRAW_STATUS);
	EXPECT_NE(c->status.active, &c->status.screen);
	EXPECT_TRUE(status_message_redraw(c));
	EXPECT_FALSE(status_message_redraw(c));
	EXPECT_EQ(row(c->status.active, 0), first);
	// Cut to the 20 columns of the client, while the log entry below keeps the whole text.
	EXPECT_EQ(row(c->status.active, 1), "hello 42, a message ");
	ASSERT_FALSE(c->message_log.empty());
	EXPECT_EQ(c->message_log.back().msg,
	    "hello 42, a message cut at the width");

	// The timer takes it away and the status screen is active again.
	EXPECT_TRUE(test_loop_until([&] { return !c->message_string; }));
	EXPECT_EQ(c->status.active, &c->status.screen);
	EXPECT_TRUE(c->flags & CLIENT_REDRAW_WINDOW);

	// With display-time 0 a message stays until the next one.
	options_set_number(s->options, "display-time", 0);
	status_message_set(c, "first");
	status_message_set(c, "second");
	test_loop_turns();
	ASSERT_TRUE(c->message_string);
	EXPECT_EQ(*c->message_string, "second");
	// The second message replaces the first instead of stacking on it: two calls leave one
	// reference, so a single clear brings the count to 0.
	EXPECT_EQ(c->status.references, 1);
	status_message_clear(c);
	EXPECT_EQ(c->status.references, 0);
}

TEST_F(StatusTest, MessageWithTheStatusLineOffTakesOneLine)
{
	set("status", 0);
	client *c = attached(10, 5);
	status_message_set(c, "off");
	ASSERT_NE(c->status.active, &c->status.screen);
	EXPECT_EQ(screen_size_y(c->status.active), 1u);
	EXPECT_TRUE(status_message_redraw(c));
	EXPECT_EQ(row(c->status.active, 0), "off       ");
}

TEST_F(StatusTest, MessageLogKeepsTheLimit)
{
	options_set_number(global_options, "message-limit", 2);
	client *c = attached(80, 24);
	// Numbers run on when old entries are dropped: of m0 to m3 only the last two stay, and m3
	// still has number 3.
	for (int i = 0; i < 4; i++)
		status_message_set(c, "m%d", i);
	ASSERT_EQ(c->message_log.size(), 2u);
	EXPECT_EQ(c->message_log.front().msg, "m2");
	EXPECT_EQ(c->message_log.back().msg, "m3");
	EXPECT_EQ(c->message_log.back().msg_num, 3u);
}

TEST_F(StatusTest, TimerAsksForARedraw)
{
	client *c = attached(80, 24);
	// Cleared so that the check below can only pass if status_timer_start() sets it.
	c->flags &= ~CLIENT_REDRAW_STATUS;
	status_timer_start(c);
	EXPECT_TRUE(c->flags & CLIENT_REDRAW_STATUS);
	EXPECT_TRUE(evtimer_pending(c->status.timer.get(), nullptr));

	// No interval: no periodic redraw.
	set("status-interval", 0);
	status_timer_start(c);
	EXPECT_FALSE(evtimer_pending(c->status.timer.get(), nullptr));
}

}
