#include "terminal/screen.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

class ScreenTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

std::string
tab_stops(const screen *s)
{
	std::string out;
	for (u_int i = 0; i < s->tabs.size(); i++) {
		if (s->tabs[i])
			out += (out.empty() ? "" : ",") + std::to_string(i);
	}
	return out;
}

TEST_F(ScreenTest, TabStopsEveryEighthColumn)
{
	screen s;
	screen_init(&s, 8, 2, 0);
	EXPECT_EQ(tab_stops(&s), "");
	screen_resize(&s, 20, 2, false);
	EXPECT_EQ(tab_stops(&s), "8,16");
	screen_free(&s);
}

TEST_F(ScreenTest, ShrinkingDeletesBelowTheCursorThenPushesIntoHistory)
{
	struct {
		u_int cy;		// cursor row before shrinking 24 to 20
		u_int hsize;		// history after shrinking
		u_int new_cy;
		const char *top;	// top row after shrinking
	} cases[] = {
		{ 10, 0, 10, "row 0" },
		{ 23, 4, 19, "row 4" },
		{ 21, 2, 19, "row 2" },
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 24);
		for (u_int y = 0; y < 24; y++) {
			hp.feed("row " + std::to_string(y));
			if (y != 23)
				hp.feed("\r\n");
		}
		hp.feed("\033[" + std::to_string(c.cy + 1) + "H");

		screen_resize(&hp.s, 10, 20, true);
		EXPECT_EQ(hp.s.grid->hsize, c.hsize) << c.cy;
		EXPECT_EQ(hp.s.cy, c.new_cy) << c.cy;
		EXPECT_EQ(hp.row(0), c.top) << c.cy;
		EXPECT_EQ(hp.s.rlower, 19u);

		// Growing again pulls the scrolled lines back.
		screen_resize(&hp.s, 10, 24, true);
		EXPECT_EQ(hp.s.grid->hsize, 0u);
		EXPECT_EQ(hp.s.cy, c.cy);
		EXPECT_EQ(hp.row(0), "row 0");
	}
}

TEST_F(ScreenTest, ClearedScreenIsNotPulledBack)
{
	headless_pane hp(10, 4);
	hp.feed("a\r\nb\r\nc\r\nd");
	hp.feed("\033[H\033[J");	// cleared into history from the top left
	EXPECT_EQ(hp.s.grid->hsize, 4u);
	screen_resize(&hp.s, 10, 6, true);
	EXPECT_EQ(hp.s.grid->hsize, 4u);
	EXPECT_EQ(hp.row(0), "");
}

TEST_F(ScreenTest, ReflowKeepsTheCursorWithItsText)
{
	// After wrapped text: at the end of that text.
	headless_pane hp(10, 4);
	hp.feed("0123456789abc");
	ASSERT_EQ(hp.s.cy, 1u);
	screen_resize(&hp.s, 20, 4, true);
	EXPECT_EQ(hp.row(0), "0123456789abc");
	EXPECT_EQ(hp.s.cx, 13u);
	EXPECT_EQ(hp.s.cy, 0u);

	// Inside the text: on the same character.
	headless_pane tall(20, 8);
	tall.feed("\033[8H0123456789abc\033[8;8H");
	screen_resize(&tall.s, 3, 8, true);
	EXPECT_EQ(tall.cell(tall.s.cx, tall.s.cy).data.data[0], '7');
	EXPECT_EQ(tall.s.cy, 5u);

	// A cursor whose line went into history goes to the top left.
	headless_pane two(10, 2);
	two.feed("ab\r\n0123456789\033[1;2H");
	screen_resize(&two.s, 2, 2, true);
	EXPECT_EQ(two.s.grid->hsize, 4u);
	EXPECT_EQ(two.s.cx, 0u);
	EXPECT_EQ(two.s.cy, 0u);
	EXPECT_EQ(two.row(1), "89");
}

TEST_F(ScreenTest, NarrowingWithoutReflowKeepsTheCursorOnTheScreen)
{
	headless_pane hp(5, 3);
	hp.feed("UUUU");
	screen_resize(&hp.s, 2, 3, false);
	EXPECT_EQ(hp.s.cx, 1u);
	hp.toy = toy_terminal(2, 3);
	hp.toy.redraw(&hp.s);
	hp.feed("\xcc\x80");	// joins the cell before the cursor
	EXPECT_EQ(hp.terminal_differs(), "");
	EXPECT_EQ(hp.row(0), "U\xcc\x80U");
}

TEST_F(ScreenTest, TitlesAndTheirStack)
{
	screen s;
	screen_init(&s, 10, 2, 0);
	EXPECT_TRUE(screen_set_title(&s, "one"));
	EXPECT_FALSE(screen_set_title(&s, "bad\xff"));
	EXPECT_EQ(s.title, "one");

	screen_pop_title(&s);	// empty stack: nothing
	EXPECT_EQ(s.title, "one");
	screen_push_title(&s);
	screen_set_title(&s, "two");
	screen_push_title(&s);
	screen_set_title(&s, "three");
	screen_pop_title(&s);
	EXPECT_EQ(s.title, "two");
	screen_pop_title(&s);
	EXPECT_EQ(s.title, "one");

	screen_set_path(&s, "/home/a b\n");
	EXPECT_EQ(s.path.value(), "/home/a b\\n");

	// Reinit keeps the title and history but drops the stack.
	screen_push_title(&s);
	screen_reinit(&s);
	EXPECT_EQ(s.title, "one");
	EXPECT_TRUE(s.titles.empty());
	screen_free(&s);
}

TEST_F(ScreenTest, Selection)
{
	struct {
		u_int sx, sy, ex, ey;
		int rectangle, modekeys;
		const char *rows[3];	// what is selected on rows 1 to 3
	} cases[] = {
		// Same row, right to left: emacs drops the start column.
		{ 5, 2, 3, 2, 0, 0, { "", "...##.", "" } },
		{ 5, 2, 3, 2, 0, 1, { "", "...###", "" } },
		// Downward stream.
		{ 4, 1, 2, 3, 0, 0, { "....##", "######", "##...." } },
		{ 4, 1, 2, 3, 0, 1, { "....##", "######", "###..." } },
		// Upward stream, starting at column 0: nothing on the start row.
		{ 0, 3, 2, 1, 0, 1, { "..####", "######", "......" } },
		// Rectangle, either corner first.
		{ 4, 3, 1, 1, 1, 0, { ".####.", ".####.", ".####." } },
	};
	for (const auto &c : cases) {
		screen s;
		screen_init(&s, 6, 5, 0);
		EXPECT_FALSE(screen_check_selection(&s, 0, 0));
		screen_set_selection(&s, c.sx, c.sy, c.ex, c.ey, c.rectangle,
		    c.modekeys, &grid_default_cell);
		for (u_int y = 1; y <= 3; y++) {
			std::string got;
			for (u_int x = 0; x < 6; x++)
				got += screen_check_selection(&s, x, y) ? '#' : '.';
			if (*c.rows[y - 1] == '\0')
				EXPECT_EQ(got, "......");
			else
				EXPECT_EQ(got, c.rows[y - 1]) << c.sx << "," << c.sy
				    << " " << c.ex << "," << c.ey << " row " << y;
		}
		screen_hide_selection(&s);
		EXPECT_FALSE(screen_check_selection(&s, c.sx, c.sy));
		screen_free(&s);
	}
}

TEST_F(ScreenTest, SelectedCellTakesTheSelectionStyle)
{
	screen s;
	screen_init(&s, 6, 2, 0);
	grid_cell style = grid_default_cell;
	style.bg = 3;
	style.attr = GRID_ATTR_REVERSE;
	screen_set_selection(&s, 0, 0, 5, 0, 0, 1, &style);

	grid_cell src = grid_default_cell, dst;
	utf8_set(&src.data, 'q');
	src.attr = GRID_ATTR_CHARSET | GRID_ATTR_BRIGHT;
	src.fg = 1;
	screen_select_cell(&s, &dst, &src);
	EXPECT_EQ(dst.data.data[0], 'q');
	EXPECT_EQ(dst.bg, 3);
	EXPECT_EQ(dst.fg, 8);
	EXPECT_EQ(dst.attr, GRID_ATTR_REVERSE | GRID_ATTR_CHARSET);
	screen_free(&s);
}

} // namespace
