// The write context and its pane: output that moves the cursor keeps the
// window's offset timer armed.
#include "object_world.h"

#include "terminal/input.h"

#include <event2/event.h>

namespace {

using ScreenWritePane = ObjectWorld;

// The pane is told of cursor moves once a burst of output (more would
// change nothing before the event loop runs): every burst must still arm a
// timer that has run or been taken off since the last.
TEST_F(ScreenWritePane, EveryBurstThatMovesTheCursorArmsTheOffsetTimer)
{
	window_pane *wp = new_window(new_session("s"), 0, 1, 20, 4)->window->active;
	window *w = wp->window;
	auto write = [wp](std::string_view text) {
		input_parse_buffer(wp->ictx, (const u_char *)text.data(),
		    text.size());
	};

	write("one\r\ntwo");
	ASSERT_NE(w->offset_timer, nullptr);
	EXPECT_TRUE(evtimer_pending(w->offset_timer.get(), nullptr));

	for (const char *text : { "x", "\r\n", "\x1b[2;3H", "\xe4\xb8\xad" }) {
		evtimer_del(w->offset_timer.get());
		write(text);
		EXPECT_TRUE(evtimer_pending(w->offset_timer.get(), nullptr))
		    << testing::PrintToString(text);
	}

	// Output that leaves the cursor where it is arms nothing.
	evtimer_del(w->offset_timer.get());
	write("\x1b[m");
	EXPECT_FALSE(evtimer_pending(w->offset_timer.get(), nullptr));
}

} // namespace
