// The reads of one wakeup are parsed together, so a terminal showing the
// pane is drawn once for all of them: lines that scroll away within the
// wakeup are never sent, the final rows are.
#include "object_world.h"

#include "terminal/screen_write.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string pane_read_batch_sent;

void
pane_read_batch_watch(tty_cmd cmd, const tty_ctx *ctx, void *)
{
	if (cmd == tty_cmd::cells)
		pane_read_batch_sent.append((const char *)ctx->ptr, ctx->num);
}

TEST_F(ObjectWorld, PaneReadsOfOneWakeupAreDrawnOnce)
{
	window_pane *wp = new_window(new_session("s"))->window->active;
	int sv[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
	wp->fd = sv[0];
	window_pane_set_event(wp);

	// 12 bytes a line: one wakeup takes 4 * 4096 bytes, 1365 lines and
	// a part; one read alone would end at line 340.
	std::string text;
	char buf[32];
	for (u_int i = 0; i < 1500; i++) {
		snprintf(buf, sizeof buf, "line %05u\r\n", i);
		text += buf;
	}
	ASSERT_EQ(write(sv[1], text.data(), text.size()), (ssize_t)text.size());

	pane_read_batch_sent.clear();
	auto old = screen_write_set_observer({ pane_read_batch_watch, nullptr });
	event_base_loop(test_event_base(), EVLOOP_ONCE | EVLOOP_NONBLOCK);
	screen_write_set_observer(old);

	size_t lines = WINDOW_PANE_READS * WINDOW_PANE_READ_MAX / 12;
	u_int rows = screen_size_y(&wp->base);
	for (u_int i : { 0u, 340u, (u_int)(lines - rows - 1) }) {
		snprintf(buf, sizeof buf, "line %05u", i);
		EXPECT_EQ(pane_read_batch_sent.find(buf), std::string::npos)
		    << buf;
	}
	// The rows on the screen at the end: all sent, the last one cut
	// where the wakeup's bytes end.
	for (size_t i = lines - rows + 1; i < lines; i++) {
		snprintf(buf, sizeof buf, "line %05zu", i);
		EXPECT_NE(pane_read_batch_sent.find(buf), std::string::npos)
		    << buf;
	}
	close(sv[1]);
}

}
