// The older build's single status line: the window list scrolled between
// status-left and status-right with its arrows, what a click on it hits,
// the markup writers and the "=N" trim by width.
#include "../unit/object_world.h"

#include "commands/format.h"
#include "commands/key_code.h"
#include "older/status.h"
#include "server/server_client.h"
#include "terminal/grid.h"
#include "terminal/mouse_event.h"
#include "terminal/screen_write.h"
#include "terminal/status.h"

#include <clocale>
#include <list>

namespace {

// The characters of the first width cells of a screen's first line.
std::string
text_of(screen *sc, u_int width)
{
	std::string out;
	for (u_int x = 0; x < width; x++) {
		grid_cell gc;
		grid_view_get_cell(sc->grid, x, 0, &gc);
		// A wide character fills its first cell and marks the rest as padding. Skipping those
		// keeps it once in the text, so the result can have fewer characters than width.
		if (~gc.flags & GRID_FLAG_PADDING)
			out.append((const char *)gc.data.data, gc.data.size);
	}
	return out;
}

// A session "work" whose line is easy to count by column. Its sides "[L]" and "[R]" take three
// columns each, so a client of width 16 has 10 left for the window list.
class OlderStatus : public ObjectWorld {
protected:
	// A list, not a vector: attached() hands out pointers to its elements and registers them with
	// add_client, and a list does not move its elements as it grows.
	std::list<client> test_clients;
	session *s = nullptr;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
		s = new_session("work");
		options *oo = s->options;
		options_set_number(oo, "status", 1);
		options_set_string(oo, "status-left", false, "[L]");
		options_set_string(oo, "status-right", false, "[R]");
		options_set_number(oo, "status-justify", 0);
		options_set_style(oo, "status-style", false, "default");
		// The window options go in the global set, where they reach the windows that the tests
		// make later.
		options *wo = global_w_options;
		options_set_string(wo, "window-status-format", false,
		    "#{window_index}:#{window_name}");
		options_set_string(wo, "window-status-current-format", false,
		    "#{window_index}:#{window_name}");
		options_set_string(wo, "window-status-separator", false, " ");
		for (const char *name : { "window-status-style",
		    "window-status-current-style", "window-status-last-style",
		    "window-status-bell-style",
		    "window-status-activity-style" })
			options_set_style(wo, name, false, "default");
		status_update_saved(s);
	}

	void
	TearDown() override
	{
		// Status lines are freed while their clients still exist, and the clients are unregistered
		// before clear() destroys them, so that no registered pointer outlives its client.
		for (client &c : test_clients)
			status_free(&c);
		remove_clients();
		test_clients.clear();
		ObjectWorld::TearDown();
	}

	// Windows named as given at indexes 0 up; current is the index
	// selected.
	void
	windows(std::initializer_list<const char *> names, int current)
	{
		int idx = 0;
		for (const char *name : names)
			new_window(s, idx++)->window->name = name;
		// Selected only once all the windows exist, so current may be the index of any of them.
		session_select(s, current);
	}

	client *
	attached(u_int sx, u_int sy = 24)
	{
		client &c = test_clients.emplace_back();
		c.session = s;
		tty_set_size(&c.tty, sx, sy, 0, 0);
		add_client(&c);
		// The session and the size are in place before the status line is set up and the client is
		// handed to a test.
		status_init(&c);
		return &c;
	}

	static grid_cell
	cell(screen *sc, u_int x)
	{
		grid_cell gc;
		grid_view_get_cell(sc->grid, x, 0, &gc);
		return gc;
	}

	static std::string
	row(screen *sc)
	{
		return text_of(sc, screen_size_x(sc));
	}
};

TEST_F(OlderStatus, WindowListScrollsBetweenTheSidesWithArrows)
{
	// At width 16, ten columns are left between the sides. With window 1 current, both arrows take
	// one each and eight show "aa 1:bbb". With window 0 or 3 current one arrow is enough, so nine
	// columns of the list show. At width 30 the 23 columns of the list fit, with one blank after
	// them.
	const struct {
		const char *what;
		u_int width;
		int current;
		const char *line;
	} cases[] = {
		{ "room for all", 30, 1, "[L]0:aaa 1:bbb 2:ccc 3:ddd [R]" },
		{ "current first", 16, 0, "[L]0:aaa 1:b>[R]" },
		{ "current in the middle", 16, 1, "[L]<aa 1:bbb>[R]" },
		{ "current last", 16, 3, "[L]<ccc 3:ddd[R]" },
		{ "sides fill the width", 6, 1, "      " },
		{ "sides wider than the width", 5, 1, "     " },
		// One column after the left arrow leaves none for the list,
		// nor for a right arrow.
		{ "one column, current last", 7, 3, "       " },
		{ "one column, windows on the right", 7, 1, "       " },
		{ "two columns", 8, 3, "[L]<d[R]" },
		{ "two columns, windows on both sides", 8, 1, "        " },
	};
	windows({ "aaa", "bbb", "ccc", "ddd" }, 0);
	for (const auto &t : cases) {
		SCOPED_TRACE(t.what);
		session_select(s, t.current);
		// Each case gets its own client, as the width is fixed when the client is made. The
		// windows are shared, and just the selection moves.
		client *c = attached(t.width);
		status_redraw(c);
		EXPECT_EQ(row(&c->status.screen), t.line);
		// A blank line has no window to click on.
		if (t.line[0] == ' ') {
			for (u_int x = 0; x < t.width; x++)
				EXPECT_EQ(status_get_window_at(c, x), nullptr);
		}
		EXPECT_FALSE(status_redraw(c));	// nothing changed
	}
}

TEST_F(OlderStatus, ListIsPlacedByStatusJustify)
{
	// The sides leave 16 of the 22 columns. The list takes seven and keeps one blank after it,
	// eight in all, so it starts 0, (16 - 8) / 2 = 4 or 16 - 8 = 8 columns after the left side.
	windows({ "a", "b" }, 0);
	const char *lines[] = {
		"[L]0:a 1:b         [R]",
		"[L]    0:a 1:b     [R]",
		"[L]        0:a 1:b [R]",
	};
	for (int justify = 0; justify < 3; justify++) {
		options_set_number(s->options, "status-justify", justify);
		client *c = attached(22);
		status_redraw(c);
		EXPECT_EQ(row(&c->status.screen), lines[justify]) << justify;
	}
}

TEST_F(OlderStatus, ArrowsAreReversedForAlertsHiddenBehindThem)
{
	// With "[L]" before them, the ten columns of the list are 3 to 12, so the left arrow is in
	// column 3 and the right one in column 12.
	windows({ "aaa", "bbb", "ccc", "ddd" }, 1);
	client *c = attached(16);
	status_redraw(c);
	ASSERT_EQ(row(&c->status.screen), "[L]<aa 1:bbb>[R]");
	EXPECT_FALSE(cell(&c->status.screen, 3).attr & GRID_ATTR_REVERSE);
	EXPECT_FALSE(cell(&c->status.screen, 12).attr & GRID_ATTR_REVERSE);

	// An alert in a window that shows marks nothing; a bell in window 0
	// is hidden on the left, activity in 3 on the right.
	winlink_find_by_index(&s->windows, 1)->flags |= WINLINK_SILENCE;
	status_redraw(c);
	EXPECT_FALSE(cell(&c->status.screen, 3).attr & GRID_ATTR_REVERSE);
	EXPECT_FALSE(cell(&c->status.screen, 12).attr & GRID_ATTR_REVERSE);
	winlink_find_by_index(&s->windows, 0)->flags |= WINLINK_BELL;
	// Window 0 counts as hidden though its last two characters still show. The text of the row
	// stays the same, and the arrow's new attribute alone makes the redraw report a change.
	EXPECT_TRUE(status_redraw(c));
	EXPECT_TRUE(cell(&c->status.screen, 3).attr & GRID_ATTR_REVERSE);
	EXPECT_FALSE(cell(&c->status.screen, 12).attr & GRID_ATTR_REVERSE);
	winlink_find_by_index(&s->windows, 3)->flags |= WINLINK_ACTIVITY;
	status_redraw(c);
	EXPECT_EQ(cell(&c->status.screen, 3).data.data[0], '<');
	EXPECT_EQ(cell(&c->status.screen, 12).data.data[0], '>');
	EXPECT_TRUE(cell(&c->status.screen, 12).attr & GRID_ATTR_REVERSE);
}

TEST_F(OlderStatus, ClicksMapThroughTheScrolledList)
{
	// In the row below, column 3 is the left arrow, 4 to 6 are the end of window 2, 7 is the
	// separator and 8 to 12 are window 3.
	windows({ "aaa", "bbb", "ccc", "ddd" }, 3);
	client *c = attached(16);
	status_redraw(c);
	ASSERT_EQ(row(&c->status.screen), "[L]<ccc 3:ddd[R]");

	window *w2 = winlink_find_by_index(&s->windows, 2)->window;
	window *w3 = winlink_find_by_index(&s->windows, 3)->window;
	const struct {
		u_int x;
		window *w;
	} cases[] = {
		{ 4, w2 }, { 6, w2 }, { 7, nullptr }, { 8, w3 }, { 12, w3 },
	};
	for (const auto &t : cases) {
		EXPECT_EQ(status_get_window_at(c, t.x), t.w) << "column " << t.x;
	}

	// The mouse: a window gives a Status key naming it; a separator none.
	mouse_event m;
	key_mouse_place where;
	ASSERT_TRUE(status_mouse_place(c, &m, 9, 0, &where));
	EXPECT_EQ(where, key_mouse_place::status);
	// The event carries the window's id, not its index in the session.
	EXPECT_EQ(m.w, (int)w3->id);
	EXPECT_FALSE(status_mouse_place(c, &m, 7, 0, &where));

	// Scrolled back to the start, the same columns hit other windows.
	session_select(s, 0);
	// The row is drawn again before it is asked about. Window 0 now has columns 3 to 7 and window
	// 1 has 9 to 11, so column 4 moves from window 2 to window 0, and column 10 from window 3 to
	// window 1.
	status_redraw(c);
	ASSERT_EQ(row(&c->status.screen), "[L]0:aaa 1:b>[R]");
	EXPECT_EQ(status_get_window_at(c, 4),
	    winlink_find_by_index(&s->windows, 0)->window);
	EXPECT_EQ(status_get_window_at(c, 10),
	    winlink_find_by_index(&s->windows, 1)->window);
}

TEST_F(OlderStatus, StatusOffOrTooSmallTerminal)
{
	windows({ "a" }, 0);
	// A terminal of a single row has no room for a status line, so its screen stays blank although
	// the option is on.
	client *c = attached(20, 1);
	status_redraw(c);
	EXPECT_EQ(row(&c->status.screen), std::string(20, ' '));
	options_set_number(s->options, "status", 0);
	EXPECT_TRUE(status_redraw(c));
}

TEST_F(OlderStatus, SideStylesAndLengths)
{
	windows({ "a" }, 0);
	// Markup takes no columns: the text shows as "abcd", and the length limit of 3 cuts it to
	// "abc" without counting "#[fg=red]".
	options_set_string(s->options, "status-left", false,
	    "ab#[fg=red]cd");
	options_set_number(s->options, "status-left-length", 3);
	options_set_style(s->options, "status-style", false, "fg=green");
	options_set_style(s->options, "status-left-style", false, "bold");
	client *c = attached(12);
	status_redraw(c);
	EXPECT_EQ(row(&c->status.screen), "abc0:a   [R]");
	// One cell from each side of the markup. The first shows the styles combined: bold from
	// status-left-style, which names no colour, over the green of status-style.
	grid_cell a = cell(&c->status.screen, 0), cc = cell(&c->status.screen, 2);
	EXPECT_EQ(a.fg, 2);	// green, from status-style
	EXPECT_TRUE(a.attr & GRID_ATTR_BRIGHT);
	EXPECT_EQ(cc.fg, 1);	// red, from the markup
}

class OlderStatusText : public testing::Test {
protected:
	screen sc;

	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
		screen_init(&sc, 10, 1, 0);
	}

	void
	TearDown() override
	{
		screen_free(&sc);
	}

	std::string
	written(ssize_t maxlen, const char *text)
	{
		// Clears the text of the case before and puts the cursor back at column 0, so that sc.cx
		// afterwards tells how many columns were written.
		screen_reinit(&sc);
		screen_write_ctx ctx;
		screen_write_start(&ctx, nullptr, &sc);
		screen_write_cnputs(&ctx, maxlen, &grid_default_cell, "%s",
		    text);
		screen_write_stop(&ctx);
		return text_of(&sc, sc.cx);
	}
};

TEST_F(OlderStatusText, MarkupIsAppliedAndMeasured)
{
	// A maxlen of -1 sets no limit. The width ignores maxlen, so "abcdef" cut to three still
	// measures 6. With two columns for "x", a wide character and "y", the wide one does not fit in
	// the column left, and a space fills it.
	const struct {
		const char *text;
		ssize_t maxlen;
		const char *out;
		size_t width;	// of the whole text
	} cases[] = {
		{ "ab#[fg=red]cd", -1, "abcd", 4 },
		{ "ab#[fg=red", -1, "ab", 2 },		// no ']': stops
		{ "a#[bold]b#[nope]c", -1, "abc", 3 },	// a bad style is skipped
		{ "x#y", -1, "x#y", 3 },
		{ "a\001\tb", -1, "ab", 2 },		// control bytes skipped
		{ "abcdef", 3, "abc", 6 },
		{ "x\xe7\x95\x8cy", 2, "x ", 4 },	// a wide character padded
		{ "x\xe7\x95\x8cy", 3, "x\xe7\x95\x8c", 4 },
		{ "x\xe7\x95", -1, "x", 1 },		// cut short
	};
	for (const auto &t : cases) {
		SCOPED_TRACE(t.text);
		EXPECT_EQ(written(t.maxlen, t.text), t.out);
		EXPECT_EQ(screen_write_cstrlen("%s", t.text), t.width);
	}

	written(-1, "ab#[fg=red,bold]cd");
	grid_cell b, c;
	// Columns 1 and 2 hold the "b" and "c" on either side of the markup. The first keeps the
	// colour of grid_default_cell, which written() starts from.
	grid_view_get_cell(sc.grid, 1, 0, &b);
	grid_view_get_cell(sc.grid, 2, 0, &c);
	EXPECT_EQ(b.fg, 8);
	EXPECT_EQ(c.fg, 1);
	EXPECT_TRUE(c.attr & GRID_ATTR_BRIGHT);
}

TEST(OlderTrim, TrimsByWidthWithoutSplittingCharacters)
{
	ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	// The literal is split before "b" because a hex escape takes in every hex digit that follows,
	// and "b" is one.
	const char *wide = "a\xe7\x95\x8c" "b";	// a, a two-column character, b
	// The text is 1 + 2 + 1 = 4 columns wide. At width 2 one column is left beside "a" or "b", too
	// few for the wide character, so it is dropped and the result is one column short, with no
	// space to fill it.
	const struct {
		u_int width;
		const char *left;
		const char *right;
	} cases[] = {
		{ 0, "", "" },
		{ 1, "a", "b" },
		{ 2, "a", "b" },
		{ 3, "a\xe7\x95\x8c", "\xe7\x95\x8c" "b" },
		{ 4, wide, wide },
		{ 9, wide, wide },
	};
	for (const auto &t : cases) {
		EXPECT_EQ(utf8_trimcstr(wide, t.width), t.left) << t.width;
		EXPECT_EQ(utf8_rtrimcstr(wide, t.width), t.right) << t.width;
	}
	EXPECT_EQ(utf8_rtrimcstr("", 3), "");
}

class OlderFormatTrim : public ObjectWorld {};

TEST_F(OlderFormatTrim, EqualsModifierTrimsMarkupAsText)
{
	ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	format_tree *ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE, 0);
	format_add_text(ft, "v", "a\xe7\x95\x8c" "b");
	format_add_text(ft, "m", "#[fg=red]abc");
	// A positive count keeps columns from the left and a negative one from the right.
	EXPECT_EQ(format_expand(ft, "#{=2:v}"), "a");
	EXPECT_EQ(format_expand(ft, "#{=-2:v}"), "b");
	EXPECT_EQ(format_expand(ft, "#{=3:v}"), "a\xe7\x95\x8c");
	// The markup counts as plain characters here, unlike in the status line, so a trim can cut
	// through it and leave "#[f".
	EXPECT_EQ(format_expand(ft, "#{=3:m}"), "#[f");
	EXPECT_EQ(format_expand(ft, "#{=-3:m}"), "abc");
	format_free(ft);
}

}
