// The older build's rewrap: runs of cells copied between lines with
// grid_reflow_copy, and whole grids rewrapped into new ones.
#include "older/grid_reflow.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace {

struct grid_free {
	void operator()(grid *gd) const { grid_destroy(gd); }
};
using unique_grid = std::unique_ptr<grid, grid_free>;

// A cell that needs an extended record: an RGB foreground.
grid_cell
rgb_cell(char ch, int rgb)
{
	grid_cell gc = grid_default_cell;
	utf8_set(&gc.data, ch);
	gc.fg = rgb | COLOUR_FLAG_RGB;
	return gc;
}

void
put_text(grid *gd, u_int py, const char *text)
{
	grid_cell gc = grid_default_cell;
	for (u_int px = 0; text[px] != '\0'; px++) {
		utf8_set(&gc.data, text[px]);
		grid_set_cell(gd, px, py, &gc);
	}
}

std::string
line_text(grid *gd, u_int py)
{
	const grid_line *gl = &gd->linedata[py];
	grid_cell *last = nullptr;
	return grid_string_cells(gd, 0, py, gl->cellused, &last, false, false,
	    false);
}

// Each row's text, with "+" after a wrapped one.
std::vector<std::string>
rows(grid *gd)
{
	std::vector<std::string> out;
	for (u_int yy = 0; yy < gd->hsize + gd->sy; yy++) {
		std::string text = line_text(gd, yy);
		if (gd->linedata[yy].flags & GRID_LINE_WRAPPED)
			text += "+";
		out.push_back(text);
	}
	return out;
}

TEST(OlderGridReflow, CopyGivesTheTargetItsOwnRecords)
{
	unique_grid gd(grid_create(10, 2, 0));
	grid_cell a = rgb_cell('a', 0x102030);
	grid_cell b = rgb_cell('b', 0x405060);
	grid_set_cell(gd.get(), 0, 0, &a);
	put_text(gd.get(), 1, "xy");
	grid_set_cell(gd.get(), 1, 0, &b);
	grid_cell c = grid_default_cell;
	utf8_set(&c.data, 'c');
	grid_set_cell(gd.get(), 2, 0, &c);

	grid_line *src = &gd->linedata[0];
	const grid_records records = src->extddata;
	std::vector<uint32_t> offsets;
	for (u_int i = 0; i < 3; i++)
		offsets.push_back(src->celldata[i].offset);

	// Onto a line that has a record of its own already: the new ones go
	// after it, one per extended entry.
	grid_line *dst = &gd->linedata[1];
	grid_cell d = rgb_cell('d', 0x708090);
	grid_set_cell(gd.get(), 2, 1, &d);
	ASSERT_EQ(dst->extdsize(), 1u);
	grid_reflow_copy(dst, 3, src, 0, 3);

	EXPECT_EQ(dst->cellused, 6u);
	EXPECT_EQ(dst->extdsize(), 3u);
	EXPECT_EQ(dst->celldata[3].offset, 1u);
	EXPECT_EQ(dst->celldata[4].offset, 2u);
	EXPECT_EQ(line_text(gd.get(), 1), "xydabc");
	grid_cell got;
	grid_get_cell(gd.get(), 4, 1, &got);
	EXPECT_EQ(got.fg, 0x405060 | COLOUR_FLAG_RGB);
	grid_get_cell(gd.get(), 2, 1, &got);
	EXPECT_EQ(got.fg, 0x708090 | COLOUR_FLAG_RGB);

	// Changing the copies leaves the source's records as they were.
	dst->extddata[1].fg = 1;
	dst->extddata[2].fg = 2;
	ASSERT_EQ(src->extddata.size(), records.size());
	for (size_t i = 0; i < records.size(); i++)
		EXPECT_TRUE(grid_cells_equal(&src->extddata[i], &records[i]));
	for (u_int i = 0; i < 3; i++)
		EXPECT_EQ(src->celldata[i].offset, offsets[i]);
	EXPECT_EQ(line_text(gd.get(), 0), "abc");
	grid_get_cell(gd.get(), 0, 0, &got);
	EXPECT_EQ(got.fg, 0x102030 | COLOUR_FLAG_RGB);
}

TEST(OlderGridReflow, NarrowerThenWider)
{
	unique_grid gd(grid_create(10, 3, 100));
	put_text(gd.get(), 0, "0123456789");
	grid_cell seven = rgb_cell('7', 0xaabbcc);
	grid_set_cell(gd.get(), 7, 0, &seven);
	put_text(gd.get(), 1, "abc");

	gd->sx = 4;
	grid_reflow(gd.get(), 4);
	EXPECT_EQ(rows(gd.get()),
	    (std::vector<std::string>{ "0123+", "4567+", "89", "abc", "" }));
	EXPECT_EQ(gd->hsize, 2u);
	grid_cell got;
	grid_get_cell(gd.get(), 3, 1, &got);
	EXPECT_EQ(got.fg, 0xaabbcc | COLOUR_FLAG_RGB);

	gd->sx = 10;
	grid_reflow(gd.get(), 10);
	EXPECT_EQ(rows(gd.get()),
	    (std::vector<std::string>{ "0123456789", "abc", "" }));
	EXPECT_EQ(gd->hsize, 0u);
	grid_get_cell(gd.get(), 7, 0, &got);
	EXPECT_EQ(got.fg, 0xaabbcc | COLOUR_FLAG_RGB);

	// Wider than the text: a wrapped line takes the next one in, what does
	// not fit stays wrapped onto a new line.
	gd->linedata[0].flags |= GRID_LINE_WRAPPED;
	gd->sx = 12;
	grid_reflow(gd.get(), 12);
	EXPECT_EQ(rows(gd.get()),
	    (std::vector<std::string>{ "0123456789ab+", "c", "" }));
}

TEST(OlderGridReflow, JoinsAcrossSeveralLines)
{
	unique_grid gd(grid_create(4, 4, 100));
	put_text(gd.get(), 0, "abcd");
	put_text(gd.get(), 1, "efgh");
	put_text(gd.get(), 2, "ij");
	put_text(gd.get(), 3, "k");
	gd->linedata[0].flags |= GRID_LINE_WRAPPED;
	gd->linedata[1].flags |= GRID_LINE_WRAPPED;

	gd->sx = 6;
	grid_reflow(gd.get(), 6);
	EXPECT_EQ(rows(gd.get()),
	    (std::vector<std::string>{ "abcdef+", "ghij", "k", "" }));

	gd->sx = 3;
	grid_reflow(gd.get(), 3);
	EXPECT_EQ(rows(gd.get()), (std::vector<std::string>{
	    "abc+", "def+", "ghi+", "j", "k", "" }));
	EXPECT_EQ(gd->hsize, 2u);
}

// A pane's screen rewrapped as its width changes: text, history and the
// cursor at the end of the text come through narrower and back.
TEST(OlderGridReflow, ThroughTheScreen)
{
	ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	headless_pane hp(20, 3);
	hp.feed("one\r\nabcdefghijklmnopqrstuvwxyz");
	EXPECT_EQ(hp.s.cx, 6u);
	EXPECT_EQ(hp.s.cy, 2u);

	screen_resize(&hp.s, 8, 3, true);
	EXPECT_EQ(rows(hp.s.grid), (std::vector<std::string>{
	    "one", "abcdefgh+", "ijklmnop+", "qrstuvwx+", "yz" }));
	EXPECT_EQ(hp.s.grid->hsize, 2u);
	EXPECT_EQ(hp.s.cx, 2u);
	EXPECT_EQ(hp.s.cy, 2u);

	screen_resize(&hp.s, 30, 3, true);
	EXPECT_EQ(hp.row(0), "one");
	EXPECT_EQ(hp.row(1), "abcdefghijklmnopqrstuvwxyz");
	EXPECT_EQ(hp.s.cx, 26u);
	EXPECT_EQ(hp.s.cy, 1u);
	hp.feed("!");
	EXPECT_EQ(hp.row(1), "abcdefghijklmnopqrstuvwxyz!");
}

} // namespace
