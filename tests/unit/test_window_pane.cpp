// Panes without programs: placement in the list, the mode stack, palette,
// search, the alternate screen and neighbours.
#include "object_world.h"

#include "modes/window_mode.h"
#include "server/spawn.h"
#include "terminal/colour.h"
#include "terminal/input.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

using PaneModel = ObjectWorld;

TEST_F(PaneModel, NewPanesGoBesideTheGivenOne)
{
	window *w = new_window(new_session("s"), 0, 2)->window;
	window_pane *a = w->panes[0], *b = w->panes[1];
	using list = std::vector<window_pane *>;

	window_pane *after = window_add_pane(w, a, 0, 0);
	EXPECT_EQ(w->panes, (list{a, after, b}));
	window_pane *before = window_add_pane(w, b, 0, SPAWN_BEFORE);
	EXPECT_EQ(w->panes, (list{a, after, before, b}));
	window_pane *end = window_add_pane(w, a, 0, SPAWN_FULLSIZE);
	EXPECT_EQ(w->panes.back(), end);
	window_pane *start = window_add_pane(w, b, 0,
	    SPAWN_BEFORE | SPAWN_FULLSIZE);
	EXPECT_EQ(w->panes.front(), start);

	EXPECT_EQ(a->sx, 80u);
	EXPECT_EQ(a->fd, -1);
	EXPECT_EQ(a->screen, &a->base);
	std::string id = "%" + std::to_string(b->id);
	EXPECT_EQ(window_pane_find_by_id_str(id.c_str()), b);
	EXPECT_EQ(window_pane_find_by_id_str("@0"), nullptr);
}

// A mode that records what is done to it.
std::vector<std::string> mode_calls;
screen mode_screen;

screen *
test_mode_init(window_mode_entry *wme, cmd_find_state *, args *)
{
	mode_calls.push_back(std::string("init ") + wme->mode->name);
	return &mode_screen;
}

void
test_mode_free(window_mode_entry *wme)
{
	mode_calls.push_back(std::string("free ") + wme->mode->name);
}

void
test_mode_resize(window_mode_entry *wme, u_int sx, u_int sy)
{
	mode_calls.push_back(std::string("resize ") + wme->mode->name + " " +
	    std::to_string(sx) + "x" + std::to_string(sy));
}

void
test_mode_key(window_mode_entry *wme, client *, session *, winlink *,
    key_code key, mouse_event *)
{
	mode_calls.push_back(std::string("key ") + wme->mode->name + " " +
	    std::to_string(key));
}

const window_mode mode_a = { "a-mode", nullptr, test_mode_init,
    test_mode_free, test_mode_resize, test_mode_key, nullptr, nullptr,
    nullptr };
const window_mode mode_b = { "b-mode", nullptr, test_mode_init,
    test_mode_free, test_mode_resize, test_mode_key, nullptr, nullptr,
    nullptr };

TEST_F(PaneModel, ModeStack)
{
	mode_calls.clear();
	window_pane *wp = new_window(new_session("s"))->window->active;

	EXPECT_EQ(window_pane_set_mode(wp, &mode_a, nullptr, nullptr), 0);
	EXPECT_EQ(window_pane_set_mode(wp, &mode_a, nullptr, nullptr), 1);
	EXPECT_EQ(window_pane_set_mode(wp, &mode_b, nullptr, nullptr), 0);
	EXPECT_EQ(wp->screen, &mode_screen);
	EXPECT_NE(wp->modetimer, nullptr);

	// Raising a lower mode does not initialise it again.
	EXPECT_EQ(window_pane_set_mode(wp, &mode_a, nullptr, nullptr), 0);
	EXPECT_EQ(wp->modes.front()->mode, &mode_a);

	// Keys go to the top mode, without the xterm flag.
	EXPECT_EQ(window_pane_key(wp, nullptr, nullptr, nullptr,
	    'x' | KEYCODE_XTERM, nullptr), 0);

	window_pane_resize(wp, 40, 10);
	window_pane_reset_mode(wp);
	EXPECT_EQ(wp->modes.size(), 1u);
	window_pane_reset_mode(wp);
	EXPECT_TRUE(wp->modes.empty());
	EXPECT_EQ(wp->screen, &wp->base);
	EXPECT_EQ(wp->modetimer, nullptr);
	EXPECT_TRUE(wp->flags & PANE_REDRAW);

	EXPECT_EQ(mode_calls, (std::vector<std::string>{
	    "init a-mode", "init b-mode", "key a-mode 120",
	    "resize a-mode 40x10", "free a-mode", "resize b-mode 40x10",
	    "free b-mode"}));
}

TEST_F(PaneModel, KeysWithoutProgramAreDropped)
{
	window_pane *wp = new_window(new_session("s"))->window->active;
	EXPECT_EQ(window_pane_key(wp, nullptr, nullptr, nullptr, 'a',
	    nullptr), 0);
	EXPECT_EQ(window_pane_key(wp, nullptr, nullptr, nullptr,
	    keyc_mouse(key_mouse_kind::down1, key_mouse_place::pane), nullptr), -1);
}

// Each pane's terminal is one end of a socket pair; the test reads what the
// pane's program would.
struct fake_programs {
	std::vector<int> far;

	explicit fake_programs(window *w)
	{
		for (window_pane *wp : w->panes) {
			int sv[2];
			EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
			wp->fd = sv[0];
			window_pane_set_event(wp);
			far.push_back(sv[1]);
		}
	}
	~fake_programs()
	{
		for (int fd : far)
			close(fd);
	}

	// What each pane's program has read since the last call.
	std::vector<std::string>
	read_all()
	{
		test_loop_turns();
		std::vector<std::string> out;
		for (int fd : far) {
			char buf[64];
			ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
			out.emplace_back(buf, n > 0 ? (size_t)n : 0);
		}
		return out;
	}
};

TEST_F(PaneModel, SynchronizedKeysReachEveryPaneThatTakesInput)
{
	window *w = new_window(new_session("s"), 0, 5)->window;
	fake_programs programs(w);
	window_pane *target = w->panes[0];
	using seen = std::vector<std::string>;

	auto key = [&](key_code k) {
		EXPECT_EQ(window_pane_key(target, nullptr, nullptr, nullptr, k,
		    nullptr), 0);
		return programs.read_all();
	};

	EXPECT_EQ(key('a'), (seen{"a", "", "", "", ""}));

	options_set_number(w->options, "synchronize-panes", 1);
	EXPECT_EQ(key('b'), (seen{"b", "b", "b", "b", "b"}));

	// Not a pane in a mode, one whose input is off, nor a dead one.
	mode_calls.clear();
	ASSERT_EQ(window_pane_set_mode(w->panes[2], &mode_a, nullptr, nullptr),
	    0);
	w->panes[3]->flags |= PANE_INPUTOFF;
	window_pane *dead = w->panes[4];
	dead->event.reset();
	close(dead->fd);
	dead->fd = -1;
	EXPECT_EQ(key('c'), (seen{"c", "c", "", "", ""}));
	EXPECT_EQ(mode_calls, std::vector<std::string>{"init a-mode"});

	// Zoomed, only the pane shown takes the key.
	window_set_active_pane(w, target, 0);
	w->flags |= WINDOW_ZOOMED;
	EXPECT_EQ(key('d'), (seen{"d", "", "", "", ""}));
	w->flags &= ~WINDOW_ZOOMED;
	window_pane_reset_mode(w->panes[2]);
}

TEST_F(PaneModel, Palette)
{
	window_pane *wp = new_window(new_session("s"))->window->active;
	EXPECT_EQ(window_pane_get_palette(wp, 1), -1);

	window_pane_set_palette(wp, 13, 0x123456 | COLOUR_FLAG_RGB);
	window_pane_set_palette(wp, 3, 0x10 | COLOUR_FLAG_RGB);
	window_pane_set_palette(wp, 200, 0x20 | COLOUR_FLAG_RGB);
	window_pane_set_palette(wp, 256, 1);
	struct {
		int colour;
		int got;
	} cases[] = {
		{95, 0x123456 | COLOUR_FLAG_RGB},
		{3, 0x10 | COLOUR_FLAG_RGB},
		{200 | COLOUR_FLAG_256, 0x20 | COLOUR_FLAG_RGB},
		{13 | COLOUR_FLAG_256, 0x123456 | COLOUR_FLAG_RGB},
		{8, -1},
		{200, -1},
		{256, -1},
		{4, -1},
		{-1, -1},
	};
	for (const auto &tc : cases)
		EXPECT_EQ(window_pane_get_palette(wp, tc.colour), tc.got) <<
		    tc.colour;

	window_pane_unset_palette(wp, 3);
	EXPECT_EQ(window_pane_get_palette(wp, 3), -1);
	window_pane_reset_palette(wp);
	EXPECT_EQ(window_pane_get_palette(wp, 95), -1);
}

// Feeds text to a pane as if its program wrote it.
void
pane_write(window_pane *wp, std::string_view text)
{
	input_parse_buffer(wp->ictx, (const u_char *)text.data(), text.size());
}

TEST_F(PaneModel, SearchTheVisibleLines)
{
	window_pane *wp = new_window(new_session("s"), 0, 1, 20, 4)->window->active;
	pane_write(wp, "one\r\nxabcx\r\nABC   \r\nlast");

	EXPECT_EQ(window_pane_search(wp, "abc", false, false), 2u);
	EXPECT_EQ(window_pane_search(wp, "ABC", false, true), 3u);
	EXPECT_EQ(window_pane_search(wp, "^ABC$", true, false), 3u);
	EXPECT_EQ(window_pane_search(wp, "^abc$", true, true), 3u);
	EXPECT_EQ(window_pane_search(wp, "^abc$", true, false), 0u);
	EXPECT_EQ(window_pane_search(wp, "(", true, false), 0u);
	EXPECT_EQ(window_pane_search(wp, "nothing", false, false), 0u);
}

TEST_F(PaneModel, AlternateScreen)
{
	window_pane *wp = new_window(new_session("s"), 0, 1, 20, 5)->window->active;
	pane_write(wp, "normal\r\n\x1b[3;4H");

	// Entering twice keeps the first saved grid.
	pane_write(wp, "\x1b[?1049h" "alt");
	grid *saved = wp->saved_grid;
	ASSERT_NE(saved, nullptr);
	pane_write(wp, "\x1b[?1049h");
	EXPECT_EQ(wp->saved_grid, saved);
	EXPECT_EQ(grid_view_string_cells(wp->base.grid, 0, 0, 6), "");

	// A smaller screen clamps the saved cursor.
	window_pane_resize(wp, 2, 2);
	pane_write(wp, "\x1b[?1049l");
	EXPECT_EQ(wp->saved_grid, nullptr);
	EXPECT_EQ(wp->base.cx, 1u);
	EXPECT_EQ(wp->base.cy, 1u);
	window_pane_resize(wp, 20, 5);
	EXPECT_EQ(grid_view_string_cells(wp->base.grid, 0, 0, 6), "normal");

	// Leaving with alternate-screen turned off meanwhile does nothing.
	pane_write(wp, "\x1b[?1049h");
	options_set_number(wp->options, "alternate-screen", 0);
	pane_write(wp, "\x1b[?1049l");
	EXPECT_NE(wp->saved_grid, nullptr);
}

// Panes of a 81x24 window: a top-left, b top-right, c across the bottom.
//
//   a: 0,0 40x11   b: 41,0 40x11   c: 0,12 81x12
TEST_F(PaneModel, Neighbours)
{
	window *w = new_window(new_session("s"), 0, 3, 81, 24)->window;
	window_pane *a = w->panes[0], *b = w->panes[1], *c = w->panes[2];
	auto place = [](window_pane *wp, u_int x, u_int y, u_int sx, u_int sy) {
		wp->xoff = x;
		wp->yoff = y;
		window_pane_resize(wp, sx, sy);
	};
	place(a, 0, 0, 40, 11);
	place(b, 41, 0, 40, 11);
	place(c, 0, 12, 81, 12);

	EXPECT_EQ(window_pane_find_right(a), b);
	EXPECT_EQ(window_pane_find_left(a), b);
	EXPECT_EQ(window_pane_find_down(a), c);
	// Off the top: wraps to the bottom.
	EXPECT_EQ(window_pane_find_up(a), c);
	EXPECT_EQ(window_pane_find_down(c), a);
	EXPECT_EQ(window_pane_find_left(c), nullptr);

	// Of several touching, the most recently active.
	window_set_active_pane(w, b, 0);
	EXPECT_EQ(window_pane_find_up(c), b);
	window_set_active_pane(w, a, 0);
	EXPECT_EQ(window_pane_find_up(c), a);

	// With the border status line at the top, the top row is 1.
	options_set_number(w->options, "pane-border-status", 1);
	place(a, 0, 1, 40, 10);
	place(b, 41, 1, 40, 10);
	EXPECT_EQ(window_pane_find_up(b), c);
	EXPECT_EQ(window_pane_find_down(c), a);
}

} // namespace
