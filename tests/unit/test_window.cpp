// Windows and winlinks: index allocation, stepping, shuffling, references,
// the active pane, zoom, flag characters and panes by position.
#include "object_world.h"

#include <climits>

namespace {

using WindowModel = ObjectWorld;

// A negative index asks for a search that starts at -1 - idx: -1 starts at 0 and -5 at 4. With 0,
// 1 and 3 taken, -1 passes 0 and 1 and gets 2, while -5 gets 4 at once. An index of zero or more
// is taken exactly or refused, so asking for 3 again gives null.
TEST_F(WindowModel, WinlinkAddTakesFreeIndexes)
{
	struct {
		std::vector<int> taken;
		int asked;
		int got;	// -1: none
	} cases[] = {
		{{0, 1, 3}, -1, 2},
		{{0, 1, 3}, -5, 4},
		{{0, 1, 3}, 3, -1},
		{{0, 1, 3}, 7, 7},
		{{}, -1, 0},
		// Counting up passes from the largest index to 0.
		{{INT_MAX}, -1 - INT_MAX, 0},
		{{INT_MAX, 0}, -1 - INT_MAX, 1},
	};
	for (const auto &tc : cases) {
		winlinks wwl;
		for (int idx : tc.taken)
			winlink_add(&wwl, idx);
		winlink *wl = winlink_add(&wwl, tc.asked);
		if (tc.got == -1) {
			EXPECT_EQ(wl, nullptr) << tc.asked;
		} else {
			ASSERT_NE(wl, nullptr) << tc.asked;
			EXPECT_EQ(wl->idx, tc.got) << tc.asked;
		}
		// Each removal takes the entry out of the map, so begin() is fetched anew on each round
		// instead of stepping an iterator that the removal would invalidate.
		while (!wwl.empty())
			winlink_remove(&wwl, wwl.begin()->second);
	}
}

TEST_F(WindowModel, StepsByNumberWrap)
{
	session *s = new_session("s");
	winlink *a = new_window(s, 1);
	winlink *b = new_window(s, 4);
	winlink *c = new_window(s, 9);
	EXPECT_EQ(winlink_next_by_number(c, s, 1), a);
	// More steps than there are winlinks go round again: from 1 the four steps visit 4, 9, 1 and
	// 4.
	EXPECT_EQ(winlink_next_by_number(a, s, 4), b);
	EXPECT_EQ(winlink_previous_by_number(a, s, 1), c);
	EXPECT_EQ(winlink_previous_by_number(c, s, 2), a);
}

TEST_F(WindowModel, ShuffleUpFreesTheIndexAfter)
{
	session *s = new_session("s");
	winlink *two = new_window(s, 2);
	window *w3 = new_window(s, 3)->window;
	window *w5 = new_window(s, 5)->window;
	// Only the run of indexes directly after 2 has to move: 3 goes to 4, which was free, so the
	// window at 5 stays where it is.
	EXPECT_EQ(winlink_shuffle_up(s, two), 3);
	EXPECT_EQ(indexes(s), (std::vector<int>{2, 4, 5}));
	EXPECT_EQ(winlink_find_by_index(&s->windows, 4)->window, w3);
	EXPECT_EQ(winlink_find_by_index(&s->windows, 5)->window, w5);
	notified();
	EXPECT_EQ(w3->references, 1u);
	EXPECT_EQ(winlink_shuffle_up(s, nullptr), -1);
}

TEST_F(WindowModel, WindowLivesWhileLinked)
{
	session *a = new_session("a");
	session *b = new_session("b");
	winlink *wl = new_window(a, 0, 2);
	window *w = wl->window;
	// The id is kept apart because w may no longer be followed once the last link is gone; the
	// final lookup needs only the number.
	u_int id = w->id;
	std::string cause;
	winlink *wl2 = session_attach(b, w, 0, &cause);
	ASSERT_NE(wl2, nullptr);
	notified();
	EXPECT_EQ(w->references, 2u);
	// A second window in each session leaves it something to hold when the shared window is
	// detached. Their two panes are also the ones counted at the end, after both panes of the
	// shared window have gone with it.
	new_window(a, 1);
	new_window(b, 1);

	session_detach(a, wl);
	notified();
	EXPECT_EQ(window_find_by_id(id), w);
	EXPECT_EQ(w->references, 1u);
	session_detach(b, wl2);
	notified();
	EXPECT_EQ(window_find_by_id(id), nullptr);
	EXPECT_EQ(all_window_panes.size(), 2u);
}

TEST_F(WindowModel, FindByIdString)
{
	window *w = new_window(new_session("s"))->window;
	std::string id = "@" + std::to_string(w->id);
	EXPECT_EQ(window_find_by_id_str(id.c_str()), w);
	// The last of these is 2^32, one more than a 32-bit id can hold; it must be refused and not
	// wrap round to window 0.
	for (const char *bad : {"1", "@", "@x", "%0", "@4294967296"})
		EXPECT_EQ(window_find_by_id_str(bad), nullptr) << bad;
}

TEST_F(WindowModel, LosingTheActivePane)
{
	window *w = new_window(new_session("s"), 0, 3)->window;
	window_pane *p0 = w->panes[0], *p1 = w->panes[1], *p2 = w->panes[2];

	// The last pane takes over.
	window_set_active_pane(w, p2, 0);
	// Going from p2 to p1 records p2 as the last pane, which makes it the successor when p1 is
	// removed. Once p2 is active again it can't be the last pane too, so that is cleared.
	window_set_active_pane(w, p1, 0);
	EXPECT_EQ(w->last, p2);
	window_remove_pane(w, p1);
	EXPECT_EQ(w->active, p2);
	EXPECT_EQ(w->last, nullptr);

	// No last pane: the one before; the first pane: the one after.
	window_pane *p3 = window_add_pane(w, p2, 0, 0);
	// The new pane goes in right after p2 without becoming active, so removing p2 still has to
	// choose a successor.
	EXPECT_EQ(w->panes, (std::vector<window_pane *>{p0, p2, p3}));
	window_remove_pane(w, p2);
	EXPECT_EQ(w->active, p0);
	window_remove_pane(w, p0);
	EXPECT_EQ(w->active, p3);
}

TEST_F(WindowModel, ZoomAndUnzoom)
{
	window *w = new_window(new_session("s"), 0, 2)->window;
	window_pane *p0 = w->panes[0], *p1 = w->panes[1];

	EXPECT_EQ(window_unzoom(w), -1);
	EXPECT_EQ(window_zoom(p1), 0);
	EXPECT_EQ(w->active, p1);
	EXPECT_TRUE(w->flags & WINDOW_ZOOMED);
	EXPECT_FALSE(window_pane_visible(p0));
	EXPECT_TRUE(window_pane_visible(p1));
	EXPECT_EQ(window_zoom(p0), -1);

	// Pushing unzooms the window and returns 1 because there was a zoom to bring back, which the
	// pop then does. On a window that isn't zoomed both return 0 and change nothing.
	EXPECT_EQ(window_push_zoom(w, 1), 1);
	EXPECT_FALSE(w->flags & WINDOW_ZOOMED);
	EXPECT_EQ(window_pop_zoom(w), 1);
	EXPECT_TRUE(w->flags & WINDOW_ZOOMED);
	EXPECT_EQ(window_unzoom(w), 0);
	EXPECT_EQ(window_push_zoom(w, 1), 0);
	EXPECT_EQ(window_pop_zoom(w), 0);

	window *one = new_window(new_session("t"))->window;
	// A window with a single pane has nothing to hide, so zooming is refused and the flag stays
	// clear.
	EXPECT_EQ(window_zoom(one->panes[0]), -1);
	EXPECT_FALSE(one->flags & WINDOW_ZOOMED);
}

TEST_F(WindowModel, PrintableFlags)
{
	session *s = new_session("s");
	winlink *a = new_window(s, 0, 2);
	winlink *b = new_window(s, 1);
	// Selecting 1 and then 0 makes window 0 the current one, shown as "*", and window 1 the last
	// one, shown as "-".
	session_select(s, 1);
	session_select(s, 0);

	a->flags |= WINLINK_BELL;
	window_zoom(a->window->panes[1]);
	EXPECT_STREQ(window_printable_flags(a), "!*Z");
	b->flags |= WINLINK_ACTIVITY;
	EXPECT_STREQ(window_printable_flags(b), "#-");

	server_set_marked(s, b, b->window->active);
	EXPECT_STREQ(window_printable_flags(b), "#-M");
}

// Three panes side by side in an 80x24 window: 0-25, 27-52, 54-79.
void
lay_out_columns(window *w)
{
	u_int x = 0;
	for (window_pane *wp : w->panes) {
		wp->xoff = x;
		wp->yoff = 0;
		window_pane_resize(wp, 26, 24);
		// The step is 26 columns of pane and one of border, so the panes start at 0, 27 and 54 and
		// the third ends at column 79.
		x += 27;
	}
}

TEST_F(WindowModel, PaneAtPointAndByWord)
{
	window *w = new_window(new_session("s"), 0, 3)->window;
	lay_out_columns(w);
	window_pane *p0 = w->panes[0], *p1 = w->panes[1], *p2 = w->panes[2];

	// The border column right of a pane counts as that pane's.
	EXPECT_EQ(window_get_active_at(w, 26, 5), p0);
	EXPECT_EQ(window_get_active_at(w, 27, 5), p1);

	struct {
		const char *word;
		window_pane *wp;
	} cases[] = {
		{"left", p0}, {"right", p2}, {"TOP", p1}, {"bottom", p1},
		{"top-left", p0}, {"bottom-right", p2}, {"middle", nullptr},
	};
	// Words are matched without regard to case. "top" and "bottom" name no side and find p1, which
	// holds the middle column, 80 / 2 = 40; a word that isn't a known position gives null.
	for (const auto &tc : cases)
		EXPECT_EQ(window_find_string(w, tc.word), tc.wp) << tc.word;
}

TEST_F(WindowModel, PaneIndexesFromBase)
{
	window *w = new_window(new_session("s"), 0, 3)->window;
	// With a base of 1 the panes are numbered 1 to 3, so index 0 lies below the first pane and
	// finds nothing.
	options_set_number(w->options, "pane-base-index", 1);
	u_int idx;
	EXPECT_EQ(window_pane_index(w->panes[2], &idx), 0);
	EXPECT_EQ(idx, 3u);
	EXPECT_EQ(window_pane_at_index(w, 1), w->panes[0]);
	EXPECT_EQ(window_pane_at_index(w, 0), nullptr);
	EXPECT_EQ(window_pane_next_by_number(w, w->panes[2], 1), w->panes[0]);
	// Four steps back from the first of three panes visit p2, p1, p0 and p2.
	EXPECT_EQ(window_pane_previous_by_number(w, w->panes[0], 4),
	    w->panes[2]);
	EXPECT_EQ(window_pane_next_by_number(w, w->panes[1], 0), w->panes[1]);
}

} // namespace
