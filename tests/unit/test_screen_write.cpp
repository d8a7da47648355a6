// The write context, watched through the commands it sends: what reaches
// terminals, when, and that the grid agrees with it.
#include "terminal/screen_write.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

class ScreenWriteTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

using lines = std::vector<std::string>;

TEST_F(ScreenWriteTest, TextGoesOutAsOneRunPerRow)
{
	headless_pane hp(80, 24);
	hp.feed(std::string(300, 'x'));
	lines want = {
		"cells 0,0 \"" + std::string(80, 'x') + "\"",
		"cells 0,1 \"" + std::string(80, 'x') + "\"",
		"cells 0,2 \"" + std::string(80, 'x') + "\"",
		"cells 0,3 \"" + std::string(60, 'x') + "\"",
	};
	EXPECT_EQ(hp.commands, want);
	for (u_int y = 0; y < 3; y++)
		EXPECT_TRUE(hp.s.grid->linedata[y].flags & GRID_LINE_WRAPPED);
	EXPECT_FALSE(hp.s.grid->linedata[3].flags & GRID_LINE_WRAPPED);
	EXPECT_EQ(hp.s.cx, 60u);
	EXPECT_EQ(hp.terminal_differs(), "");
}

TEST_F(ScreenWriteTest, RunsEndAfter255Bytes)
{
	headless_pane hp(300, 2);
	hp.feed(std::string(260, 'y'));
	lines want = {
		"cells 0,0 \"" + std::string(255, 'y') + "\"",
		"cells 255,0 \"yyyyy\"",
	};
	EXPECT_EQ(hp.commands, want);
}

TEST_F(ScreenWriteTest, UTF8TextGoesInTheRuns)
{
	const std::string wide = "\xe4\xb8\xad", e = "\xc3\xa9";
	std::string many;
	for (int i = 0; i < 86; i++)
		many += wide;
	struct {
		u_int sx;
		std::string input;
		lines commands;
		lines rows;
	} cases[] = {
		// Narrow and wide characters among bytes: one run.
		{ 10, "a" + e + wide + "b", { "cells 0,0 \"a" + e + wide + "b\"" },
		    { "a" + e + wide + "b", "" } },
		// A wide character with one column left wraps, that column kept.
		{ 5, "abcd" + wide + "x",
		    { "cells 0,0 \"abcd\"", "cells 0,1 \"" + wide + "x\"" },
		    { "abcd", wide + "x" } },
		// At the wrap column too.
		{ 4, "abcd" + e, { "cells 0,0 \"abcd\"", "cells 0,1 \"" + e + "\"" },
		    { "abcd", e } },
		// 255 bytes at most: the 86th wide character starts a run.
		{ 300, many, { "cells 0,0 \"" + many.substr(0, 255) + "\"",
		    "cells 170,0 \"" + wide + "\"" }, { many, "" } },
		// Over half of a wide character: the rest of it is cleared.
		{ 10, wide + wide + "\r" + e + "x", {}, { e + "x" + wide, "" } },
	};
	for (const auto &c : cases) {
		headless_pane hp(c.sx, 2);
		hp.feed(c.input);
		if (!c.commands.empty()) {
			EXPECT_EQ(hp.commands, c.commands) << c.input;
		}
		EXPECT_EQ(hp.row(0), c.rows[0]) << c.input;
		EXPECT_EQ(hp.row(1), c.rows[1]) << c.input;
		EXPECT_EQ(hp.terminal_differs(), "") << c.input;
	}
}

TEST_F(ScreenWriteTest, CombiningCharactersJoinThePreviousCell)
{
	headless_pane hp(10, 2);
	hp.feed("e\xcc\x81x");
	// Joined in the grid and sent with the rest of the row: the cell
	// holding both goes as a cell of its own, once.
	lines want = { "cell 0,0", "cells 1,0 \"x\"" };
	EXPECT_EQ(hp.commands, want);
	EXPECT_EQ(hp.row(0), "e\xcc\x81x");
	EXPECT_EQ(hp.terminal_differs(), "");

	// The cell holding it goes on its own between runs of the same look,
	// each starting where it is.
	headless_pane one_row(10, 1);
	one_row.feed(" e\xcc\x81@\re");
	EXPECT_EQ(one_row.terminal_differs(), "");
	EXPECT_EQ(one_row.commands.back(), "cells 2,0 \"@\"");

	// At column 0 there is nothing to join: dropped.
	hp.commands.clear();
	hp.feed("\r\n\xcc\x81");
	EXPECT_TRUE(hp.commands.empty());
	EXPECT_EQ(hp.row(1), "");
}

TEST_F(ScreenWriteTest, OverwritingHalfAWideCharacter)
{
	headless_pane hp(10, 2);
	hp.feed("\xe4\xb8\xad\033[1;2Hz");	// narrow over the right half
	EXPECT_EQ(hp.row(0), " z");
	EXPECT_EQ(hp.cell(0, 0).data.width, 1);
	EXPECT_EQ(hp.terminal_differs(), "");

	hp.feed("\r\xe4\xb8\xad\033[1;1Hq");	// and over the left half
	EXPECT_EQ(hp.row(0), "q");
	EXPECT_FALSE(hp.cell(1, 0).flags & GRID_FLAG_PADDING);

	// A run that starts on the padding of a wide character in column 0.
	hp.feed("\r\xe4\xb8\xad\033[1;2Habc");
	EXPECT_EQ(hp.row(0), " abc");
	EXPECT_EQ(hp.terminal_differs(), "");
}

TEST_F(ScreenWriteTest, EditsThatCutAWideCharacterClearItWhole)
{
	// Two wide characters in columns 0-3, then an edit at a column.
	struct {
		const char *edit;
		const char *row;
	} cases[] = {
		{ "\033[1;2H\033[X", "  \xe6\x96\x87x" },	// its right half
		{ "\033[1;2H\033[K", "" },
		{ "\033[1;2H\033[1K", "  \xe6\x96\x87x" },
		{ "\033[1;3H\033[1K", "    x" },	// ends on the second's left half
		{ "\033[1;2H\033[@", "   \xe6\x96\x87x" },
		{ "\033[1;2H\033[P", " \xe6\x96\x87x" },
		{ "\033[1;1H\033[3P", " x" },		// keeps none of the second
		{ "\033[1;1H\033[5@", "     \xe4\xb8\xad" },	// pushed off the end
	};
	for (const auto &c : cases) {
		headless_pane hp(8, 1);
		hp.feed("\xe4\xb8\xad\xe6\x96\x87x");
		hp.feed(c.edit);
		EXPECT_EQ(hp.row(0), c.row) << testing::PrintToString(
		    std::string(c.edit));
		for (u_int x = 0; x < 8; x++) {
			grid_cell gc = hp.cell(x, 0);
			if (gc.flags & GRID_FLAG_PADDING) {
				EXPECT_EQ(hp.cell(x - 1, 0).data.width, 2)
				    << c.edit << " orphan padding at " << x;
			}
		}
		EXPECT_EQ(hp.terminal_differs(), "") << c.edit;
	}
}

TEST_F(ScreenWriteTest, OneRowWithoutHistoryScrollsToABlankLine)
{
	headless_pane hp(5, 1);
	hp.feed("\033[?1049habc\r\nd");	// the alternate screen keeps no history
	EXPECT_EQ(hp.row(0), "d");
	EXPECT_EQ(hp.terminal_differs(), "");
}

TEST_F(ScreenWriteTest, WithoutWrapTheLastColumnIsOverwritten)
{
	headless_pane hp(5, 2);
	hp.feed("\033[?7labcdefg");
	EXPECT_EQ(hp.row(0), "abcdg");
	EXPECT_EQ(hp.s.cx, 4u);
	EXPECT_EQ(hp.s.cy, 0u);

	// A wide character that does not fit is dropped.
	hp.feed("\033[1;5H\xe4\xb8\xad");
	EXPECT_EQ(hp.row(0), "abcdg");
	EXPECT_EQ(hp.terminal_differs(), "");
}

TEST_F(ScreenWriteTest, LineFeedsAtTheBottomAreBatched)
{
	headless_pane hp(10, 5);
	hp.feed("\033[5H");
	hp.commands.clear();
	hp.feed("\n\n\n\n\n\n\n\n\n\n");
	lines want = { "scrollup 0,4 5" };	// capped at the region's height
	EXPECT_EQ(hp.commands, want);
	EXPECT_EQ(hp.s.grid->hsize, 10u);

	// A different background sends the lines before it first.
	hp.commands.clear();
	hp.feed("\n\n\033[41m\n\033[m\n");
	want = { "scrollup 0,4 2", "scrollup 0,4 1 bg 1", "scrollup 0,4 1" };
	EXPECT_EQ(hp.commands, want);
	EXPECT_EQ(hp.cell(0, 3).bg, 1);
	EXPECT_EQ(hp.terminal_differs(), "");

	// Scrolls with other backgrounds wait for the flush: those the later
	// ones push out of the region whole are not sent, and the oldest kept
	// scrolls only what stays.
	hp.feed("\033[Ha\r\nb\r\nc\r\nd\r\ne");
	hp.commands.clear();
	hp.feed("\033[41m\n\n\033[42m\n\n\n\033[43m\n\n\033[m\n");
	want = { "scrollup 1,4 2 bg 2", "scrollup 1,4 2 bg 3",
	    "scrollup 1,4 1" };
	EXPECT_EQ(hp.commands, want);
	EXPECT_EQ(hp.cell(0, 0).bg, 2);
	EXPECT_EQ(hp.cell(0, 2).bg, 3);
	EXPECT_EQ(hp.terminal_differs(), "");

	// In the middle of the screen a line feed only moves the cursor.
	hp.commands.clear();
	hp.feed("\033[2H\n");
	EXPECT_TRUE(hp.commands.empty());
	EXPECT_EQ(hp.s.cy, 2u);
}

TEST_F(ScreenWriteTest, ScrolledRunsMoveWithTheirLines)
{
	headless_pane hp(10, 3);
	hp.feed("a\r\nb\r\nc\r\nd");
	lines want = {
		"scrollup 1,2 1",
		"cells 0,0 \"b\"", "cells 0,1 \"c\"", "cells 0,2 \"d\"",
	};
	EXPECT_EQ(hp.commands, want);
	EXPECT_EQ(hp.terminal_differs(), "");
}

// Text goes to terminals as the grid holds it when the burst ends: what
// scrolled away or was written over in the meantime is never sent, and each
// style is a run of its own.
TEST_F(ScreenWriteTest, AFloodSendsOnlyWhatIsLeft)
{
	headless_pane hp(10, 3);
	std::string flood;
	for (int i = 0; i < 1000; i++)
		flood += "line " + std::to_string(i) + "\r\n";
	hp.feed(flood + "ab\033[31mcd\033[mX\rA");
	lines want = {
		"scrollup 1,2 3",	// at most the region's height
		"cells 0,0 \"line 998\"", "cells 0,1 \"line 999\"",
		"cells 0,2 \"Ab\"", "cells 2,2 \"cd\"", "cells 4,2 \"X\"",
	};
	EXPECT_EQ(hp.commands, want);
	EXPECT_EQ(hp.terminal_differs(), "");
}

TEST_F(ScreenWriteTest, EditsFlushRunsFirst)
{
	headless_pane hp(10, 3);
	hp.feed("abcdef\033[1;2H\033[2@");
	lines want = { "cells 0,0 \"abcdef\"", "insertcharacter 1,0 2" };
	EXPECT_EQ(hp.commands, want);
	EXPECT_EQ(hp.row(0), "a  bcdef");
	EXPECT_EQ(hp.terminal_differs(), "");

	// Clearing a whole line drops its runs instead.
	hp.commands.clear();
	hp.feed("\033[2Hxyz\033[2K");
	want = { "clearline 3,1" };
	EXPECT_EQ(hp.commands, want);
}

TEST_F(ScreenWriteTest, AlignmentTestDropsEveryRun)
{
	headless_pane hp(4, 3);
	hp.feed("ab\r\ncd\r\nef\r\ngh\033#8");
	lines want = { "alignmenttest 0,0" };
	EXPECT_EQ(hp.commands, want);
	for (u_int y = 0; y < 3; y++)
		EXPECT_EQ(hp.row(y), "EEEE");
	EXPECT_EQ(hp.terminal_differs(), "");
}

TEST_F(ScreenWriteTest, UnchangedCellsAreNotSent)
{
	headless_pane hp(10, 2);
	screen_write_ctx ctx;
	grid_cell gc = grid_default_cell;
	screen_write_start(&ctx, nullptr, &hp.s);
	utf8_set(&gc.data, 'k');
	screen_write_cell(&ctx, &gc);
	screen_write_cursormove(&ctx, 0, 0, false);
	screen_write_cell(&ctx, &gc);
	gc.fg = COLOUR_FLAG_256 | 3;	// palette colours never compare equal
	screen_write_cursormove(&ctx, 0, 0, false);
	screen_write_cell(&ctx, &gc);
	screen_write_cursormove(&ctx, 0, 0, false);
	screen_write_cell(&ctx, &gc);
	screen_write_stop(&ctx);
	EXPECT_EQ(ctx.written, 3u);
	EXPECT_EQ(ctx.skipped, 1u);
	EXPECT_EQ(hp.commands.size(), 3u);
}

TEST_F(ScreenWriteTest, InsertModeAfterAWrapInsertsOnTheNewLine)
{
	headless_pane hp(4, 3);
	hp.feed("abcd\r\nwxyz\033[1;4H\033[4h\xe4\xb8\xad");
	EXPECT_EQ(hp.row(0), "abcd");
	EXPECT_EQ(hp.row(1), "\xe4\xb8\xadwx");
	EXPECT_EQ(hp.terminal_differs(), "");
}

TEST_F(ScreenWriteTest, SelectedCellsAreMarkedAndAlwaysSent)
{
	headless_pane hp(10, 2);
	grid_cell style = grid_default_cell;
	style.bg = 2;
	screen_set_selection(&hp.s, 0, 0, 3, 0, 0, 1, &style);
	hp.feed("hi");
	EXPECT_TRUE(hp.cell(0, 0).flags & GRID_FLAG_SELECTED);
	lines want = { "cell 0,0", "cell 1,0" };
	EXPECT_EQ(hp.commands, want);
}

} // namespace
