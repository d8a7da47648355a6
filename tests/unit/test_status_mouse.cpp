// What a click on the status line hits: the range drawn under it.
#include "object_world.h"

#include "commands/key_code.h"
#include "server/server_client.h"
#include "terminal/mouse_event.h"
#include "terminal/status.h"

#include <clocale>

namespace {

class StatusMouse : public ObjectWorld {};

TEST_F(StatusMouse, ClicksFallOnTheRangesDrawn)
{
	ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	session *s = new_session("work");
	new_window(s, 0)->window->name = "edit";
	winlink *logs = new_window(s, 1);
	logs->window->name = "logs";
	session_select(s, 1);

	// On the stack and never passed to add_client(), so status_free() is all the cleanup it needs.
	client c;
	c.session = s;
	tty_set_size(&c.tty, 60, 24, 0, 0);
	status_init(&c);
	ASSERT_TRUE(status_redraw(&c));

	const struct {
		u_int x;
		bool key;
		key_mouse_place where;
		// The window's id, not its index in the session, or -1 when the click hits no window.
		// Column 15 is where "1:logs*" starts.
		int w;
	} cases[] = {
		{ 0, true, key_mouse_place::status_left, -1 },	// "[work] "
		{ 15, true, key_mouse_place::status, (int)logs->window->id },
		{ 30, true, key_mouse_place::status_default, -1 },
	};
	for (const auto &t : cases) {
		mouse_event m;
		// No case expects pane, so a call that leaves it untouched fails the check.
		key_mouse_place where = key_mouse_place::pane;
		EXPECT_EQ(status_mouse_place(&c, &m, t.x, 0, &where), t.key)
		    << t.x;
		EXPECT_EQ(where, t.where) << t.x;
		EXPECT_EQ(m.w, t.w) << t.x;
	}
	status_free(&c);
}

}
