// The buffer and client choosers, entered by their commands and driven by
// keys on the pane.
#include "command_world.h"

#include "modes/window_mode.h"
#include "modes/window_tree.h"
#include "server/paste.h"
#include "terminal/grid.h"
#include "terminal/status.h"
#include "terminal/status_prompt.h"
#include "terminal/utf8.h"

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

	// Another session beside s, on whose pane c opens the tree chooser
	// with the sessions collapsed.
	window_pane *
	sessions_tree(client *c, const char *other)
	{
		make_session(other);
		window_pane *wp = pane_of("s");
		run(c, "choose-tree -s -t s");
		return wp;
	}

	// Types text at c's prompt, one key a character.
	static void
	type(client *c, const char *text)
	{
		for (const char *p = text; *p != '\0'; p++)
			status_prompt_key(c, (key_code)(u_char)*p);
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

// The preview shows the client's pane and its status line where the client
// has it: at the bottom under a rule, or at the top over the rule and the
// pane. The box is rows 12 to 23; its inside starts at column 2, row 13.
TEST_F(ChooserTest, ClientPreviewShowsTheStatusLine)
{
	client *c = attached_client("c", "s");
	window_pane *wp = pane_of("s");
	status_init(c);	// as the server does when it makes the client
	status_redraw(c);

	run(nullptr, "choose-client -t s -F x");
	EXPECT_EQ(row(wp->screen, 21).substr(2, 3), "qqq");
	EXPECT_EQ(row(wp->screen, 22).substr(2, 4), "[s] ");
	key(wp, 'q');

	run(nullptr, "set-option -t s status-position top");
	status_redraw(c);
	run(nullptr, "choose-client -t s -F x");
	EXPECT_EQ(row(wp->screen, 13).substr(2, 4), "[s] ");
	EXPECT_EQ(row(wp->screen, 14).substr(2, 3), "qqq");
	EXPECT_EQ(row(wp->screen, 22).find("[s]"), std::string::npos);
	key(wp, 'q');
	status_free(c);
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

TEST_F(ChooserTest, TreeKillAndCommandPrompts)
{
	client *c = attached_client("c", "s");
	window_pane *wp = pane_of("s");
	window *w = wp->window;
	ASSERT_EQ(w->panes.size(), 2u);
	window_pane *other = w->panes[0] == wp ? w->panes[1] : w->panes[0];
	u_int other_id = other->id, idx;
	ASSERT_EQ(window_pane_index(other, &idx), 0);
	std::string question = "Kill pane " + std::to_string(idx) + "? ";

	run(c, "choose-tree -t s");
	window_pane_key(wp, c, nullptr, nullptr, 'j', nullptr);	// to other
	// Only a single "y" or "Y" kills.
	for (key_code answer : { (key_code)'n', (key_code)'\r',
	    (key_code)'\033', (key_code)'x' }) {
		window_pane_key(wp, c, nullptr, nullptr, 'x', nullptr);
		ASSERT_TRUE(c->prompt_string.has_value());
		EXPECT_EQ(*c->prompt_string, question);
		status_prompt_key(c, answer);
		EXPECT_FALSE(c->prompt_string.has_value());
	}
	run(c, "display-message x");
	EXPECT_EQ(w->panes.size(), 2u);

	// The answer kills the item the question named, even when the
	// current line has moved meanwhile (another client's key).
	window_pane_key(wp, c, nullptr, nullptr, 'x', nullptr);
	key(wp, 'k');
	status_prompt_key(c, 'Y');
	run(c, "display-message x");
	EXPECT_EQ(w->panes.size(), 1u);
	EXPECT_EQ(window_pane_find_by_id(other_id), nullptr);

	// The current line is now the window (its only pane has no line).
	window_pane_key(wp, c, nullptr, nullptr, ':', nullptr);
	EXPECT_EQ(*c->prompt_string, "(current) ");
	type(c, "rename-window -t '%%' renamed\r");
	run(c, "display-message x");
	EXPECT_EQ(w->name, "renamed");

	// An answer after the mode has gone does nothing (the current line
	// went with the pane it showed: now the session).
	window_pane_key(wp, c, nullptr, nullptr, 'x', nullptr);
	EXPECT_EQ(*c->prompt_string, "Kill session s? ");
	key(wp, 'q');
	ASSERT_TRUE(wp->modes.empty());
	status_prompt_key(c, 'y');
	run(c, "display-message x");
	ASSERT_NE(session_find("s"), nullptr);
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
	// Lines: s, its window, its two panes (the current line), t, ...
	key(wp, 't');
	key(wp, 'j');
	key(wp, 't');
	window_pane_key(wp, c, nullptr, nullptr, ':', nullptr);
	EXPECT_EQ(*c->prompt_string, "(2 tagged) ");
	status_prompt_key(c, '\033');
	window_pane_key(wp, c, nullptr, nullptr, 'X', nullptr);
	EXPECT_EQ(*c->prompt_string, "Kill 2 tagged? ");
	status_prompt_key(c, 'y');
	run(c, "display-message x");
	EXPECT_EQ(session_find("s"), nullptr);
	EXPECT_NE(session_find("t"), nullptr);
}

// A session's name in the kill question is shown as it is, never run.
TEST_F(ChooserTest, TreeKillQuestionKeepsTheNameText)
{
	client *c = attached_client("c", "s");
	make_session("a#(echo x),}b");
	window_pane *wp = pane_of("s");
	run(c, "choose-tree -s -t s");
	window_pane_key(wp, c, nullptr, nullptr, KEYC_END, nullptr);
	window_pane_key(wp, c, nullptr, nullptr, 'x', nullptr);
	ASSERT_TRUE(c->prompt_string.has_value());
	EXPECT_EQ(*c->prompt_string, "Kill session a#(echo x),}b? ");
	status_prompt_key(c, '\033');
}

// Search and filter ask at the prompt of the client whose key it was.
TEST_F(ChooserTest, SearchAndFilterPrompts)
{
	client *c = attached_client("c", "s");
	window_pane *wp = sessions_tree(c, "other");
	EXPECT_EQ(row(wp->screen, 1).substr(0, 12), "(1)  + other");

	window_pane_key(wp, c, nullptr, nullptr, '/', nullptr);
	EXPECT_EQ(*c->prompt_string, "(search) ");
	type(c, "oth\r");
	// The preview's title names the current item.
	EXPECT_EQ(row(wp->screen, 12).substr(1, 21), " other (sort: index)q");

	window_pane_key(wp, c, nullptr, nullptr, 'f', nullptr);
	EXPECT_EQ(*c->prompt_string, "(filter) ");
	type(c, "#{==:#{session_name},s}\r");
	EXPECT_EQ(row(wp->screen, 0).substr(0, 8), "(0)  + s");
	EXPECT_EQ(row(wp->screen, 1), "");
	// The prompt starts from the filter; emptied, it clears it.
	window_pane_key(wp, c, nullptr, nullptr, 'f', nullptr);
	EXPECT_EQ(utf8_tocstr(c->prompt_buffer.data()),
	    "#{==:#{session_name},s}");
	status_prompt_key(c, '\025');	// C-u empties the line
	status_prompt_key(c, '\r');
	EXPECT_EQ(row(wp->screen, 1).substr(0, 12), "(1)  - other");

	// Answered after the mode has gone, a prompt does nothing.
	window_pane_key(wp, c, nullptr, nullptr, 'f', nullptr);
	key(wp, 'q');
	ASSERT_TRUE(wp->modes.empty());
	type(c, "x\r");
	EXPECT_FALSE(c->prompt_string.has_value());
}

}

namespace {

// The item menu's Select and Expand do what Enter and Right do.
TEST_F(ChooserTest, TreeMenuSelectAndExpand)
{
	client *c = attached_client("c", "s");
	window_pane *wp = sessions_tree(c, "t");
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
