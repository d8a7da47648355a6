// Selecting, swapping, moving and renaming windows and panes through the
// command queue: which window and pane are current afterwards, where panes
// and windows went, and the exact error texts.
#include "arrange_world.h"

#include "commands/cmd_queue.h"
#include "server/options.h"
#include "terminal/style.h"

#include <algorithm>
#include <climits>

namespace {

constexpr auto LR = layout_type::LEFTRIGHT;

using SelectCommands = ArrangeWorld;

TEST_F(SelectCommands, NextWinsOverPreviousAndPreviousOverLast)
{
	for (int idx = 0; idx < 4; idx++)
		new_window(s, idx);
	struct {
		const char *line;
		int current;	// after starting at 2 with 0 as the last
	} cases[] = {
		{ "next-window", 3 },
		{ "previous-window", 1 },
		{ "last-window", 0 },
		{ "select-window -n -p -l", 3 },
		{ "select-window -p -l", 1 },
		{ "select-window -l", 0 },
		{ "select-window -t :3", 3 },
		{ "select-window -t :2", 2 },
		// -T on the current window goes to the last one.
		{ "select-window -T -t :2", 0 },
		{ "select-window -T -t :1", 1 },
	};
	for (const auto &tc : cases) {
		session_select(s, 0);
		session_select(s, 2);
		ok(tc.line);
		EXPECT_EQ(s->curw->idx, tc.current) << tc.line;
	}
}

TEST_F(SelectCommands, LaterCommandsOfAListActOnTheNewSelection)
{
	for (int idx = 0; idx < 3; idx++)
		new_window(s, idx);
	window *w = laid_window(s, 3, 2, LR);
	struct {
		const char *line;
		const char *renamed;	// the window named "x" afterwards
	} cases[] = {
		{ "select-window -t :1 ; rename-window x", "1" },
		{ "next-window ; rename-window x", "1" },
		{ "last-window ; rename-window x", "2" },
		{ "select-window -T -t :0 ; rename-window x", "2" },
		// Each command moves the selection on from where the one
		// before left it.
		{ "last-window ; select-window -t :1 ; rename-window x", "1" },
		{ "last-window ; select-window -T -t :2 ; rename-window x",
		    "0" },
	};
	for (const auto &tc : cases) {
		session_select(s, 2);
		session_select(s, 0);
		for (const auto &[idx, wl] : s->windows)
			window_set_name(wl->window, std::to_string(idx).c_str());
		ok(tc.line);
		std::string renamed;
		for (const auto &[idx, wl] : s->windows) {
			if (wl->window->name == "x")
				renamed = std::to_string(idx);
		}
		EXPECT_EQ(renamed, tc.renamed) << tc.line;
	}

	session_select(s, 3);
	ok("select-pane -t :3.1 ; select-pane -T picked");
	EXPECT_EQ(w->panes[1]->base.title, "picked");
	ok("select-pane -t :3.0 ; rotate-window -t :3 ; "
	    "select-pane -T rotated");
	// The pane that took the active pane's place, first in the list now.
	EXPECT_EQ(w->active, w->panes[0]);
	EXPECT_EQ(w->panes[0]->base.title, "rotated");
}

TEST_F(SelectCommands, SelectWindowErrors)
{
	new_window(s, 0);
	EXPECT_EQ(fails("next-window"), "no next window");
	EXPECT_EQ(fails("previous-window"), "no previous window");
	EXPECT_EQ(fails("last-window"), "no last window");
	EXPECT_EQ(fails("select-window -T"), "no last window");
	EXPECT_EQ(fails("select-window -t :7"), "can't find window: 7");

	// -a looks only at windows with an alert.
	new_window(s, 1);
	new_window(s, 2);
	EXPECT_EQ(fails("next-window -a"), "no next window");
	s->windows[2]->flags |= WINLINK_BELL;
	ok("next-window -a");
	EXPECT_EQ(s->curw->idx, 2);
}

TEST_F(SelectCommands, LastPane)
{
	window *w = laid_window(s, 0, 2, LR);
	// Two panes and no last pane yet: the other one.
	ok("last-pane");
	EXPECT_EQ(w->active, w->panes[1]);
	ok("last-pane");
	EXPECT_EQ(w->active, w->panes[0]);

	ok("last-pane -d");
	EXPECT_TRUE(w->panes[1]->flags & PANE_INPUTOFF);
	EXPECT_EQ(w->active, w->panes[0]);
	ok("last-pane -e");
	EXPECT_FALSE(w->panes[1]->flags & PANE_INPUTOFF);

	window *three = laid_window(s, 1, 3, LR);
	EXPECT_EQ(fails("last-pane -t :1"), "no last pane");
	EXPECT_EQ(three->active, three->panes[0]);
}

TEST_F(SelectCommands, SelectPaneByDirectionFollowsZoom)
{
	window *w = laid_window(s, 0, 3, LR);
	window_pane *left = w->panes[0], *middle = w->panes[1];

	ok("select-pane -R");
	EXPECT_EQ(w->active, middle);
	// No neighbour that way: nothing happens.
	ok("select-pane -U");
	EXPECT_EQ(w->active, middle);

	// In a zoomed window the neighbour is found in the real layout; the
	// window stays zoomed only with -Z.
	ASSERT_EQ(window_zoom(middle), 0);
	ok("select-pane -L -Z");
	EXPECT_EQ(w->active, left);
	EXPECT_TRUE(w->flags & WINDOW_ZOOMED);
	ok("select-pane -R");
	EXPECT_EQ(w->active, middle);
	EXPECT_FALSE(w->flags & WINDOW_ZOOMED);
}

TEST_F(SelectCommands, SelectPaneTitleStyleAndMark)
{
	window *w = laid_window(s, 0, 2, LR);
	window_pane *first = w->panes[0], *second = w->panes[1];

	// On the active pane -T only sets the title.
	ok("select-pane -T '#{session_name} title'");
	EXPECT_EQ(w->active, first);
	EXPECT_STREQ(first->base.title.c_str(), "s title");

	ok("select-pane -t :.1 -P fg=red");
	EXPECT_STREQ(style_tostring(options_get_style(second->options,
	    "window-style")), "fg=red");
	EXPECT_STREQ(style_tostring(options_get_style(second->options,
	    "window-active-style")), "fg=red");
	EXPECT_TRUE(second->flags & PANE_STYLECHANGED);
	EXPECT_EQ(fails("select-pane -P nosuchcolour=1"),
	    "bad style: nosuchcolour=1");
	EXPECT_EQ(w->active, first);

	ok("select-pane -t :.1 -m");
	EXPECT_TRUE(server_is_marked(s, s->curw, second));
	ok("select-pane -t :.1 -m");
	EXPECT_FALSE(server_check_marked());
	ok("select-pane -t :.0 -m");
	ok("select-pane -M");
	EXPECT_FALSE(server_check_marked());

	// A pane hidden by another's zoom cannot be marked; the zoomed one can.
	window_zoom(first);
	ok("select-pane -t :.1 -m");
	EXPECT_FALSE(server_check_marked());
	ok("select-pane -t :.0 -m");
	EXPECT_TRUE(server_is_marked(s, s->curw, first));
}

TEST_F(SelectCommands, AfterSelectPaneRunsOnlyOnAChange)
{
	window *w = laid_window(s, 0, 2, LR);
	ok("set-hook -g after-select-pane \"set -gF @hooked '#{pane_index}'\"");
	auto hooked = [] {
		options_entry *o = options_get_only(global_s_options, "@hooked");
		return o == nullptr ? std::string() : o->value.string;
	};

	ok("select-pane -t :.0");
	EXPECT_EQ(hooked(), "");
	ok("select-pane -t :.1");
	EXPECT_EQ(hooked(), "1");
	EXPECT_EQ(w->active, w->panes[1]);
}

TEST_F(SelectCommands, ChangingThePaneMarksClientsForRedraw)
{
	window *w = laid_window(s, 0, 2, LR);
	client *here = attached_client("here", "s");
	session *o = new_session("o");
	new_window(o, 0);
	std::string cause;
	ASSERT_EQ(server_link_window(s, s->curw, o, 1, 0, 0, &cause), 0);
	client *there = attached_client("there", "o");
	client *away = attached_client("away", "away");

	for (client *cl : { here, there, away })
		cl->flags &= ~CLIENT_REDRAW_ALL;
	ok("select-pane -t s:0.1");
	EXPECT_EQ(w->active, w->panes[1]);
	// Showing the window: borders and status; linked elsewhere in the
	// session: status only; not linked: nothing.
	EXPECT_EQ(here->flags & CLIENT_REDRAW_ALL,
	    CLIENT_REDRAW_BORDERS | CLIENT_REDRAW_STATUS);
	EXPECT_EQ(there->flags & CLIENT_REDRAW_ALL, CLIENT_REDRAW_STATUS);
	EXPECT_EQ(away->flags & CLIENT_REDRAW_ALL, 0u);

	// No change of pane, no redraw.
	here->flags &= ~CLIENT_REDRAW_ALL;
	ok("select-pane -t s:0.1");
	EXPECT_EQ(here->flags & CLIENT_REDRAW_ALL, 0u);

	there->flags &= ~CLIENT_REDRAW_ALL;
	ok("rename-window -t s:0 renamed");
	EXPECT_TRUE(there->flags & CLIENT_REDRAW_STATUS);
	EXPECT_EQ(away->flags & CLIENT_REDRAW_ALL, 0u);
}

TEST_F(SelectCommands, SwapPaneDownAndUpWrap)
{
	window *w = laid_window(s, 0, 3, LR);
	std::string a = "%" + std::to_string(w->panes[0]->id);
	std::string b = "%" + std::to_string(w->panes[1]->id);
	std::string c3 = "%" + std::to_string(w->panes[2]->id);
	struct {
		const char *line;
		std::string order;
		int active;	// index in the list
	} cases[] = {
		{ "swap-pane -D -t :.2", c3 + " " + b + " " + a, 0 },
		{ "swap-pane -U -t :.0", c3 + " " + b + " " + a, 2 },
		{ "swap-pane -D -t :.0", b + " " + a + " " + c3, 1 },
		// -d keeps the focus on the active place.
		{ "swap-pane -d -D -t :.0", b + " " + a + " " + c3, 0 },
		{ "swap-pane -d -s :.1 -t :.0", b + " " + a + " " + c3, 0 },
		{ "swap-pane -d -s :.0 -t :.1", b + " " + a + " " + c3, 0 },
		{ "swap-pane -s :.1 -t :.1", a + " " + b + " " + c3, 0 },
	};
	std::string first = layout_dump(w->layout_root);
	for (const auto &tc : cases) {
		window_set_active_pane(w, w->panes[0], 0);
		ok(tc.line);
		EXPECT_EQ(pane_ids(w), tc.order) << tc.line;
		EXPECT_EQ(pane_ids_by_place(w), tc.order) << tc.line;
		EXPECT_EQ(w->active, w->panes[tc.active]) << tc.line;
		EXPECT_TRUE(layout_valid(w)) << tc.line;
		// Put the panes back in their first order.
		std::sort(w->panes.begin(), w->panes.end(),
		    [](auto *x, auto *y) { return x->id < y->id; });
		ASSERT_EQ(layout_parse(w, first.c_str()), 0);
	}
}

TEST_F(SelectCommands, SwapPaneAcrossWindows)
{
	window *one = laid_window(s, 0, 2, LR);
	window *two = laid_window(s, 1, 3, layout_type::TOPBOTTOM);
	window_pane *a0 = one->panes[0], *a1 = one->panes[1];
	window_pane *b0 = two->panes[0], *b1 = two->panes[1];
	window_set_active_pane(one, a1, 0);	// last a0
	window_set_active_pane(two, b1, 0);	// last b0
	u_int a1_sx = a1->sx, b0_sy = b0->sy;

	ok("swap-pane -s :0.1 -t :1.0");
	EXPECT_EQ(one->panes[1], b0);
	EXPECT_EQ(two->panes[0], a1);
	EXPECT_EQ(a1->window, two);
	EXPECT_EQ(b0->window, one);
	EXPECT_EQ(a1->options->parent, two->options);
	EXPECT_EQ(b0->options->parent, one->options);
	EXPECT_TRUE(a1->flags & PANE_STYLECHANGED);
	// Each took the other's size.
	EXPECT_EQ(a1->sx, 80u);
	EXPECT_EQ(a1->sy, b0_sy);
	EXPECT_EQ(b0->sx, a1_sx);
	EXPECT_TRUE(layout_valid(one));
	EXPECT_TRUE(layout_valid(two));
	// The source window shows the target pane, the target window the
	// source pane; no window keeps a pane that left as its last.
	EXPECT_EQ(one->active, b0);
	EXPECT_EQ(two->active, a1);
	EXPECT_EQ(one->last, nullptr);
	EXPECT_EQ(two->last, b1);

	// With -d the active places keep the focus.
	ok("swap-pane -d -s :0.1 -t :1.0");
	EXPECT_EQ(one->panes[1], a1);
	EXPECT_EQ(two->panes[0], b0);
	EXPECT_EQ(one->active, a1);
	EXPECT_EQ(two->active, b0);
	EXPECT_EQ(one->last, nullptr);
	EXPECT_EQ(two->last, nullptr);
	EXPECT_EQ(a1->options->parent, one->options);
	EXPECT_TRUE(layout_valid(one));
	EXPECT_TRUE(layout_valid(two));
	(void)a0;
}

TEST_F(SelectCommands, SwapWindow)
{
	session *other = new_session("o");
	window *w0 = new_window(s, 0)->window;
	window *w1 = new_window(s, 1)->window;
	window *w5 = new_window(other, 5)->window;

	ok("swap-window -s s:0 -t s:1");
	EXPECT_EQ(s->windows[0]->window, w1);
	EXPECT_EQ(s->windows[1]->window, w0);
	EXPECT_EQ(w0->winlinks.size(), 1u);
	EXPECT_EQ(w0->winlinks[0], s->windows[1]);
	EXPECT_EQ(s->curw->idx, 0);

	// -d between two sessions: each shows the window it received.
	ok("swap-window -d -s s:1 -t o:5");
	EXPECT_EQ(other->curw->window, w0);
	EXPECT_EQ(s->curw->window, w5);
	EXPECT_EQ(s->curw->idx, 1);

	session *grouped = new_session("g");
	session_group *sg = session_group_new("grp");
	session_group_add(sg, s);
	session_group_add(sg, grouped);
	session_group_synchronize_to(grouped);
	EXPECT_EQ(fails("swap-window -s s:0 -t g:1"),
	    "can't move window, sessions are grouped");

	// Across sessions the group of either side follows.
	window *was = s->windows[0]->window;
	ASSERT_EQ(other->windows[5]->window, w0);
	ok("swap-window -s o:5 -t s:0");
	EXPECT_EQ(s->windows[0]->window, w0);
	EXPECT_EQ(grouped->windows[0]->window, w0);
	ok("swap-window -s s:0 -t o:5");
	EXPECT_EQ(s->windows[0]->window, was);
	EXPECT_EQ(grouped->windows[0]->window, was);
}

TEST_F(SelectCommands, MoveAndLinkWindow)
{
	session *other = new_session("o");
	window *w0 = new_window(s, 0)->window;
	window *w1 = new_window(s, 1)->window;
	window *w3 = new_window(s, 3)->window;
	new_window(other, 0);

	ok("link-window -d -s s:1 -t o:4");
	EXPECT_EQ(other->windows[4]->window, w1);
	EXPECT_EQ(other->curw->idx, 0);
	EXPECT_EQ(fails("link-window -s s:0 -t o:4"),
	    "can't link window: index in use: 4");
	ok("link-window -k -s s:0 -t o:4");
	EXPECT_EQ(other->windows[4]->window, w0);
	EXPECT_EQ(other->curw->idx, 4);

	// -a puts it after the current window, moving later ones up.
	ok("move-window -a -s s:3 -t o:");
	EXPECT_EQ(indexes(other), (std::vector<int>{ 0, 4, 5 }));
	EXPECT_EQ(other->windows[5]->window, w3);
	EXPECT_EQ(indexes(s), (std::vector<int>{ 0, 1 }));

	// -r renumbers from base-index without moving anything else.
	options_set_number(other->options, "base-index", 1);
	ok("move-window -r -t o");
	EXPECT_EQ(indexes(other), (std::vector<int>{ 1, 2, 3 }));

}

TEST_F(SelectCommands, MoveWindowRenumbersTheSourceUnlessNamed)
{
	for (int idx = 0; idx < 3; idx++)
		new_window(s, idx);
	options_set_number(s->options, "renumber-windows", 1);
	window *moved = s->curw->window;

	ok("move-window -t :5");
	EXPECT_EQ(indexes(s), (std::vector<int>{ 0, 1, 2 }));
	EXPECT_EQ(s->curw->window, moved);
	ok("move-window -s :0 -t :7");
	EXPECT_EQ(indexes(s), (std::vector<int>{ 1, 2, 7 }));
}

TEST_F(SelectCommands, MoveWindowErrors)
{
	new_window(s, 0);
	new_window(s, INT_MAX);
	// -a with no free index after the current window says so.
	ok("select-window -t :2147483647");
	EXPECT_EQ(fails("move-window -a -s :0 -t s:"),
	    "couldn't get a window index");
	EXPECT_EQ(fails("move-window -t nosuch:1"),
	    "can't find session: nosuch");
	EXPECT_EQ(fails("move-window -r -t nosuch"), "");
}

TEST_F(SelectCommands, RenameWindow)
{
	window *w = new_window(s, 0)->window;
	ok("rename-window -t :0 '#{session_name}-#{window_index}'");
	EXPECT_EQ(w->name, "s-0");
	EXPECT_EQ(options_get_number(w->options, "automatic-rename"), 0);
}

} // namespace
