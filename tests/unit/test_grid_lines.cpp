// Whole-line work on the grid: lines scrolled into history and reused,
// cells cleared with coloured backgrounds a run at a time, records
// compacted.
#include "terminal/grid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>

// Counts what is allocated through operator new, for paths that must
// allocate nothing. (This replaces the test program's operator new and
// delete, those that work in pairs with them included; all go straight to
// malloc and free.)
static std::atomic<long> grid_lines_allocations{ 0 };

// The compiler sees free() meet a pointer from operator new once both are
// inlined; here that pairing is the point, as the replacements are.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *
operator new(size_t n, const std::nothrow_t &) noexcept
{
	grid_lines_allocations++;
	return malloc(n != 0 ? n : 1);
}

void *
operator new(size_t n)
{
	if (void *p = operator new(n, std::nothrow))
		return p;
	throw std::bad_alloc();
}

void
operator delete(void *p) noexcept
{
	free(p);
}

void
operator delete(void *p, size_t) noexcept
{
	free(p);
}

void
operator delete(void *p, const std::nothrow_t &) noexcept
{
	free(p);
}

namespace {

struct grid_deleter {
	void operator()(grid *gd) const { grid_destroy(gd); }
};
using grid_ptr = std::unique_ptr<grid, grid_deleter>;

grid_cell
letter(char c, int fg = 8)
{
	grid_cell gc = grid_default_cell;
	utf8_set(&gc.data, c);
	gc.fg = fg;
	return gc;
}

// Every record is used by exactly one entry or counted dead.
void
check_records(const grid_line &gl, const std::string &where)
{
	std::set<u_int> used;
	for (const grid_cell_entry &gce : gl.celldata) {
		if (~gce.flags & GRID_FLAG_EXTENDED)
			continue;
		ASSERT_LT(gce.offset, gl.extdsize()) << where;
		ASSERT_TRUE(used.insert(gce.offset).second) << where;
	}
	ASSERT_EQ(used.size() + gl.extddead, gl.extdsize()) << where;
}

void
expect_cleared(const grid *gd, u_int px, u_int py, u_int nx, int bg,
    const std::string &where)
{
	for (u_int x = px; x < px + nx; x++) {
		grid_cell gc;
		grid_get_cell(gd, x, py, &gc);
		ASSERT_EQ(gc.bg, bg) << where << " at " << x;
		ASSERT_TRUE(gc.flags & GRID_FLAG_CLEARED) << where << " at " << x;
		ASSERT_EQ(gc.data.data[0], ' ') << where << " at " << x;
	}
}

class GridLinesTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

// A line scrolled in with a background other than the default is that
// background all along: in the entries for a plain or 256 colour, in a
// record for each cell for an RGB one.
TEST_F(GridLinesTest, ScrolledLinesTakeTheBackground)
{
	const int rgb = colour_join_rgb(1, 2, 3);
	struct {
		int bg;
		u_int cells, records;
	} cases[] = {
		{ 8, 0, 0 },
		{ 9, 0, 0 },
		{ 4, 200, 0 },
		{ 100 | COLOUR_FLAG_256, 200, 0 },
		{ rgb, 200, 200 },
	};
	for (const auto &c : cases) {
		grid_ptr gd(grid_create(200, 3, 10));
		grid_view_scroll_region_up(gd.get(), 0, 2, c.bg);
		const grid_line *gl = grid_view_line(gd.get(), 2);
		EXPECT_EQ(gl->cellsize(), c.cells) << c.bg;
		EXPECT_EQ(gl->extdsize(), c.records) << c.bg;
		expect_cleared(gd.get(), 0, gd->hsize + 2, c.cells, c.bg,
		    std::to_string(c.bg));
	}
}

// Clearing, inserting and deleting with RGB backgrounds over a wide line
// again and again: the records pass the point where the line is compacted
// in the middle of a run, and every count stays right.
TEST_F(GridLinesTest, ColouredRunsKeepTheirCountsThroughCompaction)
{
	grid_ptr gd(grid_create(200, 1, 0));
	const grid_cell text = letter('t', colour_join_rgb(5, 6, 7));
	for (u_int pass = 0; pass < 60; pass++) {
		int bg = colour_join_rgb(pass, 1, 2);
		u_int px = (pass * 37) % 150;
		grid_set_line_cells(gd.get(), grid_view_line(gd.get(), 0), 0,
		    &text, std::string(200, 't').c_str(), 200);
		std::string where = "pass " + std::to_string(pass);
		switch (pass % 3) {
		case 0:
			grid_view_clear(gd.get(), px, 0, 200 - px, 1, bg);
			expect_cleared(gd.get(), px, 0, 200 - px, bg, where);
			break;
		case 1:
			grid_view_insert_cells(gd.get(), px, 0, 45, bg);
			expect_cleared(gd.get(), px, 0, 45, bg, where);
			break;
		default:
			grid_view_delete_cells(gd.get(), px, 0, 45, bg);
			expect_cleared(gd.get(), 155, 0, 45, bg, where);
			break;
		}
		grid_cell gc;
		if (px != 0) {
			grid_get_cell(gd.get(), px - 1, 0, &gc);
			EXPECT_TRUE(grid_cells_equal(&gc, &text)) << where;
		}
		check_records(gd->linedata[0], where);
		if (HasFatalFailure())
			return;
	}
	// Compaction keeps the records near what the cells need.
	EXPECT_LE(gd->linedata[0].extdsize(), 2 * 200u + 200u);
}

// Clearing a run stores what clearing its cells one by one does, down to
// the records kept: a line is compacted at the same points.
TEST_F(GridLinesTest, ClearingARunStoresWhatItsCellsOneByOneWould)
{
	const int bgs[] = { 8, 9, 4, 100 | COLOUR_FLAG_256,
	    colour_join_rgb(3, 4, 5) };
	const grid_cell text = letter('t', colour_join_rgb(5, 6, 7));
	const std::string ts(100, 't');
	grid_ptr run(grid_create(100, 1, 0)), one(grid_create(100, 1, 0));
	for (u_int pass = 0; pass < 80; pass++) {
		int bg = bgs[pass % 5];
		u_int px = (pass * 13) % 90, nx = 1 + (pass * 29) % (100 - px);
		u_int tx = (pass * 7) % 60, tn = 40;
		for (grid *gd : { run.get(), one.get() }) {
			grid_set_line_cells(gd, grid_view_line(gd, 0), tx, &text,
			    ts.c_str(), tn);
		}
		grid_view_clear(run.get(), px, 0, nx, 1, bg);
		for (u_int x = px; x < px + nx; x++)
			grid_view_clear(one.get(), x, 0, 1, 1, bg);

		std::string where = "pass " + std::to_string(pass);
		const grid_line &a = run->linedata[0], &b = one->linedata[0];
		ASSERT_EQ(a.cellsize(), b.cellsize()) << where;
		ASSERT_EQ(a.extdsize(), b.extdsize()) << where;
		ASSERT_EQ(a.extddead, b.extddead) << where;
		for (u_int x = 0; x < a.cellsize(); x++) {
			grid_cell ga, gb;
			grid_get_cell1(&a, x, &ga);
			grid_get_cell1(&b, x, &gb);
			ASSERT_TRUE(grid_cells_equal(&ga, &gb)) << where << " " << x;
		}
	}
}

// A line going into history keeps only the records in use, in column
// order, whatever order they were written in.
TEST_F(GridLinesTest, CompactionPutsRecordsInColumnOrder)
{
	grid_ptr gd(grid_create(40, 2, 10));
	for (u_int x = 31; x-- > 0;) {
		grid_cell gc = letter('a' + x % 26, colour_join_rgb(x, 0, 0));
		grid_view_set_cell(gd.get(), x, 0, &gc);
	}
	grid_view_clear(gd.get(), 10, 0, 5, 1, 8);
	grid_cell plain = letter('p', 2);
	grid_view_set_cell(gd.get(), 20, 0, &plain);	// keeps its record
	ASSERT_NE(gd->linedata[0].extddead, 0u);

	std::vector<grid_cell> before(31);
	for (u_int x = 0; x < 31; x++)
		grid_view_get_cell(gd.get(), x, 0, &before[x]);
	grid_view_scroll_region_up(gd.get(), 0, 1, 8);
	ASSERT_EQ(gd->hsize, 1u);

	const grid_line &gl = gd->linedata[0];
	u_int next = 0;
	for (u_int x = 0; x < 31; x++) {
		const grid_cell_entry &gce = gl.celldata[x];
		if (gce.flags & GRID_FLAG_EXTENDED) {
			EXPECT_EQ(gce.offset, next) << x;
			next++;
		}
		grid_cell gc;
		grid_get_cell(gd.get(), x, 0, &gc);
		EXPECT_TRUE(grid_cells_equal(&gc, &before[x])) << x;
	}
	EXPECT_EQ(next, 26u);
	EXPECT_EQ(gl.extdsize(), 26u);
	EXPECT_EQ(gl.extddead, 0u);
}

// Once the history is full, lines scrolling through it take over the
// arrays of the lines trimmed from it: scrolling allocates nothing, with
// or without records, backgrounds and records left dead. (Lines with an RGB
// background under RGB text need more than a record a cell and may
// allocate a line at a time: their arrays are not passed on.)
TEST_F(GridLinesTest, ScrollingThroughAFullHistoryAllocatesNothing)
{
	grid_ptr gd(grid_create(60, 4, 20));
	const grid_cell rgb = letter('r', colour_join_rgb(9, 8, 7));
	const grid_cell plain = letter('p', 3);
	const std::string xs(60, 'x');
	auto line = [&](u_int i) {
		grid *g = gd.get();
		grid_line *gl = grid_view_line(g, 3);
		u_int n = 10 + (i * 7) % 50;
		grid_set_line_cells(g, gl, 0, i % 3 == 0 ? &plain : &rgb,
		    xs.c_str(), n);
		if (i % 4 == 1)
			grid_view_clear(g, n / 2, 3, 5, 1, 8);
		int bg = i % 5 == 1 ? 4 : 8;
		grid_view_scroll_region_up(g, 0, 3, bg);
	};
	u_int i = 0;
	for (; i < 1200; i++)
		line(i);
	long before = grid_lines_allocations;
	for (; i < 1600; i++)
		line(i);
	EXPECT_EQ(grid_lines_allocations - before, 0);
	for (u_int y = 0; y < gd->hsize + gd->sy; y++)
		check_records(gd->linedata[y], "line " + std::to_string(y));
}

} // namespace
