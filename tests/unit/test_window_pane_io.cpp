// Reading a pane's program output: straight from the descriptor into the
// pane's buffer, a few reads each time the loop finds it readable, parsed
// whole and in order; replies go back to the program; the end of the
// output marks the pane exited, and a pane kept after exit shows all the
// program wrote.
#include "object_world.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

class PaneReading : public ObjectWorld {
protected:
	window_pane *wp = nullptr;
	int far = -1;	// the program's end

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		wp = new_window(new_session("s"))->window->active;
		int sv[2];
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
		int size = 256 * 1024;
		setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
		setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
		wp->fd = sv[0];
		window_pane_set_event(wp);
		far = sv[1];
	}

	void
	TearDown() override
	{
		if (far != -1)
			close(far);
		ObjectWorld::TearDown();
	}

	void
	program_writes(const std::string &text)
	{
		size_t off = 0;
		while (off < text.size()) {
			ssize_t n = write(far, text.data() + off,
			    text.size() - off);
			ASSERT_GT(n, 0);
			off += (size_t)n;
		}
	}

	int
	waiting()
	{
		int n = 0;
		if (wp->fd == -1 || ioctl(wp->fd, FIONREAD, &n) == -1)
			return -1;
		return n;
	}

	// Turns the loop until cond holds or ten seconds pass.
	template <class F>
	bool
	until(F cond)
	{
		auto end = std::chrono::steady_clock::now() +
		    std::chrono::seconds(10);
		while (!cond()) {
			if (std::chrono::steady_clock::now() > end)
				return false;
			event_base_loop(test_event_base(), EVLOOP_ONCE |
			    EVLOOP_NONBLOCK);
		}
		return true;
	}

	std::string
	line(u_int y)
	{
		std::string text = grid_view_string_cells(wp->base.grid, 0, y,
		    wp->sx);
		while (!text.empty() && text.back() == ' ')
			text.pop_back();
		return text;
	}

	static std::string
	numbered(u_int from, u_int to)
	{
		std::string text;
		char buf[32];
		for (u_int i = from; i < to; i++) {
			snprintf(buf, sizeof buf, "line %05u\r\n", i);
			text += buf;
		}
		return text;
	}
};

TEST_F(PaneReading, AFewReadsAWakeupAllParsedInOrder)
{
	// 12 bytes a line: far more than one wakeup takes.
	std::string text = numbered(0, 8000);
	program_writes(text);
	ASSERT_TRUE(until([&] { return waiting() == (int)text.size(); }));

	event_base_loop(test_event_base(), EVLOOP_ONCE | EVLOOP_NONBLOCK);
	EXPECT_EQ(waiting(), (int)(text.size() -
	    WINDOW_PANE_READS * WINDOW_PANE_READ_MAX));

	ASSERT_TRUE(until([&] { return waiting() == 0; }));
	EXPECT_EQ(line(wp->sy - 2), "line 07999");
	EXPECT_EQ(line(wp->sy - 3), "line 07998");
	EXPECT_EQ(wp->event.len, 0u);
	EXPECT_TRUE(wp->flags & PANE_CHANGED);
}

TEST_F(PaneReading, RepliesGoBackToTheProgram)
{
	program_writes("abc\033[6n");
	char buf[32] = {};
	ASSERT_TRUE(until([&] {
		return recv(far, buf, sizeof buf - 1, MSG_DONTWAIT) > 0;
	}));
	EXPECT_STREQ(buf, "\033[1;4R");
}

TEST_F(PaneReading, EndOfOutputMarksExitedAndKeptPaneShowsItAll)
{
	options_set_number(wp->window->options, "remain-on-exit", 1);
	program_writes(numbered(0, 3000) + "last words");
	close(far);
	far = -1;

	ASSERT_TRUE(until([&] { return (wp->flags & PANE_EXITED) != 0; }));
	EXPECT_EQ(wp->fd, -1);
	EXPECT_EQ(wp->event, nullptr);
	EXPECT_EQ(line(wp->base.cy), "last words");
}

} // namespace
