#include "terminal/grid.h"

#include <gtest/gtest.h>

#include <clocale>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace {

struct grid_deleter {
	void operator()(grid *gd) const { grid_destroy(gd); }
};
using grid_ptr = std::unique_ptr<grid, grid_deleter>;

grid_cell
text_cell(const char *utf8, int fg = 8, int bg = 8)
{
	grid_cell gc = grid_default_cell;
	size_t n = strlen(utf8);
	if (n == 1)
		utf8_set(&gc.data, utf8[0]);
	else {
		utf8_data *ud = &gc.data;
		utf8_open(ud, utf8[0]);
		for (size_t i = 1; i < n; i++)
			utf8_append(ud, utf8[i]);
	}
	gc.fg = fg;
	gc.bg = bg;
	return gc;
}

// Writes text on an absolute row the way the write context does, with
// padding after wide characters.
void
put_text(grid *gd, u_int py, const std::string &text, u_int px = 0)
{
	for (size_t i = 0; i < text.size();) {
		u_char c = text[i];
		size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
		grid_cell gc = text_cell(text.substr(i, n).c_str());
		grid_set_cell(gd, px, py, &gc);
		for (u_int w = 1; w < gc.data.width; w++) {
			grid_cell pad{};
			pad.flags = GRID_FLAG_PADDING;
			pad.fg = pad.bg = 8;
			grid_set_cell(gd, px + w, py, &pad);
		}
		px += gc.data.width;
		i += n;
	}
}

std::string
line_text(const grid *gd, u_int py)
{
	return grid_string_cells(gd, 0, py, 10000, nullptr, false, false, true);
}

class GridTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

TEST_F(GridTest, HistoryIsTrimmedATenthOfTheLimitAtATime)
{
	struct {
		u_int hlimit, lines, hsize;
	} cases[] = {
		{ 100, 100, 100 },	// full: nothing dropped yet
		{ 100, 101, 91 },	// the next scroll drops 10 first
		{ 100, 110, 100 },
		{ 5, 6, 5 },		// a tenth of 5 is still one line
		{ 0, 3, 1 },		// no history kept but the last line
	};
	for (const auto &c : cases) {
		grid_ptr gd(grid_create(10, 4, c.hlimit));
		for (u_int i = 0; i < c.lines; i++) {
			put_text(gd.get(), gd->hsize, std::to_string(i));
			grid_view_scroll_region_up(gd.get(), 0, 3, 8);
		}
		EXPECT_EQ(gd->hsize, c.hsize) << c.hlimit << " " << c.lines;
		EXPECT_EQ(gd->linedata.size(), gd->hsize + gd->sy);
		// The newest history line is the last one scrolled off.
		EXPECT_EQ(line_text(gd.get(), gd->hsize - 1),
		    std::to_string(c.lines - 1));
	}
}

// Lines trimmed from history hand their arrays to new lines: a new line
// starts with none of the old records.
TEST_F(GridTest, TrimmedLinesArraysAreReusedEmpty)
{
	grid_ptr gd(grid_create(10, 2, 10));
	auto text = [](u_int i) {
		return i % 3 == 0 ? std::string("\xe4\xb8\xad") + std::to_string(i) +
		    "\xc3\xa9" : "plain" + std::to_string(i);
	};
	for (u_int i = 0; i < 60; i++) {
		put_text(gd.get(), gd->hsize, text(i));
		EXPECT_EQ(gd->linedata[gd->hsize].extdsize(), i % 3 == 0 ? 2u : 0u)
		    << i;
		grid_view_scroll_region_up(gd.get(), 0, 1, 8);
	}
	ASSERT_EQ(gd->hsize, 10u);
	for (u_int y = 0; y < gd->hsize; y++) {
		u_int i = 60 - gd->hsize + y;
		EXPECT_EQ(line_text(gd.get(), y), text(i));
		EXPECT_EQ(gd->linedata[y].extdsize(), i % 3 == 0 ? 2u : 0u) << i;
	}
}

TEST_F(GridTest, ExtendedCellsAreReusedAndCompacted)
{
	grid_ptr gd(grid_create(80, 2, 10));
	grid_line *gl = &gd->linedata[0];

	grid_cell rgb = text_cell("a", colour_join_rgb(1, 2, 3));
	grid_set_cell(gd.get(), 3, 0, &rgb);
	EXPECT_TRUE(gl->celldata[3].flags & GRID_FLAG_EXTENDED);
	EXPECT_TRUE(gl->flags & GRID_LINE_EXTENDED);
	EXPECT_EQ(gl->extdsize(), 1u);

	// A plain cell over it keeps using the same record.
	grid_cell plain = text_cell("b", 1);
	grid_set_cell(gd.get(), 3, 0, &plain);
	EXPECT_EQ(gl->extdsize(), 1u);
	grid_cell back;
	grid_get_cell(gd.get(), 3, 0, &back);
	EXPECT_TRUE(grid_cells_equal(&back, &plain));

	// Cleared cells drop their records from use; scrolling the line into
	// history keeps only the records still referred to.
	grid_set_cell(gd.get(), 5, 0, &rgb);
	grid_set_cell(gd.get(), 6, 0, &rgb);
	EXPECT_EQ(gl->extdsize(), 3u);
	grid_clear(gd.get(), 3, 0, 3, 1, 8);
	grid_view_scroll_region_up(gd.get(), 0, 1, 8);
	EXPECT_EQ(gd->hsize, 1u);
	EXPECT_EQ(gd->linedata[0].extdsize(), 1u);
	grid_get_cell(gd.get(), 6, 0, &back);
	EXPECT_TRUE(grid_cells_equal(&back, &rgb));
}

// Bare padding packs (only the wide character takes a record) and reads
// back exactly as written; padding that carries a character does not pack,
// so it cannot be mistaken for bare padding.
TEST_F(GridTest, PaddingPacksWithoutACharacter)
{
	grid_ptr gd(grid_create(80, 2, 10));
	put_text(gd.get(), 0, "\xe4\xb8\xad!");
	const grid_line *gl = &gd->linedata[0];
	EXPECT_EQ(gl->extdsize(), 1u);
	EXPECT_FALSE(gl->celldata[1].flags & GRID_FLAG_EXTENDED);
	EXPECT_TRUE(gl->flags & GRID_LINE_EXTENDED);

	grid_cell pad{};
	pad.flags = GRID_FLAG_PADDING;
	pad.fg = 3;
	pad.bg = 200 | COLOUR_FLAG_256;
	pad.attr = GRID_ATTR_BRIGHT;
	grid_cell odd = text_cell("x");
	odd.flags = GRID_FLAG_PADDING;
	grid_cell nul = text_cell("x");
	nul.flags = GRID_FLAG_PADDING;
	nul.data.data[0] = '\0';
	const grid_cell cells[] = { pad, odd, nul };
	for (const grid_cell &gc : cells) {
		grid_ptr line(grid_create(80, 1, 0));
		grid_set_cell(line.get(), 4, 0, &gc);
		grid_cell back;
		memset(&back, 0x55, sizeof back);
		grid_get_cell(line.get(), 4, 0, &back);
		EXPECT_EQ(memcmp(&back.data, &gc.data, sizeof gc.data), 0);
		EXPECT_TRUE(grid_cells_equal(&back, &gc));
		EXPECT_EQ(line->linedata[0].extdsize(), &gc == cells ? 0u : 1u);
		EXPECT_TRUE(line->linedata[0].flags & GRID_LINE_EXTENDED);
	}
	EXPECT_EQ(grid_view_width(gd.get(), 0, 0), 2u);
	EXPECT_EQ(grid_view_width(gd.get(), 1, 0), 0u);
	EXPECT_TRUE(grid_view_is_padding(gd.get(), 1, 0));
	EXPECT_EQ(grid_view_width(gd.get(), 2, 0), 1u);
}

// The quick padding store leaves what storing the padding cell does, over
// any entry: past the line's end, packed, or holding a record.
TEST_F(GridTest, PaddingStoreMatchesStoringThePaddingCell)
{
	const grid_cell before[] = {
		grid_default_cell,
		text_cell("k", 3, 200 | COLOUR_FLAG_256),
		text_cell("r", colour_join_rgb(1, 2, 3)),
		text_cell("\xc3\xa9"),
	};
	for (u_int px : { 2u, 30u }) {
		for (const grid_cell &gc : before) {
			grid_ptr a(grid_create(40, 1, 0)), b(grid_create(40, 1, 0));
			if (px < 30) {
				grid_set_cell(a.get(), px, 0, &gc);
				grid_set_cell(b.get(), px, 0, &gc);
			}
			grid_set_cell(a.get(), px, 0, &grid_padding_cell);
			grid_set_line_padding(b.get(), &b->linedata[0], px);
			const grid_line &la = a->linedata[0], &lb = b->linedata[0];
			EXPECT_EQ(grid_compare(a.get(), b.get()), 0);
			EXPECT_EQ(la.cellused, lb.cellused);
			EXPECT_EQ(la.flags, lb.flags);
			EXPECT_EQ(la.extdsize(), lb.extdsize());
			ASSERT_EQ(la.cellsize(), lb.cellsize());
			EXPECT_EQ(memcmp(la.celldata.data(), lb.celldata.data(),
			    la.cellsize() * sizeof la.celldata[0]), 0);
		}
	}
}

TEST_F(GridTest, RedrawingOneLineDoesNotGrowItsRecordsForever)
{
	grid_ptr gd(grid_create(80, 1, 0));
	grid_cell rgb = text_cell("x", colour_join_rgb(9, 9, 9));
	for (int pass = 0; pass < 1000; pass++) {
		grid_clear(gd.get(), 0, 0, 40, 1, 8);
		for (u_int x = 0; x < 40; x++)
			grid_set_cell(gd.get(), x, 0, &rgb);
	}
	EXPECT_LE(gd->linedata[0].extdsize(), 3 * 80u);
	grid_cell back;
	grid_get_cell(gd.get(), 39, 0, &back);
	EXPECT_TRUE(grid_cells_equal(&back, &rgb));
}

TEST_F(GridTest, ClearingGrowsLinesOnlyForColouredBackgrounds)
{
	grid_ptr gd(grid_create(80, 1, 0));
	put_text(gd.get(), 0, "0123456789");
	ASSERT_EQ(gd->linedata[0].cellsize(), 20u);	// a quarter of the width

	grid_clear(gd.get(), 5, 0, 40, 1, 8);
	EXPECT_EQ(gd->linedata[0].cellsize(), 20u);
	EXPECT_EQ(line_text(gd.get(), 0), "01234");

	grid_clear(gd.get(), 5, 0, 40, 1, 4);
	EXPECT_EQ(gd->linedata[0].cellsize(), 80u);
	grid_cell gc;
	grid_get_cell(gd.get(), 44, 0, &gc);
	EXPECT_EQ(gc.bg, 4);
	EXPECT_TRUE(gc.flags & GRID_FLAG_CLEARED);
	grid_get_cell(gd.get(), 45, 0, &gc);
	EXPECT_EQ(gc.bg, 8);

	// Coloured spaces are not text.
	EXPECT_EQ(grid_line_length(gd.get(), 0), 5u);
}

TEST_F(GridTest, LinesGrowToAtLeastWhatIsAsked)
{
	// After narrowing, lines may hold more cells than the width.
	grid_ptr gd(grid_create(8, 1, 0));
	grid_cell gc = text_cell("z");
	grid_set_cell(gd.get(), 20, 0, &gc);
	EXPECT_GE(gd->linedata[0].cellsize(), 21u);
	grid_cell back;
	grid_get_cell(gd.get(), 20, 0, &back);
	EXPECT_TRUE(grid_cells_equal(&back, &gc));
}

TEST_F(GridTest, InsertingBlanksTheWholeInsertedRange)
{
	// Lines: inserting more than half the rows below the cursor.
	grid_ptr gd(grid_create(10, 5, 0));
	for (u_int y = 0; y < 5; y++)
		put_text(gd.get(), y, std::string(3, 'a' + y));
	grid_view_insert_lines(gd.get(), 1, 3, 8);
	const char *rows[] = { "aaa", "", "", "", "bbb" };
	for (u_int y = 0; y < 5; y++)
		EXPECT_EQ(line_text(gd.get(), y), rows[y]) << y;

	// Cells: inserting more than half the cells right of the cursor.
	put_text(gd.get(), 0, "0123456789");
	grid_view_insert_cells(gd.get(), 2, 0, 6, 8);
	EXPECT_EQ(line_text(gd.get(), 0), "01      23");
	grid_view_insert_cells(gd.get(), 4, 0, 6, 8);
	EXPECT_EQ(line_text(gd.get(), 0), "01");
}

TEST_F(GridTest, DeletingMovesTheRestAndClearsTheEnd)
{
	grid_ptr gd(grid_create(10, 5, 0));
	for (u_int y = 0; y < 5; y++)
		put_text(gd.get(), y, std::string(3, 'a' + y));
	grid_view_delete_lines(gd.get(), 1, 3, 8);
	const char *rows[] = { "aaa", "eee", "", "", "" };
	for (u_int y = 0; y < 5; y++)
		EXPECT_EQ(line_text(gd.get(), y), rows[y]) << y;

	put_text(gd.get(), 0, "0123456789");
	grid_view_delete_cells(gd.get(), 2, 0, 6, 8);
	EXPECT_EQ(line_text(gd.get(), 0), "0189");
}

TEST_F(GridTest, StringCellsWithCodes)
{
	grid_ptr gd(grid_create(10, 1, 0));
	grid_cell gc = text_cell("a");
	gc.attr = GRID_ATTR_BRIGHT | GRID_ATTR_UNDERSCORE;
	grid_set_cell(gd.get(), 0, 0, &gc);
	gc = text_cell("b");
	gc.attr = GRID_ATTR_BRIGHT;
	grid_set_cell(gd.get(), 1, 0, &gc);
	gc = text_cell("\\", COLOUR_FLAG_256 | 208, 91);
	gc.attr = GRID_ATTR_BRIGHT | GRID_ATTR_CURLY_UNDERSCORE |
	    GRID_ATTR_OVERLINE;
	grid_set_cell(gd.get(), 2, 0, &gc);

	grid_cell *last = nullptr;
	EXPECT_EQ(grid_string_cells(gd.get(), 0, 0, 3, &last, true, false,
	    false),
	    "\033[1;4ma"
	    "\033[0;1m\033[39m\033[49mb"
	    "\033[4:3;53m\033[38;5;208m\033[101m\\");
	EXPECT_EQ(last->bg, 91);

	last = nullptr;
	EXPECT_EQ(grid_string_cells(gd.get(), 2, 0, 1, &last, true, true, false),
	    "\\033[1;4:3;53m\\033[38;5;208m\\033[101m\\\\");
}

TEST_F(GridTest, ReflowRoundTripKeepsWideCharacters)
{
	grid_ptr gd(grid_create(80, 3, 100));
	// 80 columns: ASCII with wide characters, one straddling column 40.
	std::string text;
	for (int i = 0; i < 39; i++)
		text += (char)('a' + i % 26);
	text += "\xe4\xb8\xad";		// columns 39-40
	while (text.size() < 39 + 3 + 37)
		text += 'x';
	text += "\xe6\x96\x87";		// after 76 more columns: 78-79
	put_text(gd.get(), 0, text);
	ASSERT_EQ(gd->linedata[0].cellused, 80u);
	put_text(gd.get(), 1, "second");

	gd->sx = 40;
	grid_reflow(gd.get(), 40);
	// The first wide character does not fit on the first line and starts
	// the second; the last one does not fit on the second.
	ASSERT_EQ(gd->hsize + gd->sy, 5u);
	EXPECT_EQ(line_text(gd.get(), 0), text.substr(0, 39));
	EXPECT_EQ(line_text(gd.get(), 1), text.substr(39, 40));
	EXPECT_EQ(line_text(gd.get(), 2), "\xe6\x96\x87");
	EXPECT_TRUE(gd->linedata[0].flags & GRID_LINE_WRAPPED);
	EXPECT_TRUE(gd->linedata[1].flags & GRID_LINE_WRAPPED);
	EXPECT_FALSE(gd->linedata[2].flags & GRID_LINE_WRAPPED);
	EXPECT_EQ(line_text(gd.get(), 3), "second");

	gd->sx = 80;
	grid_reflow(gd.get(), 80);
	EXPECT_EQ(line_text(gd.get(), gd->hsize + 0), text);
	EXPECT_FALSE(gd->linedata[gd->hsize].flags & GRID_LINE_WRAPPED);
	EXPECT_EQ(line_text(gd.get(), gd->hsize + 1), "second");
}

TEST_F(GridTest, ReflowSplitsAndJoinsPlainLines)
{
	grid_ptr gd(grid_create(80, 2, 100));
	std::string full(80, 'q');
	put_text(gd.get(), 0, full);

	gd->sx = 40;
	grid_reflow(gd.get(), 40);
	ASSERT_EQ(gd->hsize, 1u);
	EXPECT_EQ(line_text(gd.get(), 0), std::string(40, 'q'));
	EXPECT_TRUE(gd->linedata[0].flags & GRID_LINE_WRAPPED);
	EXPECT_EQ(line_text(gd.get(), 1), std::string(40, 'q'));
	EXPECT_FALSE(gd->linedata[1].flags & GRID_LINE_WRAPPED);

	gd->sx = 80;
	grid_reflow(gd.get(), 80);
	EXPECT_EQ(gd->hsize, 0u);
	EXPECT_EQ(line_text(gd.get(), 0), full);
	EXPECT_FALSE(gd->linedata[0].flags & GRID_LINE_WRAPPED);
}

TEST_F(GridTest, ReflowMovesALineTooNarrowForItsFirstCharacter)
{
	grid_ptr gd(grid_create(4, 1, 10));
	put_text(gd.get(), 0, "\xe4\xb8\xad" "ab");
	gd->sx = 1;
	grid_reflow(gd.get(), 1);
	EXPECT_EQ(gd->hsize, 0u);
	EXPECT_EQ(gd->linedata[0].cellused, 4u);
	EXPECT_EQ(line_text(gd.get(), 0), "\xe4\xb8\xad" "ab");
}

TEST_F(GridTest, WrapPositionsSurviveReflow)
{
	grid_ptr gd(grid_create(10, 3, 10));
	put_text(gd.get(), 0, "0123456789");
	gd->linedata[0].flags |= GRID_LINE_WRAPPED;
	put_text(gd.get(), 1, "abc");

	u_int wx, wy, px, py;
	grid_wrap_position(gd.get(), 2, 1, &wx, &wy);
	EXPECT_EQ(wx, 12u);
	EXPECT_EQ(wy, 0u);
	grid_wrap_position(gd.get(), 5, 1, &wx, &wy);	// past the text
	EXPECT_EQ(wx, UINT_MAX);

	gd->sx = 20;
	grid_reflow(gd.get(), 20);
	grid_unwrap_position(gd.get(), &px, &py, 12, 0);
	EXPECT_EQ(px, 12u);
	EXPECT_EQ(py, 0u);
	grid_unwrap_position(gd.get(), &px, &py, UINT_MAX, 0);
	EXPECT_EQ(px, 13u);
	EXPECT_EQ(py, 0u);

	// A last row marked wrapped never walks past the end.
	gd->linedata[gd->hsize + gd->sy - 1].flags |= GRID_LINE_WRAPPED;
	grid_unwrap_position(gd.get(), &px, &py, UINT_MAX, 5);
	EXPECT_EQ(py, gd->hsize + gd->sy - 1);
}

TEST_F(GridTest, OutOfRangeRowsAreIgnored)
{
	grid_ptr gd(grid_create(10, 2, 0));
	grid_cell gc = text_cell("a");
	grid_set_cell(gd.get(), 0, 5, &gc);
	grid_clear(gd.get(), 0, 1, 5, 3, 8);
	grid_move_lines(gd.get(), 0, 1, 4, 8);
	grid_get_cell(gd.get(), 0, 9, &gc);
	EXPECT_TRUE(grid_cells_equal(&gc, &grid_default_cell));
	EXPECT_EQ(grid_string_cells(gd.get(), 0, 7, 5, nullptr, false, false,
	    false), "");
}

TEST_F(GridTest, DuplicateAndCompare)
{
	grid_ptr a(grid_create(10, 2, 0)), b(grid_create(10, 2, 0));
	put_text(a.get(), 0, "hello");
	grid_cell rgb = text_cell("r", colour_join_rgb(1, 2, 3));
	grid_set_cell(a.get(), 6, 1, &rgb);
	EXPECT_NE(grid_compare(a.get(), b.get()), 0);

	grid_duplicate_lines(b.get(), 0, a.get(), 0, 2);
	EXPECT_EQ(grid_compare(a.get(), b.get()), 0);
	// The copy owns its cells.
	put_text(a.get(), 0, "j");
	EXPECT_EQ(line_text(b.get(), 0), "hello");
}

// Every record is either used by exactly one entry or counted as no longer
// used, whatever writes over, clears, moves or cuts off the cells holding
// them; a line going into history then keeps only the records in use.
TEST_F(GridTest, UnusedRecordsAreCountedAsTheyHappen)
{
	auto check = [](const grid_line &gl, const char *after) {
		std::set<u_int> used;
		for (const grid_cell_entry &gce : gl.celldata) {
			if (~gce.flags & GRID_FLAG_EXTENDED)
				continue;
			EXPECT_LT(gce.offset, gl.extdsize()) << after;
			EXPECT_TRUE(used.insert(gce.offset).second) << after;
		}
		EXPECT_EQ(used.size() + gl.extddead, gl.extdsize()) << after;
	};

	const grid_cell cells[] = {
		text_cell("p", 3),
		text_cell("r", colour_join_rgb(1, 2, 3)),
		text_cell("\xc3\xa9"),
		text_cell("\xe4\xb8\xad"),
	};
	const u_int bgs[] = { 8, 4, 100 | COLOUR_FLAG_256,
	    (u_int)colour_join_rgb(7, 8, 9) };
	std::mt19937 rng(5);
	for (int round = 0; round < 40; round++) {
		grid_ptr gd(grid_create(20, 2, 10));
		for (int op = 0; op < 60; op++) {
			u_int px = rng() % 20, n = 1 + rng() % 6;
			u_int bg = bgs[rng() % 4];
			const char *what;
			switch (rng() % 6) {
			case 0:
				what = "a cell";
				grid_view_set_cell(gd.get(), px, 0,
				    &cells[rng() % 4]);
				break;
			case 1:
				what = "a run";
				grid_set_line_cells(gd.get(),
				    grid_view_line(gd.get(), 0), px % 14,
				    &cells[rng() % 2], "abcdef", n);
				break;
			case 2:
				what = "padding";
				grid_set_line_padding(gd.get(),
				    grid_view_line(gd.get(), 0), px);
				break;
			case 3:
				what = "a clear";
				grid_view_clear(gd.get(), px, 0, n, 1, bg);
				break;
			case 4:
				what = "an insert";
				grid_view_insert_cells(gd.get(), px, 0, n, bg);
				break;
			default:
				what = "a delete";
				grid_view_delete_cells(gd.get(), px, 0,
				    std::min(n, 20 - px), bg);
				break;
			}
			check(*grid_view_line(gd.get(), 0), what);
		}

		// Narrowing cuts the line; the cut-off records are counted.
		gd->sx = 7;
		grid_reflow(gd.get(), 7);
		for (u_int y = 0; y < gd->hsize + gd->sy; y++)
			check(gd->linedata[y], "a reflow");

		u_int y = gd->hsize;
		u_int in_use = 0;
		for (const grid_cell_entry &gce : gd->linedata[y].celldata)
			in_use += (gce.flags & GRID_FLAG_EXTENDED) != 0;
		std::vector<grid_cell> before(gd->linedata[y].cellsize());
		for (u_int x = 0; x < before.size(); x++)
			grid_get_cell(gd.get(), x, y, &before[x]);
		grid_view_scroll_region_up(gd.get(), 0, gd->sy - 1, 8);
		const grid_line &gl = gd->linedata[y];
		EXPECT_EQ(gl.extdsize(), in_use);
		EXPECT_EQ(gl.extddead, 0u);
		for (u_int x = 0; x < before.size(); x++) {
			grid_cell gc;
			grid_get_cell(gd.get(), x, y, &gc);
			EXPECT_TRUE(grid_cells_equal(&gc, &before[x])) << x;
		}
	}
}

// Lines are kept in a ring that trimming and scrolling wrap around many
// times: scrolling the whole screen or a region into history, trimming,
// inserting and deleting lines and clearing history keep every line in its
// place, as a plain list of the lines' texts says.
TEST_F(GridTest, LinesKeepTheirOrderAsTheRingWraps)
{
	const u_int sy = 4;
	grid_ptr gd(grid_create(10, sy, 7));
	std::deque<std::string> history, screen(sy);
	std::mt19937 rng(11);
	u_int next = 0;

	auto collect = [&] {
		if (!history.empty() && history.size() >= 7) {
			for (int i = 0; i < 1; i++)	// a tenth of 7 is 1
				history.pop_front();
		}
	};
	for (int op = 0; op < 600; op++) {
		u_int a = rng() % sy, b = rng() % sy;
		if (a > b)
			std::swap(a, b);
		switch (rng() % 8) {
		case 0:
		case 1:
		case 2: {
			std::string text = std::to_string(next++);
			put_text(gd.get(), gd->hsize + a, text);
			screen[a] = text;
			break;
		}
		case 3:
		case 4:
			grid_view_scroll_region_up(gd.get(), 0, sy - 1, 8);
			collect();
			history.push_back(screen.front());
			screen.pop_front();
			screen.push_back("");
			break;
		case 5:
			if (a == 0 && b == sy - 1)
				break;
			grid_view_scroll_region_up(gd.get(), a, b, 8);
			collect();
			history.push_back(screen[a]);
			screen.erase(screen.begin() + a);
			screen.insert(screen.begin() + b, "");
			break;
		case 6:
			grid_view_delete_lines(gd.get(), a, b - a + 1, 8);
			screen.erase(screen.begin() + a, screen.begin() + b + 1);
			screen.insert(screen.end(), b - a + 1, "");
			break;
		default:
			if (rng() % 8 == 0) {
				grid_clear_history(gd.get());
				history.clear();
				break;
			}
			grid_view_insert_lines(gd.get(), a, b - a + 1, 8);
			screen.insert(screen.begin() + a, b - a + 1, "");
			screen.resize(sy);
			break;
		}

		ASSERT_EQ(gd->hsize, history.size()) << op;
		ASSERT_EQ(gd->linedata.size(), gd->hsize + sy) << op;
		for (u_int y = 0; y < gd->hsize; y++)
			ASSERT_EQ(line_text(gd.get(), y), history[y]) << op;
		for (u_int y = 0; y < sy; y++)
			ASSERT_EQ(line_text(gd.get(), gd->hsize + y), screen[y]) << op;
	}
}

// A run of one-byte cells, stored many at a time, leaves exactly what
// storing its cells one by one does, whatever its length and start, with
// neighbours on both sides left alone and records in its way reused; the
// rest of a line it grows reads as cleared cells.
TEST_F(GridTest, RunsStoreWhatTheirCellsOneByOneWould)
{
	const std::string text = "The quick brown fox jumps over the lazy dog; "
	    "pack my box with five dozen liquor jugs!";
	const grid_cell styles[] = {
		text_cell("x", 3, 200 | COLOUR_FLAG_256),
		text_cell("x", colour_join_rgb(4, 5, 6)),
	};
	const grid_cell rgb = text_cell("r", colour_join_rgb(1, 2, 3));
	for (const grid_cell &style : styles) {
		for (u_int n : { 1u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 50u, 80u }) {
			for (u_int px : { 0u, 3u, 16u }) {
				if (px + n > 84)
					continue;
				// 0: a fresh line; 1: neighbours and records in
				// the way.
				for (int busy = 0; busy < 2; busy++) {
					grid_ptr a(grid_create(84, 1, 0));
					grid_ptr b(grid_create(84, 1, 0));
					if (busy) {
						for (u_int x = 0; x < 84; x += 5) {
							grid_set_cell(a.get(), x, 0, &rgb);
							grid_set_cell(b.get(), x, 0, &rgb);
						}
					}
					grid_set_line_cells(a.get(), &a->linedata[0], px,
					    &style, text.data(), n);
					for (u_int i = 0; i < n; i++) {
						grid_cell gc = style;
						utf8_set(&gc.data, text[i]);
						grid_set_cell(b.get(), px + i, 0, &gc);
					}
					std::string where = std::to_string(n) + " at " +
					    std::to_string(px) + (busy ? " busy" : "");
					const grid_line &la = a->linedata[0];
					const grid_line &lb = b->linedata[0];
					EXPECT_EQ(grid_compare(a.get(), b.get()), 0) << where;
					EXPECT_EQ(la.cellused, lb.cellused) << where;
					EXPECT_EQ(la.extdsize(), lb.extdsize()) << where;
					if (busy)
						continue;
					for (u_int x = 0; x < la.cellsize(); x++) {
						if (x >= px && x < px + n)
							continue;
						grid_cell gc;
						grid_get_cell(a.get(), x, 0, &gc);
						EXPECT_TRUE(grid_cells_equal(&gc,
						    &grid_cleared_cell)) << where << " " << x;
					}
				}
			}
		}
	}
}

} // namespace
