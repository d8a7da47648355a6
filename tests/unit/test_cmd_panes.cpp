// The commands that make and remove windows and panes, run through the
// parser and the global queue against a small world of sessions: which
// windows and panes are left, where they are, and the exact error texts.
// Panes made by the world are empty; commands that start programs run real
// ones on pseudo-terminals.
#include "layout_world.h"

#include "commands/cfg.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_spawn_args.h"
#include "server/environ.h"
#include "server/layout.h"

#include <signal.h>
#include <sys/wait.h>

#include <climits>
#include <cstring>

#include <unistd.h>

namespace {

// Runs window and pane commands without a client and checks the sessions, windows and panes they
// leave behind. Each command line is parsed, put on the global queue and run until that is empty;
// errors gather in the global cfg_causes, which the runner strips, joins and clears, so an empty
// string means success. Tests for placement first give their windows a layout, then compare the
// geometry as text. Some tests start real programs, which are killed before the world is taken
// down. The argument tests for sizes and environment call their helpers directly and use no
// session.
class PaneCommands : public ObjectWorld {
protected:
	// Made anew for each test under the name "s", which is why targets are written as s:0 or
	// s:0.1.
	session *s = nullptr;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		// The list is global, so errors left by earlier code would otherwise appear in the first
		// run() of this test.
		cfg_causes.clear();
		// A fixed shell keeps commands from depending on the shell of the user who runs the tests.
		options_set_string(global_s_options, "default-shell", false,
		    "%s", "/bin/sh");
		s = new_session("s");
	}

	void
	TearDown() override
	{
		for (const auto &[id, wp] : all_window_panes) {
			// Empty panes have pid -1, and kill(-1, SIGKILL) would signal all processes the user
			// may signal, so this check must stay. The loop has to come before the world is taken
			// down, while the panes can still be listed.
			if (wp->pid > 0)
				kill(wp->pid, SIGKILL);
		}
		cfg_causes.clear();
		ObjectWorld::TearDown();
		// Collects the children that have already exited without waiting for the others: the loop
		// stops at 0 when some still run and at -1 when there are none.
		while (waitpid(-1, nullptr, WNOHANG) > 0)
			;
	}

	// Runs one command line with no client; returns the errors it gave,
	// without their position prefix, joined by newlines.
	static std::string
	run(const char *line)
	{
		cmd_parse_input pi;
		cmd_parse_result pr = cmd_parse_from_string(line, &pi);
		EXPECT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		if (pr.status != CMD_PARSE_SUCCESS)
			return pr.error;
		// With no client to print to, errors from these commands end up in cfg_causes.
		cmdq_append(nullptr, cmdq_get_command(pr.cmdlist, nullptr,
		    nullptr, 0));
		cmd_list_free(pr.cmdlist);
		while (cmdq_next(nullptr) != 0)
			;

		std::string errors;
		for (const std::string &cause : cfg_causes) {
			// Only the first ": " is cut at, so a message with a colon of its own stays whole:
			// after the prefix, "create window failed: index 2 in use" is returned as it is. A
			// cause without ": " is taken unchanged.
			size_t at = cause.find(": ");
			if (!errors.empty())
				errors += '\n';
			errors += at == std::string::npos ? cause :
			    cause.substr(at + 2);
		}
		// Without this the next run() would return these errors again.
		cfg_causes.clear();
		return errors;
	}

	// The window ids of a session by index, as "idx:@id" words.
	static std::string
	layout_of(session *in)
	{
		std::string out;
		// The map is ordered by index, so equal layouts give equal strings, such as "0:@3 1:@4".
		for (const auto &[idx, wl] : in->windows) {
			if (!out.empty())
				out += ' ';
			out += std::to_string(idx) + ":@" +
			    std::to_string(wl->window->id);
		}
		return out;
	}

	// A window of one empty pane that has a layout, as spawning makes
	// them.
	winlink *
	laid_window(int idx, u_int sx = 80, u_int sy = 24)
	{
		winlink *wl = new_window(s, idx, 1, sx, sy);
		// Windows from new_window alone have no layout cells, and the tests that split or join
		// panes need them.
		layout_init(wl->window, wl->window->panes[0]);
		return wl;
	}

	// Ids can be noted before a kill and compared after it, when a pointer to a killed pane would
	// be of no use.
	static std::vector<u_int>
	pane_ids(window *w)
	{
		std::vector<u_int> out;
		for (window_pane *wp : w->panes)
			out.push_back(wp->id);
		return out;
	}
};

// ---- Arguments shared by the spawning commands ----

TEST(CmdSpawnArgs, EnvironmentTakesEveryValueInOrder)
{
	// The first word stands for the command name and is not an argument.
	auto a = args_parse("e:", { "x", "-e", "A=1", "-e", "B=x=y", "-e",
	    "A=2", "-e", "bare" });
	ASSERT_NE(a, nullptr);
	cmd_unique_environ env = cmd_spawn_environ(a.get());
	// The later -e wins: A=1 is replaced by A=2.
	EXPECT_EQ(*environ_find(env.get(), "A")->value, "2");
	// The name ends at the first "=", so the rest of "B=x=y" is the value "x=y". An entry without
	// "=" is skipped.
	EXPECT_EQ(*environ_find(env.get(), "B")->value, "x=y");
	EXPECT_EQ(environ_find(env.get(), "bare"), nullptr);
}

TEST(CmdSpawnArgs, SizesInCellsAndPercentages)
{
	// The strings are the words that errors start with, for -l in cells, for -l with a percent
	// sign and for -p; the number is the largest percentage allowed. Split takes 150%, which the
	// layout cuts down later, while join stops at 100.
	const cmd_size_rules split = { "lines", "percentage",
	    "create pane failed: -p", INT_MAX };
	const cmd_size_rules join = { "size", "percentage", "percentage",
	    100 };
	struct {
		std::vector<std::string> argv;
		const cmd_size_rules *rules;
		// The size that percentages are taken of: 50% of 24 is 12 and 150% is 36.
		u_int cur;
		// With neither -l nor -p the call succeeds and gives -1. For the large cases, 2147483647%
		// of 2 is 42949672 after rounding down, and of 10000 it is far past INT_MAX and so capped
		// there.
		int size;		// -2: an error
		const char *error;
	} cases[] = {
		{ {}, &split, 24, -1, "" },
		{ { "-l", "10" }, &split, 24, 10, "" },
		{ { "-l", "50%" }, &split, 24, 12, "" },
		{ { "-p", "150" }, &split, 24, 36, "" },
		{ { "-p", "150" }, &join, 24, -2, "percentage too large" },
		{ { "-p", "100" }, &join, 24, 24, "" },
		{ { "-l", "x" }, &split, 24, -2, "lines invalid" },
		{ { "-l", "x" }, &join, 24, -2, "size invalid" },
		{ { "-l", "-1%" }, &split, 24, -2, "percentage too small" },
		{ { "-p", "-1" }, &split, 24, -2,
		    "create pane failed: -p too small" },
		// Computed in 64 bits: no wrap, and capped where no layout
		// has room.
		{ { "-l", "2147483647%" }, &split, 10000, INT_MAX, "" },
		{ { "-p", "2147483647" }, &split, 2, 42949672, "" },
		{ { "-l", "2147483648" }, &split, 24, -2, "lines too large" },
	};
	for (const auto &c : cases) {
		std::vector<std::string> argv = { "x" };
		argv.insert(argv.end(), c.argv.begin(), c.argv.end());
		auto a = args_parse("l:p:", argv);
		ASSERT_NE(a, nullptr);
		// Starts at the value the table uses for errors, so the size comparison below also checks
		// that a failed call leaves the result untouched.
		int size = -2;
		std::string cause;
		bool ok = cmd_spawn_size(a.get(), c.cur, *c.rules, &size,
		    &cause);
		// Each case that is not empty has a flag and its value, so the second element exists
		// whenever the first does.
		std::string what = argv.size() > 1 ? argv[1] + " " + argv[2] :
		    "none";
		EXPECT_EQ(ok, c.size != -2) << what;
		EXPECT_EQ(size, c.size) << what;
		EXPECT_EQ(cause, c.error) << what;
	}
}

// ---- kill-window and unlink-window ----

TEST_F(PaneCommands, KillWindowAllKeepsOnlyTheTarget)
{
	for (int i = 0; i < 4; i++)
		new_window(s, i);
	window *keep = winlink_find_by_index(&s->windows, 2)->window;

	EXPECT_EQ(run("kill-window -a -t s:2"), "");
	ASSERT_EQ(s->windows.size(), 1U);
	EXPECT_EQ(s->windows.begin()->second->window, keep);
	// The killed windows had no other links, so they are gone from the global list as well.
	EXPECT_EQ(windows.size(), 1U);
}

// The link at index 2 is not the target's link, so -a kills its window, and a killed window leaves
// all its indexes, 0 included. That empties s, and the session goes too. The one window left at
// the end belongs to the other session.
TEST_F(PaneCommands, KillWindowAllWithTheTargetLinkedTwiceTakesItToo)
{
	// The target's window is also at index 2; with renumbering on,
	// every kill moves the indexes the walk has not reached yet.
	for (int i = 0; i < 2; i++)
		new_window(s, i);
	winlink *first = winlink_find_by_index(&s->windows, 0);
	std::string cause;
	ASSERT_NE(session_attach(s, first->window, 2, &cause), nullptr);
	new_window(s, 3);
	session *other = new_session("other");
	new_window(other);

	options_set_number(s->options, "renumber-windows", 1);
	EXPECT_EQ(run("kill-window -a -t s:0"), "");
	EXPECT_FALSE(session_alive(s));
	EXPECT_TRUE(session_alive(other));
	EXPECT_EQ(windows.size(), 1U);
}

TEST_F(PaneCommands, KillWindowRemovesItFromEverySession)
{
	winlink *wl = new_window(s, 0);
	new_window(s, 1);
	session *other = new_session("other");
	new_window(other, 0);
	std::string cause;
	// The same window is now at s:0 and other:5, so killing it through one link must clear both.
	// Of three windows, two remain.
	ASSERT_NE(session_attach(other, wl->window, 5, &cause), nullptr);

	EXPECT_EQ(run("kill-window -t s:0"), "");
	EXPECT_EQ(s->windows.count(0), 0U);
	EXPECT_EQ(other->windows.count(5), 0U);
	EXPECT_EQ(windows.size(), 2U);
}

TEST_F(PaneCommands, UnlinkWindowNeedsAnotherSessionOrK)
{
	winlink *wl = new_window(s, 0);
	new_window(s, 1);
	window *w = wl->window;
	// Kept as a number because the window itself is gone by the last check.
	u_int id = w->id;

	// A group counts as one session.
	session *peer = new_session("peer");
	session_group *sg = session_group_new("g");
	session_group_add(sg, s);
	session_group_add(sg, peer);
	// The peer now links the same windows as s. The window has two links, yet the first unlink is
	// still refused.
	session_group_synchronize_to(peer);
	EXPECT_EQ(run("unlink-window -t s:0"),
	    "window only linked to one session");
	EXPECT_TRUE(session_has(s, w));

	session *other = new_session("other");
	std::string cause;
	winlink *third = session_attach(other, w, 3, &cause);
	ASSERT_NE(third, nullptr);
	// This session had no window before the attach, so its current one is set by hand.
	session_set_current(other, third);
	EXPECT_EQ(run("unlink-window -t s:0"), "");
	EXPECT_FALSE(session_has(s, w));
	// Unlinking from s reaches the other member of its group too, and only the link outside the
	// group is left.
	EXPECT_FALSE(session_has(peer, w));
	EXPECT_TRUE(session_has(other, w));

	// With -k the last link goes and the window with it.
	EXPECT_EQ(run("unlink-window -k -t other:3"), "");
	EXPECT_EQ(window_find_by_id(id), nullptr);
	// It was the only window of that session, so the session ends with it.
	EXPECT_FALSE(session_alive(other));
}

// ---- kill-pane ----

TEST_F(PaneCommands, KillPaneAllLeavesTheTargetAndKillPaneOfLastPaneTheWindow)
{
	winlink *wl = new_window(s, 0, 3);
	new_window(s, 1);
	window *w = wl->window;
	u_int middle = w->panes[1]->id;

	EXPECT_EQ(run("kill-pane -a -t s:0.1"), "");
	EXPECT_EQ(pane_ids(w), std::vector<u_int>{ middle });
	EXPECT_EQ(w->active->id, middle);

	// The pane that was s:0.1 is now the only one and has index 0. Killing it closes the window.
	EXPECT_EQ(run("kill-pane -t s:0.0"), "");
	EXPECT_EQ(s->windows.count(0), 0U);
	EXPECT_EQ(windows.size(), 1U);
}

// ---- break-pane ----

TEST_F(PaneCommands, BreakPaneRefusesBeforeMovingAnything)
{
	new_window(s, 0, 1);
	winlink *two = new_window(s, 1, 2);
	std::string before = layout_of(s);

	EXPECT_EQ(run("break-pane -s s:0.0"),
	    "can't break with only one pane");
	// The source window has two panes, so here the taken index is the only reason to refuse. It
	// must be found before the pane leaves its window, or the pane would be left without one.
	EXPECT_EQ(run("break-pane -s s:1.1 -t s:0"),
	    "index 0 already in use");
	EXPECT_EQ(layout_of(s), before);
	EXPECT_EQ(two->window->panes.size(), 2U);
}

TEST_F(PaneCommands, BreakPaneMakesAWindowOfThePane)
{
	winlink *wl = new_window(s, 0, 3);
	window *w = wl->window;
	window_pane *wp = w->panes[1];
	// Makes the pane to be moved the active one, so the old window has to choose another, as
	// checked below.
	window_set_active_pane(w, wp, 0);
	options_set_number(s->options, "base-index", 4);

	// The name is expanded as a format, so '#{l:s}-moved' becomes "s-moved".
	EXPECT_EQ(run("break-pane -d -n '#{l:s}-moved' -s s:0.1"), "");
	EXPECT_EQ(w->panes.size(), 2U);
	EXPECT_NE(w->active, wp);
	EXPECT_NE(w->active, nullptr);
	// The first free index from base-index; -d keeps the current window.
	winlink *nwl = winlink_find_by_index(&s->windows, 4);
	ASSERT_NE(nwl, nullptr);
	EXPECT_EQ(s->curw, wl);
	window *nw = nwl->window;
	EXPECT_EQ(nw->panes, std::vector<window_pane *>{ wp });
	EXPECT_EQ(nw->active, wp);
	EXPECT_EQ(wp->window, nw);
	EXPECT_EQ(nw->name, "s-moved");
	// A name given with -n turns automatic renaming off for the window, or the name would not
	// last.
	EXPECT_EQ(options_get_number(nw->options, "automatic-rename"), 0);
	// The flag is needed because the pane's styles now come from another window's options.
	EXPECT_TRUE(wp->flags & PANE_STYLECHANGED);
	// The pane now inherits the new window's options.
	options_set_number(nw->options, "remain-on-exit", 1);
	EXPECT_EQ(options_get_number(wp->options, "remain-on-exit"), 1);
	EXPECT_EQ(nw->sx, w->sx);
	EXPECT_EQ(nw->sy, w->sy);

	// Into another session at a given index, selected there.
	session *other = new_session("other");
	new_window(other, 0);
	window_pane *next = w->panes[0];
	EXPECT_EQ(run("break-pane -s s:0.0 -t other:7"), "");
	winlink *at = winlink_find_by_index(&other->windows, 7);
	ASSERT_NE(at, nullptr);
	EXPECT_EQ(at->window->active, next);
	EXPECT_EQ(other->curw, at);
	// The window began with three panes and two have been broken out of it.
	EXPECT_EQ(w->panes.size(), 1U);
}

// ---- split-window ----

TEST_F(PaneCommands, SplitWindowSizesAndPlaces)
{
	// The new panes are empty (an empty command), so no program runs.
	struct {
		const char *command;
		// Panes in list order as width x height @ column,row, with "*" on the active one. The
		// border takes a cell: -l 5 leaves 24 - 1 - 5 = 18 rows, and 25% of 24 is 6, which leaves
		// 17.
		const char *geometry;
	} cases[] = {
		{ "split-window ''", "80x12@0,0 80x11@0,13*" },
		{ "split-window -v ''", "80x12@0,0 80x11@0,13*" },
		{ "split-window -h ''", "40x24@0,0 39x24@41,0*" },
		{ "split-window -l 5 ''", "80x18@0,0 80x5@0,19*" },
		{ "split-window -l 25% ''", "80x17@0,0 80x6@0,18*" },
		{ "split-window -h -l 50% ''", "39x24@0,0 40x24@40,0*" },
		{ "split-window -h -p 10 ''", "71x24@0,0 8x24@72,0*" },
		// Before: the new pane comes first on the screen and in order.
		{ "split-window -b -l 5 ''", "80x5@0,0* 80x18@0,6" },
		{ "split-window -d ''", "80x12@0,0* 80x11@0,13" },
		// A size past the pane is cut down by the layout to leave the
		// old pane one row.
		{ "split-window -p 150 ''", "80x1@0,0 80x22@0,2*" },
	};
	int idx = 0;
	for (const auto &c : cases) {
		// Each case gets its own window, so each split starts from a full 80x24 pane.
		winlink *wl = laid_window(idx);
		// Puts the target right after the command name: "split-window -l 5 ''" at index 3 becomes
		// "split-window -t s:3 -l 5 ''".
		std::string line = "split-window -t s:" + std::to_string(idx) +
		    (c.command + strlen("split-window"));
		EXPECT_EQ(run(line.c_str()), "") << c.command;
		EXPECT_EQ(layout_geometry(wl->window, true), c.geometry) << c.command;
		for (window_pane *wp : wl->window->panes)
			EXPECT_EQ(wp->pid, -1) << c.command;
		idx++;
	}
}

TEST_F(PaneCommands, SplitWindowFullSizeSpansTheWindow)
{
	winlink *wl = laid_window(0);
	EXPECT_EQ(run("split-window -h -t s:0 ''"), "");
	// The target is only the left pane, but -f splits the whole window, so the new pane is 80 wide
	// and both upper panes shrink to 12 rows.
	EXPECT_EQ(run("split-window -f -t s:0.0 ''"), "");
	EXPECT_EQ(layout_geometry(wl->window, true),
	    "40x12@0,0 39x12@41,0 80x11@0,13*");
	EXPECT_EQ(run("split-window -f -b -h -t s:0.1 ''"), "");
	// With -b the new pane is first in the list, ahead of panes that were not the target. At
	// column 0 and 24 rows high it spans the window.
	EXPECT_EQ(wl->window->panes[0], wl->window->active);
	EXPECT_EQ(wl->window->active->xoff, 0U);
	EXPECT_EQ(wl->window->active->sy, 24U);
}

TEST_F(PaneCommands, SplitWindowRefusals)
{
	// Two rows are too few, since a split needs one for each pane and one for the border.
	laid_window(0, 80, 2);
	laid_window(1);
	struct {
		const char *command;
		const char *error;
	} cases[] = {
		{ "split-window -t s:0 ''", "no space for new pane" },
		{ "split-window -l x -t s:1 ''", "lines invalid" },
		{ "split-window -l 2147483648% -t s:1 ''",
		    "percentage too large" },
		{ "split-window -p -5 -t s:1 ''",
		    "create pane failed: -p too small" },
		// Nothing to read from: no client.
		{ "split-window -I -t s:1", "no client" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(run(c.command), c.error) << c.command;
	// A refused split must not leave a half-made pane behind.
	for (const auto &[idx, wl] : s->windows)
		EXPECT_EQ(wl->window->panes.size(), 1U) << idx;
	window *w = winlink_find_by_index(&s->windows, 1)->window;
	EXPECT_EQ(layout_geometry(w, true), "80x24@0,0*");
}

TEST_F(PaneCommands, SplitWindowRunsTheCommand)
{
	winlink *wl = laid_window(0);
	EXPECT_EQ(run("split-window -h -t s:0 'sleep 30'"), "");
	window_pane *wp = wl->window->active;
	EXPECT_GT(wp->pid, 0);
	// The command stays one string and is not split into words.
	EXPECT_EQ(wp->argv, std::vector<std::string>{ "sleep 30" });
	EXPECT_EQ(wp->sx, 39U);
}

// ---- join-pane and move-pane ----

TEST_F(PaneCommands, JoinPaneMovesThePaneAfterTheTarget)
{
	winlink *dst = laid_window(0);
	winlink *src = laid_window(1);
	// Both windows get a second pane, so the source window outlives the move and the target has a
	// neighbour that must keep its place.
	EXPECT_EQ(run("split-window -t s:0 ''"), "");
	EXPECT_EQ(run("split-window -t s:1 ''"), "");
	window_pane *moving = src->window->panes[0];
	window_pane *target = dst->window->panes[0];
	// Makes the source window current, so the later check of curw shows that the join selected the
	// target window.
	session_set_current(s, src);

	// -b puts the cell before the target but the pane after it.
	EXPECT_EQ(run("join-pane -b -h -s s:1.0 -t s:0.0"), "");
	window *w = dst->window;
	ASSERT_EQ(w->panes.size(), 3U);
	EXPECT_EQ(w->panes[0], target);
	EXPECT_EQ(w->panes[1], moving);
	EXPECT_EQ(moving->window, w);
	// The text follows the pane list, so the target comes first although it is on the right. Its
	// 80 columns became 40 for the moved pane, one for the border and 39 for itself.
	EXPECT_EQ(layout_geometry(w, true), "39x12@41,0 40x12@0,0* 80x11@0,13");
	EXPECT_EQ(s->curw, dst);
	EXPECT_EQ(src->window->panes.size(), 1U);
	// The pane left behind takes over the freed rows.
	EXPECT_EQ(layout_geometry(src->window, true), "80x24@0,0*");

	// The pane takes its options from its new window.
	options_set_number(w->options, "remain-on-exit", 1);
	EXPECT_EQ(options_get_number(moving->options, "remain-on-exit"), 1);
}

TEST_F(PaneCommands, JoinPaneOfTheLastPaneKillsItsWindowAndDKeepsFocus)
{
	winlink *dst = laid_window(0);
	laid_window(1);
	window_pane *before = dst->window->active;

	// The source window has just this pane, so it closes once the pane has left. The new pane has
	// 5 rows, the border one and the target keeps 18.
	EXPECT_EQ(run("join-pane -d -s s:1.0 -t s:0.0 -l 5"), "");
	EXPECT_EQ(indexes(s), std::vector<int>{ 0 });
	EXPECT_EQ(dst->window->active, before);
	EXPECT_EQ(layout_geometry(dst->window, true), "80x18@0,0* 80x5@0,19");
}

TEST_F(PaneCommands, MovePaneWithinItsWindow)
{
	winlink *wl = laid_window(0);
	EXPECT_EQ(run("split-window -t s:0 ''"), "");
	EXPECT_EQ(run("split-window -h -t s:0.1 ''"), "");
	window *w = wl->window;
	window_pane *first = w->panes[0];

	// Taking the top pane out lets the lower two grow to 24 rows. The right one, 39 columns wide,
	// is then split into 19, a border and 19, which puts the moved pane at column 61.
	EXPECT_EQ(run("move-pane -h -s s:0.0 -t s:0.2"), "");
	EXPECT_EQ(w->panes.back(), first);
	EXPECT_EQ(w->active, first);
	EXPECT_EQ(layout_geometry(w, true), "40x24@0,0 19x24@41,0 19x24@61,0*");
}

TEST_F(PaneCommands, JoinAndMoveRefusals)
{
	laid_window(0);
	EXPECT_EQ(run("split-window -t s:0 ''"), "");
	// Two rows again leave no room for another pane, here on the side of the target.
	laid_window(1, 80, 2);
	laid_window(2);
	struct {
		const char *command;
		const char *error;
	} cases[] = {
		{ "join-pane -s s:0.0 -t s:0.1",
		    "can't join a pane to its own window" },
		{ "move-pane -s s:0.1 -t s:0.1",
		    "source and target panes must be different" },
		{ "join-pane -p 150 -s s:2 -t s:0.0", "percentage too large" },
		{ "join-pane -l x -s s:2 -t s:0.0", "size invalid" },
		{ "join-pane -l 1x% -s s:2 -t s:0.0", "percentage invalid" },
		{ "join-pane -s s:2 -t s:1",
		    "create pane failed: pane too small" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(run(c.command), c.error) << c.command;
	// Window 2 has a single pane and would have closed if any of the refused joins had moved it.
	EXPECT_EQ(indexes(s), (std::vector<int>{ 0, 1, 2 }));
	EXPECT_EQ(winlink_find_by_index(&s->windows, 0)->window->panes.size(),
	    2U);
}

// ---- new-window ----

TEST_F(PaneCommands, NewWindowAfterTheLastIndexHasNoRoom)
{
	// Placing a window after this one would need index INT_MAX + 1, which an int cannot hold.
	new_window(s, INT_MAX);
	EXPECT_EQ(run("new-window -a -t s:2147483647"),
	    "couldn't get a window index");
	EXPECT_EQ(s->windows.size(), 1U);
}

TEST_F(PaneCommands, NewWindowPlacesAndReplaces)
{
	winlink *w0 = new_window(s, 0);
	winlink *w1 = new_window(s, 1);
	window *second = w1->window;
	// The window is destroyed by -k further down, so its id is kept to look it up afterwards.
	u_int second_id = second->id;
	session_set_current(s, w0);

	// -a moves the windows after the target up by one.
	EXPECT_EQ(run("new-window -d -a -t s:0 -n '#{l:s}-fresh' "
	    "'sleep 30'"), "");
	winlink *made = winlink_find_by_index(&s->windows, 1);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->window->name, "s-fresh");
	EXPECT_EQ(winlink_find_by_index(&s->windows, 2)->window, second);
	EXPECT_EQ(s->curw, w0);

	EXPECT_EQ(run("new-window -t s:2 'sleep 30'"),
	    "create window failed: index 2 in use");
	// With -k the window at index 2 is destroyed and the new one takes its index. Without -d it
	// also becomes the current window.
	EXPECT_EQ(run("new-window -k -t s:2 'sleep 30'"), "");
	EXPECT_EQ(window_find_by_id(second_id), nullptr);
	winlink *replaced = winlink_find_by_index(&s->windows, 2);
	ASSERT_NE(replaced, nullptr);
	EXPECT_EQ(s->curw, replaced);
	// No -n was given, so the name comes from the command, "sleep 30", without its argument.
	EXPECT_EQ(replaced->window->name, "sleep");
	EXPECT_GT(replaced->window->active->pid, 0);
}

TEST_F(PaneCommands, NewWindowGivesTheProgramItsEnvironment)
{
	// The program ends right after printing; this keeps its pane, and the text in it, for the
	// checks.
	options_set_number(global_w_options, "remain-on-exit", 1);
	new_window(s, 0);
	EXPECT_EQ(run("new-window -e A=one -e B=two -c /tmp "
	    "'printf \"%s-%s-\" \"$A\" \"$B\"; pwd'"), "");
	window_pane *wp = s->curw->window->active;
	std::string text;
	// The output arrives through the pseudo-terminal while the event loop runs, so the first row
	// is read again until the directory, printed last, is there.
	test_loop_until([&] {
		text = grid_view_string_cells(wp->base.grid, 0, 0, wp->sx);
		return text.find("/tmp") != std::string::npos;
	});
	// The row is read at the full width of the pane, so the blanks after the text are cut off
	// first.
	EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1),
	    "one-two-/tmp");
}

// ---- respawn-pane and respawn-window ----

TEST_F(PaneCommands, RespawnRefusesARunningProgramUnlessKilled)
{
	new_window(s, 0);
	// Made without -d, so the new window is current and its pane is found through curw.
	EXPECT_EQ(run("new-window -t s:3 'sleep 30'"), "");
	window_pane *wp = s->curw->window->active;
	pid_t first = wp->pid;

	EXPECT_EQ(run("respawn-pane -t s:3.0"),
	    "respawn pane failed: pane s:3.0 still active");
	EXPECT_EQ(run("respawn-window -t s:3"),
	    "respawn window failed: window s:3 still active");
	EXPECT_EQ(wp->pid, first);
	// Signal 0 is not delivered; the call only tells whether the process still exists, which shows
	// that the refusals did not touch it.
	EXPECT_EQ(kill(first, 0), 0);

	EXPECT_EQ(run("respawn-pane -k -t s:3.0 'sleep 31'"), "");
	// The pane is kept and just its program is replaced, so the same pointer now has a new pid and
	// command.
	EXPECT_EQ(s->curw->window->active, wp);
	EXPECT_NE(wp->pid, first);
	EXPECT_EQ(wp->argv, std::vector<std::string>{ "sleep 31" });
}

TEST_F(PaneCommands, RespawnWindowKeepsOnlyTheFirstPane)
{
	winlink *wl = new_window(s, 0, 3);
	window *w = wl->window;
	window_pane *first = w->panes[0];

	// The panes are empty, so no -k is needed. The other two are removed and the first takes the
	// full size of the window.
	EXPECT_EQ(run("respawn-window -t s:0 'sleep 30'"), "");
	EXPECT_EQ(w->panes, std::vector<window_pane *>{ first });
	EXPECT_EQ(w->active, first);
	EXPECT_GT(first->pid, 0);
	EXPECT_EQ(first->sx, w->sx);
	EXPECT_EQ(first->sy, w->sy);
}

} // namespace
