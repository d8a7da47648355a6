// Runs of one-byte text going into the grid: the quick paths (a short run
// stored inline, records written a run at a time, a run's style kept while
// it stays the same, the covered-cells check) leave exactly what storing the
// cells one by one does.
#include "terminal/grid.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct grid_deleter {
	void operator()(grid *gd) const { grid_destroy(gd); }
};
using grid_ptr = std::unique_ptr<grid, grid_deleter>;

class GridText : public ::testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

grid_cell
style_cell(int fg, int bg, int us = 0, uint16_t attr = 0)
{
	grid_cell gc = grid_default_cell;
	gc.fg = fg;
	gc.bg = bg;
	gc.us = us;
	gc.attr = attr;
	return gc;
}

// Everything a line stores: its fields, every entry written byte for byte
// and every record field by field. (The entries past those written are
// cleared cells, however far the line grew.)
std::string
line_state(const grid_line &gl)
{
	std::string out = "flags " + std::to_string(gl.flags) + " used " +
	    std::to_string(gl.cellused) + " dead " +
	    std::to_string(gl.extddead) + " entries";
	const u_char *p = (const u_char *)gl.celldata.data();
	for (size_t i = 0; i < gl.cellused * sizeof(grid_cell_entry); i++)
		out += " " + std::to_string(p[i]);
	out += " records";
	for (const grid_cell &gc : gl.extddata) {
		out += " [" + std::string((const char *)gc.data.data,
		    gc.data.size) + " " + std::to_string(gc.data.width) + " " +
		    std::to_string(gc.attr) + " " + std::to_string(gc.flags) +
		    " " + std::to_string(gc.fg) + " " + std::to_string(gc.bg) +
		    " " + std::to_string(gc.us) + "]";
	}
	return out;
}

// A run stored at once leaves the line as its cells stored one by one do:
// on lines without records, with records and padding in the way, and with
// every cell a record (cleared on an RGB background), in styles that pack
// and styles that take records.
TEST_F(GridText, RunsLeaveWhatTheirCellsOneByOneDo)
{
	const std::string text = "Pack my box with five dozen liquor jugs, "
	    "said the quick brown fox.";
	const grid_cell styles[] = {
		style_cell(8, 8),
		style_cell(3 | COLOUR_FLAG_256, 200 | COLOUR_FLAG_256, 0,
		    GRID_ATTR_BRIGHT),
		style_cell(colour_join_rgb(4, 5, 6), 8),
		style_cell(8, 8, colour_join_rgb(7, 8, 9)),
		style_cell(8, 8, 0, 0x100),
	};
	const grid_cell rgb = style_cell(colour_join_rgb(1, 2, 3), 8);
	grid_cell wide = style_cell(8, 8);
	utf8_open(&wide.data, 0xe6);
	utf8_append(&wide.data, 0x97);
	utf8_append(&wide.data, 0xa5);

	// 0: fresh; 1: records every five cells; 2: wide characters (padding
	// entries); 3: every cell a record.
	auto prepare = [&](grid *gd, int line) {
		grid_line *gl = &gd->linedata[0];
		if (line == 1) {
			for (u_int x = 0; x < 60; x += 5)
				grid_set_cell(gd, x, 0, &rgb);
		} else if (line == 2) {
			for (u_int x = 1; x < 60; x += 6)
				grid_set_line_char(gd, gl, x, &wide);
		} else if (line == 3)
			grid_clear(gd, 0, 0, 60, 1, colour_join_rgb(9, 9, 9));
	};
	for (const grid_cell &style : styles) {
		grid_text_style ts;
		grid_text_style_set(&ts, &style);
		for (u_int n : { 1u, 2u, 5u, 15u, 16u, 17u, 40u }) {
			for (u_int px : { 0u, 3u, 16u }) {
				for (int line = 0; line < 4; line++) {
					grid_ptr a(grid_create(60, 1, 0));
					grid_ptr b(grid_create(60, 1, 0));
					prepare(a.get(), line);
					prepare(b.get(), line);
					grid_set_line_text(a.get(), &a->linedata[0], px,
					    &ts, text.data(), n);
					for (u_int i = 0; i < n; i++) {
						grid_cell gc = style;
						utf8_set(&gc.data, text[i]);
						grid_set_cell(b.get(), px + i, 0, &gc);
					}
					EXPECT_EQ(line_state(a->linedata[0]),
					    line_state(b->linedata[0]))
					    << n << " at " << px << " on line " << line
					    << " fg " << style.fg << " us " << style.us
					    << " attr " << style.attr;
				}
			}
		}
	}
}

// Text right after text in another style takes the new style, however
// little the two differ: each field of the style counts.
TEST_F(GridText, EachChangeOfStyleBetweenRunsIsSeen)
{
	const struct {
		const char *first, *second;
	} changes[] = {
		{ "\033[38;5;1m", "\033[31m" },			// the 256 flag
		{ "\033[48;5;4m", "\033[44m" },
		{ "\033[38;2;1;2;3m", "\033[38;2;1;2;4m" },	// RGB, packs or not
		{ "\033[38;2;1;2;3m", "\033[39m" },
		{ "\033[4:3m", "\033[4:3;58;2;5;6;7m" },	// underline colour
		{ "\033[4:3;58;5;9m", "\033[4:3;58;5;10m" },
		{ "\033[4:3;58;5;9m", "\033[59m" },
		{ "\033[1m", "\033[1;2m" },			// attributes
		{ "\033[9m", "\033[9;53m" },			// one past a byte
		{ "\033[53m", "\033[m" },
	};
	for (const auto &c : changes) {
		// One pane at a time: each watches the terminal commands.
		grid_cell cells[2][2];
		uint8_t flags[2][2];
		for (int second = 0; second < 2; second++) {
			headless_pane hp(20, 2);
			if (second) {
				// The second style alone, nothing written in
				// the first.
				hp.feed(std::string(c.first) + c.second +
				    "\033[1;3Hcd");
			} else {
				hp.feed(std::string(c.first) + "ab" + c.second +
				    "cd");
			}
			const grid_line *gl = grid_peek_line(hp.s.grid, 0);
			for (u_int x = 2; x < 4; x++) {
				cells[second][x - 2] = hp.cell(x, 0);
				flags[second][x - 2] = gl->celldata[x].flags;
			}
			EXPECT_EQ(hp.terminal_differs(), "") << c.second;
		}
		for (int i = 0; i < 2; i++) {
			EXPECT_TRUE(grid_cells_equal(&cells[0][i], &cells[1][i]) &&
			    cells[0][i].us == cells[1][i].us) << c.second << " " << i;
			EXPECT_EQ(flags[0][i], flags[1][i]) << c.second << " " << i;
		}
	}
}

// Text that cuts into a wide character takes all of it away, whichever end
// of the text cuts it; text that covers one whole or stops short of one
// leaves it or nothing of it.
TEST_F(GridText, TextCuttingIntoAWideCharacterClearsItWhole)
{
	const struct {
		const char *bytes, *row;
	} cases[] = {
		{ "\xe6\x97\xa5\xe6\x9c\xac\ra", "a \xe6\x9c\xac" },	// its first column
		{ "\xe6\x97\xa5\033[1;2Hx", " x" },			// its padding
		{ "a\xe6\x97\xa5\rab", "ab" },				// ends on it
		{ "a\xe6\x97\xa5" "b\rxyz", "xyzb" },			// covers it
		{ "\xe6\x97\xa5\xe6\x9c\xac\033[1;2Hxy", " xy" },	// both ends
		{ "ab\xe6\x97\xa5\rab", "ab\xe6\x97\xa5" },		// stops short
		{ "\033[38;2;1;2;3m\xe6\x97\xa5\033[m\ra", "a" },	// a record
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 2);
		hp.feed(c.bytes);
		EXPECT_EQ(hp.row(0), c.row) << c.bytes;
		for (u_int x = 0; x < 10; x++) {
			const grid_line *gl = grid_peek_line(hp.s.grid, 0);
			// No padding without its wide character before it.
			if (grid_line_is_padding(gl, x)) {
				EXPECT_TRUE(x > 0 &&
				    grid_line_width(gl, x - 1) == 2)
				    << c.bytes << " at " << x;
			}
		}
		EXPECT_EQ(hp.terminal_differs(), "") << c.bytes;
	}
}

} // namespace
