// Format drawing: placing parts, shrinking, the scrolling window list,
// ranges, and the width functions.
#include "terminal/format_draw.h"
#include "terminal/screen_write.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

class FormatDrawTest : public testing::Test {
protected:
	screen s;

	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}

	void
	TearDown() override
	{
		screen_free(&s);
	}

	// Draws text over the first available columns (all of them when 0)
	// of a fresh one-line screen whose cells all start as fill; returns
	// the line.
	std::string
	draw(std::string_view text, u_int width, style_ranges *ranges = nullptr,
	    char fill = ' ', u_int available = 0)
	{
		screen_free(&s);
		screen_init(&s, width, 1, 0);
		screen_write_ctx ctx;
		screen_write_start(&ctx, nullptr, &s);
		for (u_int x = 0; x < width; x++)
			screen_write_putc(&ctx, &grid_default_cell, fill);
		screen_write_cursormove(&ctx, 0, 0, false);
		format_draw(&ctx, &grid_default_cell,
		    available != 0 ? available : width, text, ranges);
		EXPECT_EQ(s.cx, 0u);	// the cursor is back
		screen_write_stop(&ctx);
		std::string line;
		for (u_int x = 0; x < width; x++) {
			grid_cell gc = cell(x);
			if (~gc.flags & GRID_FLAG_PADDING)
				line.append((const char *)gc.data.data, gc.data.size);
		}
		return line;
	}

	grid_cell
	cell(u_int x)
	{
		grid_cell gc;
		grid_view_get_cell(s.grid, x, 0, &gc);
		return gc;
	}
};

struct draw_case {
	const char *text;
	u_int width;
	const char *line;
};

TEST_F(FormatDrawTest, PlacesAndShrinksParts)
{
	const char *lcr = "#[align=left]LLLL#[align=centre]CCCC"
	    "#[align=right]RRRR";
	const draw_case cases[] = {
		// Plain text goes left and is cut at the width.
		{ "abcdefg", 5, "abcde" },
		{ "abc", 6, "abc   " },
		// Stray bytes take no column; a wide character is whole.
		{ "a\x01\xff" "b\xe4\xb8\xad" "c", 6, "ab\xe4\xb8\xad" "c " },
		{ lcr, 14, "LLLL CCCC RRRR" },
		// The centre gives way first (keeping its middle), then the
		// right its leftmost columns, then the left its rightmost.
		{ lcr, 10, "LLLLCCRRRR" },
		{ lcr, 6, "LLLLRR" },
		{ lcr, 3, "LLL" },
		// An invalid directive is skipped with the style unchanged.
		{ "a#[bogus]b#[align=right]c", 5, "ab  c" },
	};
	for (const draw_case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(draw(c.text, c.width), c.line);
	}
}

// A left-aligned list with markers, as the status line writes it, holding
// "aa bb cc dd ee ff" with the focus on one entry.
std::string
window_list(int focus)
{
	std::string text = "#[align=left list=on]#[list=left-marker]<"
	    "#[list=right-marker]>#[list=on]";
	const char *names[] = { "aa", "bb", "cc", "dd", "ee", "ff" };
	for (int i = 0; i < 6; i++) {
		if (i != 0)
			text += " ";
		if (i == focus)
			text += std::string("#[list=focus]") + names[i] +
			    "#[list=on]";
		else
			text += names[i];
	}
	return text;
}

TEST_F(FormatDrawTest, WindowListScrollsToItsFocusWithMarkersWhenCut)
{
	const struct {
		int focus;
		u_int width;
		const char *line;
	} cases[] = {
		{ 5, 20, "aa bb cc dd ee ff   " },	// fits: no markers
		{ 0, 10, "aa bb cc >" },
		{ 3, 10, "<cc dd ee>" },
		{ 5, 10, "< dd ee ff" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.focus);
		EXPECT_EQ(draw(window_list(c.focus), c.width), c.line);
	}
}

TEST_F(FormatDrawTest, RangesCoverTheirTextAndOneColumnMore)
{
	style_ranges ranges;
	draw("#[range=window|1]ab#[norange]cd#[range=left]ef", 10, &ranges);
	// The range still open at the end is not reported.
	ASSERT_EQ(ranges.size(), 1u);
	EXPECT_EQ(ranges[0].type, STYLE_RANGE_WINDOW);
	EXPECT_EQ(ranges[0].argument, 1u);
	EXPECT_EQ(ranges[0].start, 0u);
	EXPECT_EQ(ranges[0].end, 3u);

	// In a scrolled list a range out of view goes and one partly in
	// view is clipped, in the target's columns.
	ranges.clear();
	EXPECT_EQ(draw("#[align=left list=on]#[list=left-marker]<"
	    "#[list=right-marker]>#[list=on]"
	    "#[range=window|0]aa#[norange] #[range=window|1]bb#[norange] "
	    "#[range=window|2 list=focus]cc#[norange list=on]", 5, &ranges),
	    "<b cc");
	ASSERT_EQ(ranges.size(), 2u);
	EXPECT_EQ(ranges[0].argument, 1u);
	EXPECT_EQ(ranges[0].start, 1u);
	EXPECT_EQ(ranges[0].end, 3u);
	EXPECT_EQ(ranges[1].argument, 2u);
	EXPECT_EQ(ranges[1].start, 3u);
	EXPECT_EQ(ranges[1].end, 5u);
}

TEST_F(FormatDrawTest, UnterminatedDirectiveLeavesTheLineAlone)
{
	style_ranges ranges;
	EXPECT_EQ(draw("#[range=window|1]ab#[norange]cd#[fg=red", 8, &ranges,
	    'x'), "xxxxxxxx");
	EXPECT_TRUE(ranges.empty());
	EXPECT_EQ(draw("#[fill=red]abc#[", 4, nullptr, 'x'), "xxxx");
	EXPECT_EQ(cell(0).bg, 8);
}

TEST_F(FormatDrawTest, CentredListKeepsItsNeighboursOnTheLine)
{
	// A centre part wider than the room before the list keeps its first
	// columns from column 0; what follows the list stops at the line's
	// end.
	EXPECT_EQ(draw("#[align=centre]CCCCCCCC#[list=on align=centre]LL"
	    "#[nolist]", 10), "CCCCLL    ");
	EXPECT_EQ(draw("#[list=on align=centre]LL#[nolist]AAAAAAAA", 10),
	    "    LLAAAA");
	// A list that shrinks away leaves what follows it in its place.
	EXPECT_EQ(draw("#[list=on align=centre]LLLL#[nolist]AA", 2), "AA");

	// Nothing, and no range, past the columns given.
	style_ranges ranges;
	EXPECT_EQ(draw("#[list=on align=centre]LL#[nolist range=left]AAAAAAAA"
	    "#[norange]", 12, &ranges, 'x', 10), "xxxxLLAAAAxx");
	ASSERT_EQ(ranges.size(), 1u);
	EXPECT_EQ(ranges[0].start, 6u);
	EXPECT_EQ(ranges[0].end, 10u);
}

TEST_F(FormatDrawTest, StylesFillAndDefaults)
{
	EXPECT_EQ(draw("#[fill=blue]a#[fg=red]#[push-default]b#[fg=green]x"
	    "#[default]c#[pop-default]#[default]d", 6), "abxcd ");
	EXPECT_EQ(cell(5).bg, 4);	// filled where no part is drawn
	EXPECT_EQ(cell(1).fg, 1);
	EXPECT_EQ(cell(2).fg, 2);
	// "default" inside the pushed section is the pushed cell; after the
	// pop it is the base again.
	EXPECT_EQ(cell(3).fg, 1);
	EXPECT_EQ(cell(4).fg, 8);
}

TEST(FormatWidth, CountsColumnsOutsideDirectives)
{
	ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	const struct {
		const char *text;
		u_int width;
		const char *left3;
		const char *right3;
	} cases[] = {
		{ "abcdef", 6, "abc", "def" },
		{ "#[fg=red]ab#[default]cd", 4, "#[fg=red]ab#[default]c",
		    "#[fg=red]b#[default]cd" },
		{ "\xe4\xb8\xad\xe4\xb8\xad", 4, "\xe4\xb8\xad", "\xe4\xb8\xad" },
		{ "a\x01\xff" "b", 2, "ab", "a\x01\xff" "b" },
		{ "ab#[fg=red", 0, "ab", "ab#[fg=red" },
		{ "#[x#{a,]}]b", 1, "#[x#{a,]}]b", "#[x#{a,]}]b" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(format_width(c.text), c.width);
		EXPECT_EQ(format_trim_left(c.text, 3), c.left3);
		EXPECT_EQ(format_trim_right(c.text, 3), c.right3);
	}
}

}
