// Format trees filled from the object model: what format_defaults fills in,
// the variables of sessions, windows and panes, loops over them, and
// automatic window names.
#include "object_world.h"

#include "commands/format.h"
#include "server/names.h"
#include "server/server_client.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <string>

namespace {

// Builds sessions, windows and panes in memory and compares what formats expand to against fixed
// strings. The fixture's tests pass some of those objects, or null, to expand, which fills a fresh
// tree on each call, so a change to options, flags or selection shows in the next call. The rename
// test instead calls check_window_name and reads the window's name, since the result depends on
// flags and times kept in the pane and window. The name parsing test needs no objects and runs
// without the fixture.
struct FormatObjects : ObjectWorld {
	std::string
	expand(const char *fmt, client *c, session *s, winlink *wl,
	    window_pane *wp)
	{
		format_tree *ft = format_create(nullptr, nullptr,
		    FORMAT_TAG_NONE, 0);
		format_defaults(ft, c, s, wl, wp);
		std::string out = format_expand(ft, fmt);
		// The result is a string of its own, so it outlives the tree freed here.
		format_free(ft);
		return out;
	}
};

TEST_F(FormatObjects, DefaultsFillWhatWasNotGiven)
{
	session *s = new_session("main");
	new_window(s, 0);
	winlink *wl = new_window(s, 1, 2);
	session_select(s, 1);
	window_pane *second = wl->window->panes[1];

	// The three leading digits say which objects the caller passed, not which ones were filled in.
	// A session alone gives 100, although window 1 and pane 0 are then found through it.
	const char *fmt = "#{session_format}#{window_format}#{pane_format}|"
	    "#{session_name}|#{window_index}|#{pane_index}";
	EXPECT_EQ(expand(fmt, nullptr, nullptr, nullptr, nullptr), "000|||");

	client c;
	c.name = "c";
	c.session = s;
	// The client leads to its session, then to the current window and its active pane, yet all
	// three digits stay 0.
	EXPECT_EQ(expand(fmt, &c, nullptr, nullptr, nullptr), "000|main|1|0");
	EXPECT_EQ(expand("#{client_name}|#{client_session}", &c, nullptr,
	    nullptr, nullptr), "c|main");
	EXPECT_EQ(expand(fmt, nullptr, s, nullptr, nullptr), "100|main|1|0");
	// A given winlink beats the session's current one: window 0 is shown although 1 is selected.
	EXPECT_EQ(expand(fmt, nullptr, s, s->windows[0], nullptr),
	    "110|main|0|0");
	EXPECT_EQ(expand(fmt, nullptr, s, wl, second), "111|main|1|1");
}

TEST_F(FormatObjects, SessionWindowAndPaneVariables)
{
	session *s = new_session("main");
	winlink *first = new_window(s, 0);
	winlink *second = new_window(s, 1, 2, 80, 24);
	new_window(s, 2);
	// The order of these two selections makes the stack 2,1,0. Window 1 is then the last window,
	// at stack index 1, which the cases below rely on.
	session_select(s, 1);
	session_select(s, 2);
	second->flags |= WINLINK_BELL | WINLINK_SILENCE;
	first->flags |= WINLINK_ACTIVITY;
	window_pane *wp = second->window->active;
	wp->flags |= PANE_EMPTY;

	session_group *sg = session_group_new("grp");
	session_group_add(sg, s);

	// Window 1 lies between 0 and 2, so its start and end flags are both 0. Tab stops come every 8
	// columns below the width of 80, ending at 72.
	struct {
		const char *fmt;
		const char *expected;
	} cases[] = {
		{ "#{session_windows}|#{session_id}|#{session_attached}",
		    "3|$0|0" },
		{ "#{session_stack}|#{session_alerts}", "2,1,0|0#,1!~" },
		{ "#{session_grouped}|#{session_group}|#{session_group_size}|"
		    "#{session_group_list}", "1|grp|1|main" },
		{ "#{window_stack_index}|#{window_active}|#{window_last_flag}|"
		    "#{window_start_flag}#{window_end_flag}", "1|0|1|00" },
		{ "#{window_bell_flag}#{window_activity_flag}"
		    "#{window_silence_flag}|#{window_flags}", "101|!~-" },
		{ "#{window_panes}|#{window_width}x#{window_height}|"
		    "#{window_linked}|#{window_linked_sessions}",
		    "2|80x24|0|1" },
		{ "#{pane_dead}|#{pane_active}|#{pane_at_left}#{pane_at_top}"
		    "#{pane_at_right}#{pane_at_bottom}", "0|1|1111" },
		{ "#{pane_tabs}", "8,16,24,32,40,48,56,64,72" },
		{ "#{history_size}/#{history_limit}|#{pane_in_mode}|"
		    "#{alternate_on}", "0/100|0|0" },
		{ "#{session_last_attached}|#{t:session_last_attached}", "|" },
		{ "#{?window_zoomed_flag,z,}#{?pane_marked_set,m,}", "" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(expand(tc.fmt, nullptr, s, second, wp), tc.expected)
		    << tc.fmt;

	// The current winlink is not on its own stack.
	EXPECT_EQ(expand("#{window_stack_index}", nullptr, s, s->curw,
	    nullptr), "0");
	EXPECT_EQ(expand("#{window_end_flag}", nullptr, s, s->curw, nullptr),
	    "1");
}

TEST_F(FormatObjects, LookupWalksThePaneWindowAndSessionSets)
{
	// Values are added from the farthest set to the nearest and none is removed, so each step
	// proves that the nearer set wins. Starting with the pane would hide the later ones.
	session *s = new_session("main");
	winlink *wl = new_window(s);
	window_pane *wp = wl->window->active;
	options_set_string(global_s_options, "@where", false, "global");
	EXPECT_EQ(expand("#{@where}", nullptr, s, wl, wp), "global");
	options_set_string(s->options, "@where", false, "session");
	EXPECT_EQ(expand("#{@where}", nullptr, s, wl, wp), "session");
	options_set_string(wl->window->options, "@where", false, "window");
	EXPECT_EQ(expand("#{@where}", nullptr, s, wl, wp), "window");
	options_set_string(wp->options, "@where", false, "pane");
	EXPECT_EQ(expand("#{@where}", nullptr, s, wl, wp), "pane");

	// A session's cleared variable hides the global one.
	environ_set(global_environ, "VAR", "%s", "global");
	EXPECT_EQ(expand("#{VAR}", nullptr, s, wl, wp), "global");
	environ_clear(s->environ, "VAR");
	EXPECT_EQ(expand("#{VAR}", nullptr, s, wl, wp), "");
}

TEST_F(FormatObjects, Loops)
{
	// beta is made before alpha, yet the session loop must list alpha first: the order is by name,
	// not by creation.
	session *beta = new_session("beta");
	new_window(beta, 0);
	new_window(beta, 1, 3);
	new_window(beta, 2);
	session_select(beta, 1);
	session *alpha = new_session("alpha");
	new_window(alpha, 5);
	winlink *wl = beta->windows[1];
	// Pane 2 becomes active so that the loop's second format, used for the active item, gives 01*
	// rather than a star at the first pane.
	window_set_active_pane(wl->window, wl->window->panes[2], 0);

	struct {
		const char *fmt;
		const char *expected;
	} cases[] = {
		{ "#{S:#{session_name};}", "alpha;beta;" },
		{ "#{W:#{window_index} }", "0 1 2 " },
		{ "#{W:#{window_index} ,[#{window_index}] }", "0 [1] 2 " },
		{ "#{P:#{pane_index},*}", "01*" },
		{ "#{S:#{session_name}=#{W:#{window_index}}/}",
		    "alpha=5/beta=012/" },
		{ "#{W:#{P:.}}", "....." },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(expand(tc.fmt, nullptr, beta, wl, nullptr),
		    tc.expected) << tc.fmt;

	// The depth limit counts the loops.
	options_set_string(global_s_options, "@deep", false, "%s",
	    "x#{S:#{E:@deep}}");
	// The option expands itself once per session, and there are two, so d levels print 2^d - 1
	// characters: ten give 1023, eleven 2047. The bound below therefore allows ten levels at most.
	std::string deep = expand("#{E:@deep}", nullptr, beta, wl, nullptr);
	EXPECT_FALSE(deep.empty());
	EXPECT_LT(deep.size(), 1024u);
}

TEST(FormatNames, ParseWindowName)
{
	// A leading exec, dashes and spaces are skipped, the text is cut at the next space, and a path
	// keeps its last part. Unprintable characters are trimmed from the end, but a lone one stays,
	// as does a bare slash.
	struct {
		const char *in, *out;
	} cases[] = {
		{ "exec -bash", "bash" },
		{ "-zsh", "zsh" },
		{ "/usr/bin/vim file.txt", "vim" },
		{ "   ", "" },
		{ "", "" },
		{ "top\x01\x02", "top" },
		{ "\x01", "\x01" },
		{ "--  -  less", "less" },
		{ "/", "/" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(parse_window_name(tc.in), tc.out) << tc.in;
}

TEST_F(FormatObjects, AutomaticRenameWaitsForTheInterval)
{
	session *s = new_session("main");
	winlink *wl = new_window(s);
	window *w = wl->window;
	options_set_string(w->options, "automatic-rename-format", false,
	    "%s", "name#{pane_index}#{pane_title}");
	w->name = "old";
	window_pane *wp = w->active;
	// The title looks like a format on purpose: expanding it would put main in the name.
	screen_set_title(&wp->base, "#{session_name}");

	// Nothing happened in the pane: no new name.
	wp->flags &= ~PANE_CHANGED;
	// A zero time puts the last rename far in the past, so only the missing PANE_CHANGED can hold
	// the name back.
	w->name_time = {};
	check_window_name(w);
	EXPECT_EQ(w->name, "old");

	// Too soon after the last rename: the timer waits for the rest.
	wp->flags |= PANE_CHANGED;
	timeval now;
	gettimeofday(&now, nullptr);
	timeval ago = { 0, 200000 };
	timersub(&now, &ago, &w->name_time);
	check_window_name(w);
	EXPECT_EQ(w->name, "old");
	// Must stop the test when null, because the timer is used just below.
	ASSERT_NE(w->name_event, nullptr);
	timeval left;
	EXPECT_TRUE(evtimer_pending(w->name_event.get(), &left));
	// The flag has to survive the wait, or the check made when the timer fires would find nothing
	// to do.
	EXPECT_TRUE(wp->flags & PANE_CHANGED);

	// Once it has passed, the name follows the format; the title is
	// text, not a format.
	ago = { 0, 600000 };
	// The same now is reused, so at least 600 ms have passed by the time of the check.
	timersub(&now, &ago, &w->name_time);
	check_window_name(w);
	EXPECT_EQ(w->name, "name0#{session_name}");
	EXPECT_FALSE(wp->flags & PANE_CHANGED);
	// The rename also cancels the timer left by the early check.
	EXPECT_FALSE(evtimer_pending(w->name_event.get(), nullptr));

	// The default format marks a pane whose program has gone.
	options_set_string(w->options, "automatic-rename-format", false, "%s",
	    options_get_string(global_w_options, "automatic-rename-format"));
	wp->shell = "/bin/sh";
	wp->argv = { "/usr/bin/vim", "file" };
	wp->flags |= PANE_CHANGED;
	// The rename just above set a recent time; without this reset the check would only wait again.
	w->name_time = {};
	check_window_name(w);
	EXPECT_EQ(w->name, "vim[dead]");

	// Off: left alone.
	options_set_number(w->options, "automatic-rename", 0);
	// Flag and time both ask for a rename here, leaving the option as the only thing that can
	// prevent it.
	wp->flags |= PANE_CHANGED;
	w->name_time = {};
	w->name = "kept";
	check_window_name(w);
	EXPECT_EQ(w->name, "kept");
}

} // namespace
