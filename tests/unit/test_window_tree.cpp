// The tree chooser: preview arithmetic, building the tree and find-window's
// filter.
#include "mode_world.h"

#include "commands/args.h"
#include "commands/cmd_find.h"
#include "commands/format.h"
#include "modes/mode_tree.h"
#include "modes/window_tree.h"

#include <cstring>

namespace {

class WindowTreeTest : public ModeWorld {};

TEST_F(WindowTreeTest, PreviewLayout)
{
	struct {
		u_int total, current;
		int offset;
		u_int sx;
		u_int start, end, each, rem;
		int left, right;
	} cases[] = {
		{ 10, 0, 0, 100, 0, 4, 24, 1, 0, 1 },
		{ 10, 5, 0, 100, 3, 7, 23, 2, 1, 1 },
		{ 10, 5, 1, 100, 4, 8, 23, 2, 1, 1 },
		{ 10, 9, 0, 100, 6, 10, 24, 1, 1, 0 },
		{ 10, 9, 5, 100, 6, 10, 24, 1, 1, 0 },	// clamped
		{ 10, 0, -3, 100, 0, 4, 24, 1, 0, 1 },
		{ 3, 1, 0, 100, 0, 3, 33, 1, 0, 0 },
		{ 10, 5, 0, 6, 5, 6, 6, 0, 0, 0 },	// too narrow for markers
	};
	for (auto &c : cases) {
		window_tree_layout ly = window_tree_compute_layout(c.total,
		    c.current, c.offset, c.sx);
		EXPECT_EQ(ly.start, c.start) << c.current << " " << c.offset;
		EXPECT_EQ(ly.end, c.end) << c.current << " " << c.offset;
		EXPECT_EQ(ly.each, c.each) << c.current << " " << c.offset;
		EXPECT_EQ(ly.rem, c.rem) << c.current << " " << c.offset;
		EXPECT_EQ(ly.left, c.left) << c.current << " " << c.offset;
		EXPECT_EQ(ly.right, c.right) << c.current << " " << c.offset;
	}
}

TEST_F(WindowTreeTest, BuildsSessionsWindowsAndPanes)
{
	window_pane *wp = make_pane(80, 24, 2);
	session *other = new_session("other");
	new_window(other);

	cmd_find_state fs;
	cmd_find_from_winlink_pane(&fs, session_find("s0")->curw, wp, 0);
	ASSERT_EQ(window_pane_set_mode(wp, &window_tree_mode, &fs, nullptr),
	    0);
	// s0, its window and two panes; then other and its window.
	const char *golden[] = {
		"(0)  - s0: 1 windows",
		"(1)  mq> - 0: ",
		"(2)      tq> 0: ",
		"(3)      mq> 1: ",
		"(4)  - other: 1 windows",
		"(5)  mq> 0: ",
	};
	for (u_int y = 0; y < 6; y++) {
		EXPECT_EQ(row(wp->screen, y).substr(0, strlen(golden[y])),
		    golden[y]);
	}
	// The target pane is the current line, drawn in the mode style.
	EXPECT_EQ(bg_row(wp->screen, 2)[0], '#');
	EXPECT_EQ(bg_row(wp->screen, 3)[0], '.');
	window_pane_reset_mode_all(wp);

	// A filter only one pane passes keeps that window with one line.
	auto a = args_parse("f:", { "x", "-f", "#{==:#{pane_index},1}" });
	ASSERT_NE(a, nullptr);
	window_pane_set_mode(wp, &window_tree_mode, &fs, a.get());
	EXPECT_EQ(row(wp->screen, 2).substr(0, 16), "(2)      mq> 1: ");
	window_pane_reset_mode_all(wp);
}

TEST_F(WindowTreeTest, FindWindowFilter)
{
	struct {
		const char *flags;
		const char *filter;
	} cases[] = {
		{ "-N", "#{m:*ab*,#{window_name}}" },
		{ "-rC", "#{C/r:ab}" },
		{ "-NT", "#{||:#{m:*ab*,#{window_name}},#{m:*ab*,#{pane_title}}}" },
		{ "", "#{||:#{C:ab},#{||:#{m:*ab*,#{window_name}},"
		    "#{m:*ab*,#{pane_title}}}}" },
	};
	for (auto &c : cases) {
		std::vector<std::string> argv = { "find-window" };
		if (*c.flags != '\0')
			argv.push_back(c.flags);
		argv.push_back("ab");
		auto a = args_parse("CNrt:TZ", argv);
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(cmd_find_window_filter(a.get(), "ab"), c.filter);
	}
	EXPECT_EQ(cmd_find_window_escape("#(touch x),}"), "##(touch x)#,#}");
}

}

namespace {

TEST_F(WindowTreeTest, EveryFormatTreeKnowsTheChoosersFormats)
{
	EXPECT_EQ(format_single(nullptr, "#{buffer_mode_format}", nullptr,
	    nullptr, nullptr, nullptr),
	    "#{buffer_size} bytes (#{t:buffer_created})");
	EXPECT_EQ(format_single(nullptr, "#{client_mode_format}", nullptr,
	    nullptr, nullptr, nullptr).substr(0, 23),
	    "session #{session_name}");
	EXPECT_EQ(format_single(nullptr, "#{tree_mode_format}", nullptr,
	    nullptr, nullptr, nullptr), window_tree_mode.default_format);
	EXPECT_EQ(format_single(nullptr, "#{clock_mode_format}", nullptr,
	    nullptr, nullptr, nullptr), "");
}

}

namespace {

// A session's preview: its windows side by side, each labelled, the
// current one first here; three 24-column boxes fit in 76 columns.
TEST_F(WindowTreeTest, SessionPreviewShowsWindowsSideBySide)
{
	window_pane *wp = make_pane(80, 24);
	session *s = session_find("s0");
	new_window(s);
	new_window(s);
	for (auto &[idx, wl] : s->windows)
		window_set_name(wl->window, ("w" + std::to_string(idx)).c_str());

	cmd_find_state fs;
	cmd_find_from_winlink_pane(&fs, s->curw, wp, 0);
	auto a = args_parse("s", { "choose-tree", "-s" });
	ASSERT_EQ(window_pane_set_mode(wp, &window_tree_mode, &fs, a.get()),
	    0);
	screen *sc = wp->screen;
	EXPECT_EQ(row(sc, 12).substr(0, 30), "l s0 (sort: index)qqqqqqqqqqqq");
	// Boxes of 76 / 3 = 25 columns less the separator (the last one
	// takes the remainder); each label's own box sits round its middle.
	std::string label = row(sc, 18);
	EXPECT_NE(label.find("x 0:w0 x"), std::string::npos) << label;
	EXPECT_NE(label.find("x 1:w1 x"), std::string::npos) << label;
	EXPECT_NE(label.find("x 2:w2 x"), std::string::npos) << label;
	window_pane_reset_mode_all(wp);
}

}
