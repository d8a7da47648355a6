// The buffer and client choosers, entered by their commands and driven by
// keys on the pane.
#include "command_world.h"

#include "modes/window_mode.h"
#include "modes/window_tree.h"
#include "server/paste.h"
#include "terminal/grid.h"

#include <string>

namespace {

class ChooserTest : public CommandWorld {
protected:
	static std::string
	row(screen *s, u_int y)
	{
		std::string out;
		for (u_int x = 0; x < screen_size_x(s); x++) {
			grid_cell gc;
			grid_view_get_cell(s->grid, x, y, &gc);
			out.append((const char *)gc.data.data, gc.data.size);
		}
		while (!out.empty() && out.back() == ' ')
			out.pop_back();
		return out;
	}

	window_pane *
	pane_of(const char *name)
	{
		window_pane *wp = session_find(name)->curw->window->active;
		window_pane_resize(wp, 80, 24);
		return wp;
	}

	void
	key(window_pane *wp, key_code k)
	{
		window_pane_key(wp, nullptr, nullptr, nullptr, k, nullptr);
	}
};

TEST_F(ChooserTest, BufferChooser)
{
	make_session("s");
	window_pane *wp = pane_of("s");

	// No buffers: nothing to choose, the pane stays as it was.
	run(nullptr, "choose-buffer -t s");
	EXPECT_TRUE(wp->modes.empty());

	run(nullptr, "set-buffer -b big 'a longer text'");
	run(nullptr, "set-buffer -b small x");
	run(nullptr, "choose-buffer -t s -O size -r -F '#{buffer_sample}'");
	ASSERT_FALSE(wp->modes.empty());
	EXPECT_STREQ(wp->modes.front()->mode->name, "buffer-mode");
	EXPECT_EQ(row(wp->screen, 0), "(0)  small: x");
	EXPECT_EQ(row(wp->screen, 1), "(1)  big: a longer text");
	// The preview box shows the current buffer's text.
	EXPECT_EQ(row(wp->screen, 13).substr(0, 4), "x x ");

	key(wp, 'd');
	EXPECT_EQ(paste_get_name("small"), nullptr);
	EXPECT_EQ(row(wp->screen, 0), "(0)  big: a longer text");
	key(wp, 'd');
	EXPECT_EQ(paste_walk(nullptr), nullptr);
	EXPECT_TRUE(wp->modes.empty());	// the last buffer went
}

TEST_F(ChooserTest, ClientChooserHoldsItsClients)
{
	client *a = attached_client("a", "s");
	client *b = attached_client("b", "s");
	window_pane *wp = pane_of("s");
	int held = a->references;

	run(nullptr, "choose-client -t s -F 'x'");
	ASSERT_FALSE(wp->modes.empty());
	EXPECT_EQ(row(wp->screen, 0), "(0)  a: x");
	EXPECT_EQ(row(wp->screen, 1), "(1)  b: x");
	EXPECT_EQ(a->references, held + 1);
	int b_held = b->references;

	key(wp, 'd');	// detaches a, which leaves the list
	EXPECT_TRUE(a->flags & CLIENT_DETACHING);
	EXPECT_EQ(row(wp->screen, 0), "(0)  b: x");
	EXPECT_EQ(row(wp->screen, 1), "");

	key(wp, 'q');
	EXPECT_TRUE(wp->modes.empty());
	EXPECT_EQ(b->references, b_held - 1);
}

TEST_F(ChooserTest, TreeChooserEnterSwitchesAndQLeaves)
{
	client *c = attached_client("c", "s");
	make_session("t");
	window_pane *wp = pane_of("s");

	run(c, "choose-tree -s -t s");
	ASSERT_FALSE(wp->modes.empty());
	EXPECT_EQ(row(wp->screen, 0).substr(0, 8), "(0)  + s");
	EXPECT_EQ(row(wp->screen, 1).substr(0, 8), "(1)  + t");
	window_pane_key(wp, c, nullptr, nullptr, '1', nullptr);
	EXPECT_TRUE(wp->modes.empty());
	run(c, "display-message x");	// runs what the choice queued
	EXPECT_EQ(c->session, session_find("t"));

	run(c, "choose-tree -t s");
	key(wp, 'q');
	EXPECT_TRUE(wp->modes.empty());
}

}

namespace {

TEST_F(ChooserTest, TreeKillAndCommandAnswers)
{
	client *c = attached_client("c", "s");
	window_pane *wp = pane_of("s");
	window *w = wp->window;
	ASSERT_EQ(w->panes.size(), 2u);
	u_int other = (w->panes[0] == wp ? w->panes[1] : w->panes[0])->id;

	run(c, "choose-tree -t s");
	window_mode_entry *wme = wp->modes.front().get();
	key(wp, 'j');	// from the target pane to the other one
	for (const char *answer : { "yes", "n", "", "yY" }) {
		window_tree_kill_answer(window_tree_prompt_hold(wme), c, answer,
		    0);
	}
	run(c, "display-message x");
	EXPECT_EQ(w->panes.size(), 2u);
	window_tree_kill_answer(window_tree_prompt_hold(wme), c, "Y", 0);
	run(c, "display-message x");
	EXPECT_EQ(w->panes.size(), 1u);
	EXPECT_EQ(window_pane_find_by_id(other), nullptr);

	// The current line is now the window (its only pane has no line).
	window_tree_command_answer(window_tree_prompt_hold(wme), c,
	    "rename-window -t '%%' renamed");
	run(c, "display-message x");
	EXPECT_EQ(w->name, "renamed");

	// An answer after the mode has gone does nothing.
	window_tree_modedata *held = window_tree_prompt_hold(wme);
	key(wp, 'q');
	ASSERT_TRUE(wp->modes.empty());
	window_tree_kill_answer(held, c, "y", 0);
	run(c, "display-message x");
	EXPECT_EQ(session_find("s")->curw->window, w);
}

}

namespace {

// Killing the tagged panes, the chooser's own first, ends the mode in the
// middle of the kills.
TEST_F(ChooserTest, TreeKillsTheChoosersOwnPane)
{
	client *c = attached_client("c", "s");
	make_session("t");
	window_pane *wp = pane_of("s");
	window *w = wp->window;
	ASSERT_EQ(w->panes[0], wp);

	run(c, "choose-tree -t s");
	window_mode_entry *wme = wp->modes.front().get();
	// Lines: s, its window, its two panes (the current line), t, ...
	key(wp, 't');
	key(wp, 'j');
	key(wp, 't');
	window_tree_kill_answer(window_tree_prompt_hold(wme), c, "y", 1);
	run(c, "display-message x");
	EXPECT_EQ(session_find("s"), nullptr);
	EXPECT_NE(session_find("t"), nullptr);
}

}

namespace {

// The item menu's Select and Expand do what Enter and Right do.
TEST_F(ChooserTest, TreeMenuSelectAndExpand)
{
	client *c = attached_client("c", "s");
	make_session("t");
	window_pane *wp = pane_of("s");

	run(c, "choose-tree -s -t s");
	EXPECT_EQ(row(wp->screen, 1).substr(0, 8), "(1)  + t");
	window_pane_key(wp, c, nullptr, nullptr, 'R', nullptr);
	EXPECT_EQ(row(wp->screen, 0).substr(0, 8), "(0)  - s");
	window_pane_key(wp, c, nullptr, nullptr, KEYC_END, nullptr);
	window_pane_key(wp, c, nullptr, nullptr, 'E', nullptr);
	EXPECT_TRUE(wp->modes.empty());
	run(c, "display-message x");
	EXPECT_EQ(c->session, session_find("t"));
}

}
