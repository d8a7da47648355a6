// The escape-sequence handlers, family by family, through a headless pane:
// each case is a byte stream and what the screen (or the program) must see.
#include "terminal/input.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <event2/event.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// Holds no state of its own. The cases build their own headless_pane, so modes, colours or
// half-read sequences left by one stream cannot reach the next.
class InputTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		// The locale belongs to the whole process, and a fatal failure in SetUp keeps the test
		// body from running. A system without C.UTF-8 therefore fails here instead of in confusing
		// row mismatches.
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

// A stream and the lines its dump must hold.
struct dump_case {
	// Read as a C string, so the stream ends at its first NUL. A stream with a NUL inside must be
	// fed as a std::string with a length, as ControlCharacters does.
	const char *input;
	// May be empty, as for "\033[5 q" in Modes; then only the terminal_differs() check applies to
	// the stream.
	std::vector<std::string> lines;
};

void
check_dumps(const std::vector<dump_case> &cases, u_int sx = 10, u_int sy = 5)
{
	for (const auto &c : cases) {
		headless_pane hp(sx, sy);
		hp.feed(c.input);
		std::string dump = hp.dump();
		for (const std::string &line : c.lines) {
			// The added newline pins the end of the line: "modes cursor,wrap" does not match a
			// dump that says "modes cursor,wrap,focus-events". The start is not pinned, so a
			// wanted line should begin with its row number or keyword.
			EXPECT_NE(dump.find(line + "\n"), std::string::npos)
			    << "input: " << testing::PrintToString(std::string(c.input))
			    << "\nwant: " << line << "\ndump:\n" << dump;
		}
		// Runs for every case whatever its wanted lines, so a stream can have the right dump and
		// still fail here.
		EXPECT_EQ(hp.terminal_differs(), "") << c.input;
	}
}

TEST_F(InputTest, CursorMotion)
{
	// Sequences count from 1 with the row first, while the dump counts from 0 with the column
	// first: "\033[3;4H" gives "cursor 3,2". A missing field or a zero count acts as 1, so from
	// column 3 "\033[2C\033[0C" moves 2 and then 1, to column 6. Positions past the edge stop at
	// it: 99;99 becomes 9,4. With origin mode on and region rows 1-3, row 2 of the sequence is
	// screen row 2, and row 9 stops at 3.
	check_dumps({
		{ "\033[3;4H", { "screen 10x5 cursor 3,2 region 0-4 history 0" } },
		{ "\033[3;4f\033[H", { "screen 10x5 cursor 0,0 region 0-4 history 0" } },
		{ "\033[;5H", { "screen 10x5 cursor 4,0 region 0-4 history 0" } },
		{ "\033[99;99H", { "screen 10x5 cursor 9,4 region 0-4 history 0" } },
		{ "\033[3;4H\033[2A", { "screen 10x5 cursor 3,0 region 0-4 history 0" } },
		{ "\033[3;4H\033[9B", { "screen 10x5 cursor 3,4 region 0-4 history 0" } },
		{ "\033[3;4H\033[2C\033[0C", { "screen 10x5 cursor 6,2 region 0-4 history 0" } },
		{ "\033[3;4H\033[9D", { "screen 10x5 cursor 0,2 region 0-4 history 0" } },
		{ "\033[3;4H\033[E", { "screen 10x5 cursor 0,3 region 0-4 history 0" } },
		{ "\033[3;4H\033[2F", { "screen 10x5 cursor 0,0 region 0-4 history 0" } },
		{ "\033[3;4H\033[7G", { "screen 10x5 cursor 6,2 region 0-4 history 0" } },
		{ "\033[3;4H\033[7`", { "screen 10x5 cursor 6,2 region 0-4 history 0" } },
		{ "\033[3;4H\033[2d", { "screen 10x5 cursor 3,1 region 0-4 history 0" } },
		// Pending wrap: moves come back to the last column.
		{ "0123456789\033[A", { "screen 10x5 cursor 9,0 region 0-4 history 0" } },
		{ "0123456789\033[C", { "screen 10x5 cursor 9,0 region 0-4 history 0" } },
		// Region limits up and down; origin mode counts from its top.
		{ "\033[2;4r\033[4H\033[9A", { "screen 10x5 cursor 0,1 region 1-3 history 0" } },
		{ "\033[2;4r\033[2H\033[9B", { "screen 10x5 cursor 0,3 region 1-3 history 0" } },
		{ "\033[2;4r\033[?6h\033[2;3H", { "screen 10x5 cursor 2,2 region 1-3 history 0" } },
		{ "\033[2;4r\033[?6h\033[9;1H", { "screen 10x5 cursor 0,3 region 1-3 history 0" } },
		// Backspace, carriage return, tabs.
		{ "ab\bc", { "0 \"ac\"" } },
		{ "abc\rX", { "0 \"Xbc\"" } },
		{ "a\tb", { "0 \"a       b\"" } },
		{ "\t\t\tx", { "0 \"         x\"" } },
		{ "\033[1;10H\033[Zx", { "0 \"        x\"" } },
		{ "\033[1;10H\033[5Zx", { "0 \"x\"" } },
		// Backspace at column 0 goes up only from a wrapped line.
		{ "0123456789ab\033[2;1H\bX", { "0 \"012345678X\" wrapped" } },
		{ "x\r\n\bY", { "1 \"Y\"" } },
		// Save and restore, with the attributes.
		{ "\033[31m\033[2;3H\0337\033[m\033[H\0338x", {
		    "screen 10x5 cursor 3,1 region 0-4 history 0",
		    "style 1:2-2 fg=red" } },
		{ "\033[2;3H\033[s\033[H\033[ux", { "1 \"  x\"" } },
	});
}

TEST_F(InputTest, Erasing)
{
	// Three full rows on a four-row pane, with the cursor left at column 4 of row 1. The cursor's
	// own cell is erased in both directions: K keeps the four cells before it, and 1K blanks five.
	// Blanks at the end of a row do not show in the dump, so K and 99X both read "bbbb".
	const char *full = "aaaaaaaaaa\r\nbbbbbbbbbb\r\ncccccccccc\033[2;5H";
	auto with = [&](const char *tail) { return std::string(full) + tail; };
	struct {
		// Owns its bytes, because with() returns a temporary that is gone once the array is
		// initialised. A plain pointer here would dangle by the time the loop feeds it.
		std::string input;
		std::vector<std::string> lines;
	} cases[] = {
		{ with("\033[K"), { "0 \"aaaaaaaaaa\"", "1 \"bbbb\"", "2 \"cccccccccc\"" } },
		{ with("\033[1K"), { "1 \"     bbbbb\"" } },
		{ with("\033[2K"), { "1 \"\"", "2 \"cccccccccc\"" } },
		{ with("\033[J"), { "0 \"aaaaaaaaaa\"", "1 \"bbbb\"", "2 \"\"" } },
		{ with("\033[1J"), { "0 \"\"", "1 \"     bbbbb\"", "2 \"cccccccccc\"" } },
		{ with("\033[2J"), { "0 \"\"", "1 \"\"", "2 \"\"" } },
		{ with("\033[3X"), { "1 \"bbbb   bbb\"" } },
		{ with("\033[99X"), { "1 \"bbbb\"" } },
		// Erasing with a background colours the cleared cells.
		{ with("\033[44m\033[K"), { "style 1:4-9 bg=blue" } },
		{ with("\033[44m\033[2X"), { "style 1:4-5 bg=blue" } },
		// A string parameter makes the sequence do nothing.
		{ with("\033[1:2K"), { "1 \"bbbbbbbbbb\"" } },
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 4);
		hp.feed(c.input);
		std::string dump = hp.dump();
		for (const std::string &line : c.lines)
			EXPECT_NE(dump.find(line + "\n"), std::string::npos)
			    << testing::PrintToString(c.input) << "\n" << dump;
		EXPECT_EQ(hp.terminal_differs(), "") << c.input;
	}
}

TEST_F(InputTest, ClearingHistory)
{
	headless_pane hp(10, 2);
	// Four lines on a two-row pane push "1" and "2" into history and leave "3" and "4" on the
	// screen.
	hp.feed("1\r\n2\r\n3\r\n4");
	ASSERT_EQ(hp.s.grid->hsize, 2u);
	// A second parameter of 1 makes the history clear do nothing, so both lines must survive.
	hp.feed("\033[3;1J");
	EXPECT_EQ(hp.s.grid->hsize, 2u);
	hp.feed("\033[3J");
	EXPECT_EQ(hp.s.grid->hsize, 0u);
	EXPECT_EQ(hp.row(1), "4");

	// A clear from the top left pushes the screen into history.
	hp.feed("\033[H\033[J");
	// The rows counted are "3" and "4", which were on the screen; the history had been emptied
	// just before.
	EXPECT_EQ(hp.s.grid->hsize, 2u);
	EXPECT_EQ(hp.row(1), "");
}

TEST_F(InputTest, ScrollRegions)
{
	// Each row holds its own number, so a row that moved is known by its digit. No newline follows
	// the 4, which leaves the cursor at 1,4. That is how the refused region "3;3" is told from an
	// accepted one, which would move the cursor to 0,0.
	const char *rows = "0\r\n1\r\n2\r\n3\r\n4";
	auto with = [&](const char *tail) { return std::string(rows) + tail; };
	// The strings made by with() live until the end of this full expression, which includes the
	// whole call, so the c_str() pointers stay valid while check_dumps reads them. Moving the list
	// into a named variable first would leave them dangling.
	check_dumps({
		{ with("\033[2;4r\033[4H\nx").c_str(), {
		    "0 \"0\"", "1 \"2\"", "2 \"3\"", "3 \"x\"", "4 \"4\"" } },
		{ with("\033[2;4r\033[2H\033Mx").c_str(), {
		    "1 \"x\"", "2 \"1\"", "3 \"2\"", "4 \"4\"" } },
		{ with("\033[2;4r\033[2S").c_str(), {
		    "0 \"0\"", "1 \"3\"", "2 \"\"", "4 \"4\"" } },
		{ with("\033[2;4r\033[T").c_str(), {
		    "1 \"\"", "2 \"1\"", "3 \"2\"", "4 \"4\"" } },
		// A region must be at least two rows; the cursor goes home.
		{ with("\033[3;3r").c_str(), {
		    "screen 10x5 cursor 1,4 region 0-4 history 0" } },
		{ with("\033[2;4r").c_str(), {
		    "screen 10x5 cursor 0,0 region 1-3 history 0" } },
		{ with("\033[2r").c_str(), {
		    "screen 10x5 cursor 0,0 region 1-4 history 0" } },
		// Index and next line.
		{ with("\033[4;2H\033Dz").c_str(), { "4 \"4z\"" } },
		{ with("\033[5;3H\033Ez").c_str(), { "4 \"z\"", "3 \"4\"" } },
	});

	// Scrolling the whole screen keeps history; a region does too.
	headless_pane hp(10, 5);
	// The region is rows 1-4 and the cursor is on its last row, so the line feed scrolls row "1"
	// out of the region while row "0" stays in place.
	hp.feed(with("\033[2;5r\033[5H\n"));
	EXPECT_EQ(hp.s.grid->hsize, 1u);
	// Grid rows start with the history, so grid row 0 is the line that scrolled off. hp.row()
	// counts from the top of the screen, which is why it still gives "0" for row 0.
	EXPECT_EQ(grid_string_cells(hp.s.grid, 0, 0, 10, nullptr, false, false,
	    true), "1");
	EXPECT_EQ(hp.row(0), "0");
}

TEST_F(InputTest, InsertingAndDeleting)
{
	// The cursor starts on the '2' of row 0. Inserting two blanks there pushes '8' and '9' off the
	// end: "01  234567". Counts larger than what is left of the line or region are cut down to it.
	// In the insert mode case "ab" gives "01ab234567", then 'c', written with the mode off again,
	// replaces the '2'.
	const char *rows = "0123456789\r\n1\r\n2\r\n3\r\n4\033[1;3H";
	auto with = [&](const char *tail) { return std::string(rows) + tail; };
	check_dumps({
		{ with("\033[2@").c_str(), { "0 \"01  234567\"" } },
		{ with("\033[9@").c_str(), { "0 \"01\"" } },
		{ with("\033[P").c_str(), { "0 \"013456789\"" } },
		{ with("\033[20P").c_str(), { "0 \"01\"" } },
		{ with("\033[2;1H\033[2L").c_str(), {
		    "1 \"\"", "2 \"\"", "3 \"1\"", "4 \"2\"" } },
		{ with("\033[2;1H\033[2M").c_str(), {
		    "1 \"3\"", "2 \"4\"", "3 \"\"" } },
		// Inside a region only the region moves.
		{ with("\033[2;4r\033[2;1H\033[L").c_str(), {
		    "1 \"\"", "2 \"1\"", "3 \"2\"", "4 \"4\"" } },
		{ with("\033[2;4r\033[3;1H\033[9M").c_str(), {
		    "1 \"1\"", "2 \"\"", "3 \"\"", "4 \"4\"" } },
		// Outside the region, from the cursor to the bottom.
		{ with("\033[1;3r\033[5;1H\033[L").c_str(), { "4 \"\"", "3 \"3\"" } },
		// Insert mode pushes the rest of the line right.
		{ with("\033[4hab\033[4lc").c_str(), { "0 \"01abc34567\"" } },
		// Inserted blanks take the background.
		{ with("\033[41m\033[2@").c_str(), { "style 0:2-3 bg=red" } },
	});
}

TEST_F(InputTest, CharacterAttributes)
{
	struct {
		const char *sgr;
		// Foreground and background use 8 for the default, since 0 is black, while the underscore
		// colour uses 0. Bright backgrounds are stored with the foreground numbers, so 101 is kept
		// as 91. In the ";" form a colour takes just its own fields: "48;2;1;2;3;4" sets 1,2,3 and
		// the 4 is then read as underscore. In the ":" form a field that does not fit voids that
		// parameter alone.
		int fg, bg, us, attr;
	} cases[] = {
		{ "1;2;3;5;7;8;9", 8, 8, 0, GRID_ATTR_BRIGHT | GRID_ATTR_DIM |
		    GRID_ATTR_ITALICS | GRID_ATTR_BLINK | GRID_ATTR_REVERSE |
		    GRID_ATTR_HIDDEN | GRID_ATTR_STRIKETHROUGH },
		{ "1;2;22", 8, 8, 0, 0 },
		{ "3;5;7;8;9;23;25;27;28;29", 8, 8, 0, 0 },
		{ "53", 8, 8, 0, GRID_ATTR_OVERLINE },
		{ "53;55", 8, 8, 0, 0 },
		{ "31;42", 1, 2, 0, 0 },
		{ "31;42;39;49", 8, 8, 0, 0 },
		{ "93;101", 93, 91, 0, 0 },
		// Each end of the eight-colour ranges.
		{ "30;40", 0, 0, 0, 0 },
		{ "37;47", 7, 7, 0, 0 },
		{ "90;100", 90, 90, 0, 0 },
		{ "97;107", 97, 97, 0, 0 },
		{ "1;31;0", 8, 8, 0, 0 },
		{ "1;31;", 8, 8, 0, 0 },	// a missing parameter is 0
		{ "38;5;208", COLOUR_FLAG_256 | 208, 8, 0, 0 },
		{ "31;38;5", 8, 8, 0, 0 },	// no index: the default
		{ "41;48;5;256", 8, 8, 0, 0 },
		{ "58;5;9", 8, 8, COLOUR_FLAG_256 | 9, 0 },
		{ "58;5;9;59", 8, 8, 0, 0 },
		{ "38;2;10;20;30", COLOUR_FLAG_RGB | 0x0a141e, 8, 0, 0 },
		{ "48;2;1;2;3;4", 8, COLOUR_FLAG_RGB | 0x010203, 0,
		    GRID_ATTR_UNDERSCORE },
		// Out of range: nothing set, and the rest read as attributes.
		{ "38;2;300;1;1", 8, 8, 0, GRID_ATTR_BRIGHT },
		{ "38;9;1", 8, 8, 0, GRID_ATTR_BRIGHT },
		// The ":" form.
		{ "38:2::10:20:30", COLOUR_FLAG_RGB | 0x0a141e, 8, 0, 0 },
		{ "38:2:10:20:30", COLOUR_FLAG_RGB | 0x0a141e, 8, 0, 0 },
		{ "48:2:0:1:2:3:4", 8, COLOUR_FLAG_RGB | 0x010203, 0, 0 },
		{ "38:2:10:20", 8, 8, 0, 0 },
		{ "38:2:1:2:300", 8, 8, 0, 0 },
		{ "38:2::1::3", 8, 8, 0, 0 },
		{ "38:2:1:2:3:4:5:6", 8, 8, 0, 0 },	// an eighth field
		{ "4:::::::::::::::::3", 8, 8, 0, 0 },
		{ "38:5:100", COLOUR_FLAG_256 | 100, 8, 0, 0 },
		{ "58:2::1:2:3", 8, 8, COLOUR_FLAG_RGB | 0x010203, 0 },
		{ "4:3", 8, 8, 0, GRID_ATTR_CURLY_UNDERSCORE },
		{ "4;4:3", 8, 8, 0, GRID_ATTR_CURLY_UNDERSCORE },
		{ "4:3;24", 8, 8, 0, 0 },
		{ "4:3;4:0", 8, 8, 0, 0 },
		{ "4:2;4", 8, 8, 0, GRID_ATTR_UNDERSCORE },
		{ "4:5", 8, 8, 0, GRID_ATTR_DASHED_UNDERSCORE },
		{ "4:6", 8, 8, 0, 0 },
		{ "4:1:2", 8, 8, 0, 0 },
		{ "1;2147483648", 8, 8, 0, 0 },		// dropped whole
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 2);
		// Attributes apply to cells written later, so the X is needed to carry them to where the
		// test can read them.
		hp.feed(std::string("\033[") + c.sgr + "mX");
		grid_cell gc = hp.cell(0, 0);
		EXPECT_EQ(gc.fg, c.fg) << c.sgr;
		EXPECT_EQ(gc.bg, c.bg) << c.sgr;
		EXPECT_EQ(gc.us, c.us) << c.sgr;
		EXPECT_EQ(gc.attr, c.attr) << c.sgr;
	}
}

// Attribute sequences found whole in one read are read straight from their
// bytes; fed a byte at a time they go through the parameter list. Both must
// leave the same cell, from a cell that already has attributes and colours
// (so that a reset, a missing field or a dropped sequence shows).
TEST_F(InputTest, AttributesTheSameWholeOrByteByByte)
{
	// Several entries sit on the parser's limits. A 7 with 22 semicolons is 23 parameters and is
	// acted on; with 23 it is 24 and the sequence is dropped. A zero and 60 ones fit the parameter
	// buffer but overflow the number, while "1;", 62 zeros and a 9 are too long for the buffer.
	// Others hold a private marker, an intermediate or a control character, which the direct
	// reading must treat just as the slow one does.
	const std::string sgrs[] = {
		"", "0", ";", ";;", "1;;4", "1;31;", ";32", "22;24;39;49",
		"38;5;208", "38;5", "38;5;", "38;5;256", "48;2;1;2;3",
		"48;2;1;2", "48;2;300;1;1;7", "58;2;;1;2;3", "38;9;1", "38",
		"999999999", "1;999999999;3", "0000000001", "2147483647;7",
		"2147483648;7", "4:3", "4;4:3;1", "38:2::1:2:3;1", "1:",
		"7" + std::string(22, ';'), "7" + std::string(23, ';'),
		"1" + std::string(22, ';') + "4", "1" + std::string(23, ';') + "4",
		"0" + std::string(60, '1'), "1;" + std::string(62, '0') + "9",
		"?1", ">4;2", "1 ", "3\r;4",
	};
	for (const std::string &sgr : sgrs) {
		std::string input = "\033[1;4;33;44;58;5;9m\033[" + sgr + "mX";
		headless_pane whole(10, 2), bytes(10, 2);
		whole.feed(input);
		// One feed per byte, so no sequence is ever whole in a single read.
		for (char c : input)
			bytes.feed(std::string(1, c));
		grid_cell a = whole.cell(0, 0), b = bytes.cell(0, 0);
		// The two panes are compared with each other and not with fixed values. A mistake shared
		// by both paths would pass here; the values themselves are pinned by CharacterAttributes.
		EXPECT_EQ(a.fg, b.fg) << sgr;
		EXPECT_EQ(a.bg, b.bg) << sgr;
		EXPECT_EQ(a.us, b.us) << sgr;
		EXPECT_EQ(a.attr, b.attr) << sgr;
		// Also shows that no byte of a refused sequence leaked onto the screen as text.
		EXPECT_EQ(whole.row(0), "X") << sgr;
	}
}

TEST_F(InputTest, Modes)
{
	// The first entry gives the modes of a new pane, cursor and wrap, and the others are read
	// against it. Mouse modes exclude each other: 1000 after 1002 leaves mouse-standard alone, and
	// resetting 1001 clears even mouse-all, though setting 1001 does nothing. Mode 34 works
	// backwards: setting it stops the blinking and resetting it starts it.
	check_dumps({
		{ "", { "modes cursor,wrap" } },
		{ "\033[4h\033[?1h\033=\033[?25l", {
		    "modes insert,keypad-cursor,keypad,wrap" } },
		{ "\033[?1;12;1005;1006;2004h", { "modes cursor,keypad-cursor,wrap,"
		    "cursor-blinking,mouse-utf8,mouse-sgr,bracket-paste" } },
		{ "\033[?12h\033[34h", { "modes cursor,wrap" } },
		{ "\033[34l", { "modes cursor,wrap,cursor-blinking" } },
		{ "\033[?1002h\033[?1000h", { "modes cursor,wrap,mouse-standard" } },
		{ "\033[?1000h\033[?1003h", { "modes cursor,wrap,mouse-all" } },
		{ "\033[?1003h\033[?1001l", { "modes cursor,wrap" } },
		{ "\033[?1001h", { "modes cursor,wrap" } },
		{ "\033[?7l\033[?6h", { "modes cursor,origin" } },
		{ "\033[?1004h\033[?1004h", { "modes cursor,wrap,focus-events" } },
		{ "\033[?1004h\033[?1004l", { "modes cursor,wrap" } },
		// Unknown and string parameters are skipped, not fatal.
		{ "\033[?9999;1:2;25l", { "modes wrap" } },
		{ "\033[?25;4h\033>", { "modes cursor,wrap" } },
		{ "\033[?2004h\033c", { "modes cursor,wrap" } },
		{ "\033[5 q", {} },
	});

	headless_pane hp(10, 3);
	hp.feed("\033[?1004h\033[?1004h");
	// Two requests give one event, because the second finds the mode already on.
	std::vector<std::string> want = { "focus" };
	EXPECT_EQ(hp.events, want);
	hp.feed("\033[5 q");
	EXPECT_EQ(hp.s.cstyle, 5u);
	// Style 9 is out of range and leaves the 5 set before it.
	hp.feed("\033[9 q");
	EXPECT_EQ(hp.s.cstyle, 5u);

	// DECCOLM: home and clear.
	hp.feed("abc\033[?3h");
	EXPECT_EQ(hp.row(0), "");
	EXPECT_EQ(hp.s.cx, 0u);
}

TEST_F(InputTest, AlternateScreen)
{
	headless_pane hp(10, 3);
	// The cursor position carries over to the alternate screen, so ALT starts at column 2 of row 1
	// on an otherwise blank screen.
	hp.feed("main\033[2;3H\033[?1049hALT");
	EXPECT_EQ(hp.row(0), "");
	EXPECT_EQ(hp.row(1), "  ALT");
	hp.feed("\033[?1049l");
	EXPECT_EQ(hp.row(0), "main");
	EXPECT_EQ(hp.row(1), "");
	// The position from before the switch comes back, not column 5 where ALT ended.
	EXPECT_EQ(hp.s.cx, 2u);
	EXPECT_EQ(hp.s.cy, 1u);
	std::vector<std::string> want = { "alternate on cursor",
	    "alternate off cursor" };
	EXPECT_EQ(hp.events, want);
	EXPECT_EQ(hp.terminal_differs(), "");

	// 47 and 1047 switch the same screen, so one may undo the other. Unlike 1049 they leave the
	// cursor out, and the event says so.
	hp.feed("\033[?47h\033[?1047l");
	EXPECT_EQ(hp.events.back(), "alternate off");
}

TEST_F(InputTest, Replies)
{
	// An empty reply means the pane must stay silent. Cursor reports count from the top of the
	// screen even in origin mode: with the region starting at row 2, "2;2H" lands on row 3 and the
	// reply is "3;2R". For "t" each operation must skip its own arguments for the 18 after it to
	// be found: 3 takes two and 9 takes one. A missing argument, as in "9;;18t", ends the sequence
	// without a reply.
	struct {
		const char *input;
		const char *reply;
	} cases[] = {
		{ "\033[c", "\033[?1;2c" },
		{ "\033[0c", "\033[?1;2c" },
		{ "\033[1c", "" },
		{ "\033[>c", "\033[>84;0;0c" },
		{ "\033[>0c", "\033[>84;0;0c" },
		{ "\033[>1c", "" },
		{ "\033[5n", "\033[0n" },
		{ "\033[3;5H\033[6n", "\033[3;5R" },
		{ "\033[2;3r\033[?6h\033[2;2H\033[6n", "\033[3;2R" },
		{ "\033[1337n", "\033[FERL 3.1Cn" },
		{ "\033[n", "" },
		{ "\033[7n", "" },
		{ "\033[18t", "\033[8;5;10t" },
		{ "\033[3;1;2;18t", "\033[8;5;10t" },
		{ "\033[3;1t\033[18t", "\033[8;5;10t" },
		{ "\033[9;1;18t", "\033[8;5;10t" },
		{ "\033[9;;18t", "" },
		{ "\033[1:2c", "" },
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 5);
		hp.feed(c.input);
		EXPECT_EQ(hp.replies, c.reply) << testing::PrintToString(
		    std::string(c.input));
	}
}

TEST_F(InputTest, TitleStack)
{
	headless_pane hp(10, 3);
	hp.feed("\033]2;first\007\033[22;0t\033]2;second\033\\");
	EXPECT_EQ(hp.s.title, "second");
	hp.feed("\033[23;0t");
	EXPECT_EQ(hp.s.title, "first");
	// Neither sequence may touch the stack. If both did, the title would return to "first" here;
	// if only the push did, the pop below would bring "first" back.
	hp.feed("\033[22;1t\033]0;x\007\033[23;1t");	// other selections
	EXPECT_EQ(hp.s.title, "x");
	hp.feed("\033[23;2t");	// empty stack
	EXPECT_EQ(hp.s.title, "x");
}

TEST_F(InputTest, OscTitlesPathsAndCursorColour)
{
	headless_pane hp(10, 3);
	hp.feed("\033]0;one\007");
	EXPECT_EQ(hp.s.title, "one");
	// The terminator is remembered because replies to queries end the same way, as Clipboard
	// shows.
	EXPECT_EQ(hp.ictx->input_end, INPUT_END_BEL);
	hp.feed("\033]2;two\033\\");
	EXPECT_EQ(hp.s.title, "two");
	EXPECT_EQ(hp.ictx->input_end, INPUT_END_ST);
	// One byte that is not UTF-8 refuses the whole title, and the old one stays.
	hp.feed("\033]2;bad\xff\007");
	EXPECT_EQ(hp.s.title, "two");
	hp.feed("\033_apc title\033\\");
	EXPECT_EQ(hp.s.title, "apc title");
	// CAN ends the string as a terminator does: the title so far is set, and what follows is
	// ordinary text.
	hp.feed("\033]2;cut by CAN\030after");
	EXPECT_EQ(hp.s.title, "cut by CAN");
	EXPECT_EQ(hp.row(0), "after");

	hp.feed("\033]7;/tmp/a\\b\007");
	// The backslash is stored doubled, so the value is one character longer than what was sent.
	EXPECT_EQ(hp.s.path.value(), "/tmp/a\\\\b");
	hp.feed("\033]7;/tmp/\xff\007");
	EXPECT_EQ(hp.s.path.value(), "/tmp/a\\\\b");

	hp.feed("\033]12;rgb:ff/00/00\007");
	EXPECT_EQ(hp.s.ccolour, "rgb:ff/00/00");
	// A query does not change the colour, and a reset that carries an argument is ignored.
	hp.feed("\033]12;?\007\033]112;x\007");
	EXPECT_EQ(hp.s.ccolour, "rgb:ff/00/00");
	hp.feed("\033]112\007");
	EXPECT_EQ(hp.s.ccolour, "");

	hp.feed("\033]x;no number\007\033];\007\033]999;z\007");
	EXPECT_EQ(hp.s.title, "cut by CAN");
	// One event for each accepted change: four titles and one path. The refused strings and the
	// cursor colours add none.
	std::vector<std::string> want = { "status", "status", "status",
	    "status", "status" };
	EXPECT_EQ(hp.events, want);
}

TEST_F(InputTest, OscColours)
{
	// A component has one to four hex digits and is scaled to eight bits: f becomes ff, 8 becomes
	// 88, 8080 becomes 80. Five digits or an "0x" prefix are refused. Indexes stop at 255. A bad
	// colour skips only its own pair, so "1;nonsense;2;rgb:00/00/01" still sets entry 2. An octal
	// escape takes at most three digits, so "\0072" is a BEL followed by the character 2.
	struct {
		const char *input;
		std::vector<std::string> events;
	} cases[] = {
		{ "\033]4;1;rgb:ff/00/00\007", { "palette 1 #ff0000" } },
		{ "\033]4;1;rgb:f/8/0;2;rgb:fff/8080/1\007",
		    { "palette 1 #ff8800", "palette 2 #ff8011" } },
		{ "\033]4;300;rgb:ff/00/00\007", {} },
		{ "\033]4;1;rgb:ff/00\0072;3\007", {} },
		{ "\033]4;1;nonsense;2;rgb:00/00/01\007", { "palette 2 #000001" } },
		{ "\033]4;x\007", {} },
		{ "\033]4;1;rgb:ff/00/00;x\007", { "palette 1 #ff0000" } },
		{ "\033]104\007", { "palette reset" } },
		{ "\033]104;1;255\007", { "palette unset 1", "palette unset 255" } },
		{ "\033]104;1;256\007", { "palette unset 1" } },
		{ "\033]104;a\007", {} },
		{ "\033]10;rgb:12/34/56\007", { "style fg=#123456" } },
		{ "\033]11;rgb:1/2/3\007", { "style bg=#112233" } },
		{ "\033]10;?\007\033]11;red\007\033]11;rgb:1/2/12345\007", {} },
		{ "\033]10;rgb:0x1/2/3\007", {} },
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 2);
		hp.feed(c.input);
		EXPECT_EQ(hp.events, c.events) << testing::PrintToString(
		    std::string(c.input));
	}

	headless_pane hp(10, 2);
	// A full reset must undo palette changes too, so its event has to come after the one that set
	// entry 1.
	hp.feed("\033]4;1;rgb:ff/00/00\007\033c");
	EXPECT_EQ(hp.events.back(), "palette reset");
}

TEST_F(InputTest, Clipboard)
{
	headless_pane hp(10, 2);
	hp.feed("\033]52;c;?\007");
	// Nothing has been stored yet, so the reply has an empty payload. It ends in BEL because the
	// query did.
	EXPECT_EQ(hp.replies, "\033]52;;\007");

	hp.replies.clear();
	hp.feed("\033]52;c;aGVsbG8=\033\\");	// "hello"
	std::vector<std::string> want = { "clipboard \"hello\"" };
	EXPECT_EQ(hp.events, want);
	EXPECT_EQ(hp.commands.back(), "setselection 0,0 \"hello\"");

	hp.feed("\033]52;;?\033\\");
	// The stored text comes back encoded again, this time closed by ST like its query.
	EXPECT_EQ(hp.replies, "\033]52;;aGVsbG8=\033\\");

	// Bad or short base64 and a missing selection do nothing.
	hp.feed("\033]52;c;a\007\033]52;c;!!!!\007\033]52;c\007\033]52;c;\007");
	// Still the single event from "hello"; none of the four strings added another.
	EXPECT_EQ(hp.events.size(), 1u);

	// With set-clipboard off nothing happens at all.
	hp.clipboard_on = false;
	hp.replies.clear();
	hp.feed("\033]52;c;?\007\033]52;c;aGVsbG8=\007");
	EXPECT_EQ(hp.replies, "");
	EXPECT_EQ(hp.events.size(), 1u);
}

TEST_F(InputTest, WindowNameAndPassThrough)
{
	headless_pane hp(10, 2);
	// An empty name is passed on as a rename to nothing and is not skipped.
	hp.feed("\033knew name\033\\\033k\033\\");
	std::vector<std::string> want = { "rename \"new name\"", "rename \"\"" };
	EXPECT_EQ(hp.events, want);

	hp.rename_allowed = false;
	hp.feed("\033kother\033\\");
	// Compared with the same two events as before, so the refused name must leave no trace.
	EXPECT_EQ(hp.events, want);

	// Inside the string an escape is written twice, and the pair comes out as one. Without that,
	// the inner sequence would be taken for the end of the outer one.
	hp.feed("\033Pferl;\033\033]0;x\007\033\\");
	EXPECT_EQ(hp.commands.back(), "rawstring 0,0 \"\033]0;x\007\"");
	hp.commands.clear();
	// Strings without the "ferl;" prefix send nothing to the terminal and print nothing.
	hp.feed("\033Pq#0;2;0;0;0\033\\\033P1;2:3q\033\\");
	EXPECT_TRUE(hp.commands.empty());
	EXPECT_EQ(hp.row(0), "");

	// X and ^ strings are swallowed whole.
	hp.feed("\033Xsos\033\\\033^pm\033\\ok");
	EXPECT_EQ(hp.row(0), "ok");
}

TEST_F(InputTest, CharacterSets)
{
	struct {
		const char *input;
		// "(" assigns a set to G0 and ")" to G1, while SO and SI choose which of them is in use.
		// Assigning line drawing to one has no effect on text while the other is active.
		bool charset;
	} cases[] = {
		{ "q", false },
		{ "\033(0q", true },
		{ "\033(0\033(Bq", false },
		{ "\033(0\016q", false },		// SO: G1, still ordinary
		{ "\033)0\016q", true },
		{ "\033)0\016\017q", false },
		{ "\033(0\0337\033(B\0338q", true },	// saved with the cell
		{ "\033(0\033cq", false },
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 2);
		hp.feed(c.input);
		EXPECT_EQ((hp.cell(0, 0).attr & GRID_ATTR_CHARSET) != 0, c.charset)
		    << testing::PrintToString(std::string(c.input));
		// The cell keeps the letter that was sent; line drawing is only an attribute on it.
		EXPECT_EQ(hp.cell(0, 0).data.data[0], 'q');
		EXPECT_EQ(hp.terminal_differs(), "");
	}

	// Line drawing text is sent cell by cell, not as runs.
	headless_pane hp(10, 2);
	hp.feed("\033(0lqk");
	std::vector<std::string> want = { "cell 0,0", "cell 1,0", "cell 2,0" };
	EXPECT_EQ(hp.commands, want);
}

TEST_F(InputTest, ParametersAndTheirLimits)
{
	struct {
		// The parameter buffer holds 63 characters: 62 zeros and a 2 still move two columns, and
		// one more zero drops the sequence. The largest int is a valid count and stops at the last
		// column, while one more is refused. After CAN or SUB the rest is plain text, so "Cx" is
		// printed.
		std::string input;
		const char *row;
	} cases[] = {
		// 23 parameters are acted on, 24 drop the sequence.
		{ "\033[2" + std::string(22, ';') + "Cx", "  x" },
		{ "\033[2" + std::string(23, ';') + "Cx", "x" },
		{ "\033[2147483647Cx", "         x" },
		{ "\033[2147483648Cx", "x" },
		// Too many parameter characters or intermediates: discarded.
		{ "\033[" + std::string(62, '0') + "2Cx", "  x" },
		{ "\033[" + std::string(63, '0') + "2Cx", "x" },
		{ "\033[ !\"#Cx", "x" },
		// A private marker after parameters ignores the sequence.
		{ "\033[2?Cx", "x" },
		// CAN and SUB abort; ESC starts anew.
		{ "\033[2\030Cx", "Cx" },
		{ "\033[2\032Cx", "Cx" },
		{ "\033[2\033[3Cx", "   x" },
		// C0 controls inside a sequence still act.
		{ "ab\033[\b2Cx", "ab x" },
		// Unknown sequences do nothing.
		{ "\033[2zx\033Zy\033#1z", "xyz" },
		{ "\033[1;5\x7fHx", "    x" },
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 5);
		hp.feed(c.input);
		EXPECT_EQ(hp.row(0), c.row) << testing::PrintToString(c.input);
	}

	headless_pane hp(10, 5);
	hp.feed("\033[2;5H");
	// The parsed parameters stay in the context after the sequence has run, until another one
	// starts, which is what lets them be read here.
	EXPECT_EQ(hp.ictx->param_list_len, 2u);
	EXPECT_EQ(input_get(hp.ictx, 0, 1, 1), 2);
	EXPECT_EQ(input_get(hp.ictx, 1, 1, 1), 5);
	hp.feed("\033[;5;1:2H");
	EXPECT_EQ(hp.ictx->param_list[0].type, INPUT_MISSING);
	// The last two arguments are the minimum and the default. A missing parameter gives the
	// default, 7, and one containing ":" gives -1, which handlers must treat as a reason to stop.
	EXPECT_EQ(input_get(hp.ictx, 0, 1, 7), 7);
	EXPECT_EQ(input_get(hp.ictx, 2, 1, 7), -1);
	hp.feed("\033[?25l");
	EXPECT_STREQ((const char *)hp.ictx->interm_buf, "?");
}

TEST_F(InputTest, UnfinishedSequencesAreKept)
{
	headless_pane hp(10, 5);
	hp.feed("ab\033[1");
	// Only the unfinished sequence is kept, from its escape on; "ab" has already been printed.
	EXPECT_EQ(input_pending(hp.ictx), "\033[1");
	hp.feed(";2");
	EXPECT_EQ(input_pending(hp.ictx), "\033[1;2");
	hp.feed("H");
	EXPECT_EQ(input_pending(hp.ictx), "");

	// Bounded, and emptied by a reset.
	hp.feed("\033]0;" + std::string(INPUT_BUF_LIMIT + 10, 'a'));
	// Ten bytes more than the limit were sent with no terminator, and what is kept stops at the
	// limit.
	EXPECT_EQ(input_pending(hp.ictx).size(), INPUT_BUF_LIMIT);
	// With false the screen is left alone; with true it is cleared as well, as FullReset checks.
	input_reset(hp.ictx, false);
	EXPECT_EQ(input_pending(hp.ictx), "");
}

TEST_F(InputTest, LongStrings)
{
	headless_pane hp(10, 5);
	// Two bytes go to the "0;" and one more must stay free, which leaves this many for the title.
	std::string longest(INPUT_BUF_LIMIT - 1 - 2, 't');
	hp.feed("\033]0;" + longest + "\007");
	EXPECT_EQ(hp.s.title, longest);
	EXPECT_EQ(hp.ictx->input_space, INPUT_BUF_START);	// shrunk again

	// Two characters more and the title is dropped, not cut short. The parser still reads up to
	// the BEL, so "after" is printed as text.
	hp.feed("\033]0;" + longest + "tt\007after");
	EXPECT_EQ(hp.s.title, longest);
	EXPECT_EQ(hp.row(0), "after");
}

TEST_F(InputTest, UnterminatedStringsTimeOut)
{
	headless_pane hp(10, 5);
	hp.loop = event_base_new();
	input_free(hp.ictx);
	// Made anew once the loop is set, so that the context has an event loop to run its timer on.
	hp.ictx = input_init(&hp);

	hp.feed("\033]0;never ended");
	EXPECT_TRUE(hp.ictx->timer_pending);
	EXPECT_EQ(hp.ictx->state->name, std::string("osc_string"));
	// Called directly, so the test neither waits for the timeout nor runs the loop.
	input_string_expired(hp.ictx);
	hp.feed("text");
	EXPECT_EQ(hp.row(0), "text");
	EXPECT_EQ(hp.s.title, "");

	// Back in the ground state the timer is stopped.
	hp.feed("\033]0;t\007");
	EXPECT_FALSE(hp.ictx->timer_pending);

	// The timer belongs to the loop, so the context goes first. The pointer is then cleared so
	// that the pane does not end its life holding a freed context.
	input_free(hp.ictx);
	hp.ictx = nullptr;
	event_base_free(hp.loop);
}

TEST_F(InputTest, Repeat)
{
	// A missing count is 1. Only a character printed just before can be repeated: a carriage
	// return in between cancels it, and so does an earlier repeat, which is why "a" with two
	// repeats of 3 ends as four letters and not seven.
	check_dumps({
		{ "ab\033[3b", { "0 \"abbbb\"" } },
		{ "ab\033[bc", { "0 \"abbc\"" } },
		{ "\033[3b", { "0 \"\"" } },
		{ "a\r\033[3b", { "0 \"a\"" } },
		{ "a\033[3b\033[3b", { "0 \"aaaa\"" } },
		{ "\033(0q\033[2b", { "style 0:0-2 acs" } },
	});

	// The count is capped at a screenful.
	headless_pane hp(10, 5);
	hp.feed("x\033[2147483647b");
	// A 10x5 screen allows 50 repeats, 51 characters with the first x. That is five full rows and
	// one letter, so one row scrolls into history.
	EXPECT_EQ(hp.s.grid->hsize, 1u);
	EXPECT_EQ(hp.row(3), std::string(10, 'x'));
	EXPECT_EQ(hp.row(4), "x");
}

TEST_F(InputTest, TabStops)
{
	// Stops start out every eight columns. With the one at column 8 cleared, a tab runs on to the
	// last column, 9. In the pending-wrap case the stop at 8 must survive, so the x replaces the
	// '8'.
	check_dumps({
		{ "\033[1;4H\033H\r\tx", { "0 \"   x\"" } },
		{ "\033[1;9H\033[g\r\tx", { "0 \"         x\"" } },
		{ "\033[3g\tx", { "0 \"         x\"" } },
		// At the pending-wrap column nothing is cleared or set.
		{ "0123456789\033[g\033H\r\tx", { "0 \"01234567x9\"" } },
	}, 10, 3);
}

TEST_F(InputTest, ControlCharacters)
{
	headless_pane hp(10, 3);
	// The length is given because the fourth byte is a NUL, which would otherwise end the string.
	// The last literal is split so that the c is not read as another digit of "\x05".
	hp.feed(std::string("a\007b\000\x7f\x1c\x05" "c", 8));
	EXPECT_EQ(hp.bells, 1);
	EXPECT_EQ(hp.row(0), "abc");

	// Vertical tab and form feed are line feeds.
	hp.feed("\v\fd");
	// Two line feeds go from row 0 to row 2 without returning, so the d lands in column 3.
	EXPECT_EQ(hp.row(2), "   d");

	// With lf-adds-cr (a pane spawned empty) a line feed also returns.
	hp.s.mode |= MODE_LF_ADDS_CR;
	hp.feed("\ne");
	EXPECT_EQ(hp.row(2), "e");
}

TEST_F(InputTest, Utf8)
{
	// Bytes that cannot form a character vanish, with no replacement shown and no effect on the
	// text after them. An escape in the middle of a character discards its first bytes and still
	// starts its sequence. "\xe4" and "AB" are separate literals because A and B are hex digits.
	struct {
		const char *input;
		const char *row;
	} cases[] = {
		{ "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9" },
		{ "\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87" },
		{ "\xe4" "AB", "AB" },
		{ "\x80\xc0\xc1\xf5x", "x" },
		{ "\xe4\xb8\033[Cx", " x" },
		{ "\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!" },
		{ "\xed\xa0\x80z", "z" },		// a surrogate
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 2);
		hp.feed(c.input);
		EXPECT_EQ(hp.row(0), c.row) << testing::PrintToString(
		    std::string(c.input));
		EXPECT_EQ(hp.terminal_differs(), "");
	}

	// Split across reads, a character is still assembled.
	headless_pane hp(10, 2);
	hp.feed("\xe4");
	hp.feed("\xb8");
	hp.feed("\xad");
	EXPECT_EQ(hp.row(0), "\xe4\xb8\xad");
	// One character, but two columns wide.
	EXPECT_EQ(hp.s.cx, 2u);

	// A wide character at the last column wraps.
	hp.feed("\033[1;10H\xe4\xb8\xad");
	EXPECT_EQ(hp.row(1), "\xe4\xb8\xad");
	// Row 0 counts as wrapped even though its last column was left unfilled.
	EXPECT_TRUE(hp.s.grid->linedata[0].flags & GRID_LINE_WRAPPED);
}

TEST_F(InputTest, FullReset)
{
	headless_pane hp(10, 3);
	hp.feed("\033[2;3r\033[31mtext\033[?25l\033c");
	EXPECT_EQ(hp.row(0), "");
	EXPECT_EQ(hp.s.rupper, 0u);
	EXPECT_EQ(hp.s.rlower, 2u);
	// The hidden cursor must be visible again; these are the two modes a new pane has.
	EXPECT_EQ(hp.s.mode, MODE_CURSOR | MODE_WRAP);
	hp.feed("x");
	EXPECT_EQ(hp.cell(0, 0).fg, 8);

	// The parser's own reset with clear does the same through a context.
	hp.feed("\033[31myz");
	input_reset(hp.ictx, true);
	EXPECT_EQ(hp.row(0), "");
	hp.feed("w");
	EXPECT_EQ(hp.cell(0, 0).fg, 8);
}

TEST(InputTables, SortedForBinarySearch)
{
	// Entries are ordered by final character and then by intermediates. Equal pairs fail too,
	// since a binary search could stop at either one.
	auto sorted = [](const input_table_entry *t, size_t n) {
		for (size_t i = 1; i < n; i++) {
			if (t[i - 1].ch > t[i].ch)
				return false;
			if (t[i - 1].ch == t[i].ch &&
			    std::string_view(t[i - 1].interm) >= t[i].interm)
				return false;
		}
		return true;
	};
	EXPECT_TRUE(sorted(input_esc_table, input_esc_table_size));
	EXPECT_TRUE(sorted(input_csi_table, input_csi_table_size));
	// Pins the number of entries, so adding or removing a sequence means changing this line as
	// well.
	EXPECT_EQ(input_csi_table_size, 36u);
}

} // namespace
