// Pane variables whose values are defined by the grid and the alternate
// screen: the bytes of history, counted with the grid's packed records, and
// the cursor saved with the alternate screen.
#include "object_world.h"

#include "commands/format.h"
#include "terminal/colour.h"
#include "terminal/grid.h"
#include "terminal/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatPaneValues : ObjectWorld {
	std::string
	expand(const char *fmt, window_pane *wp)
	{
		return format_single(nullptr, fmt, nullptr, nullptr, nullptr,
		    wp);
	}
};

// A history line costs its packed line record (two counts, a pointer, a
// count, a pointer and the flags: 32 bytes), its five-byte cell entries and
// its forty-byte full cells.
TEST_F(FormatPaneValues, HistoryBytesCountThePackedRecords)
{
	session *s = new_session("main");
	window_pane *wp = new_window(s)->window->active;
	grid *gd = wp->base.grid;
	EXPECT_EQ(expand("#{history_bytes}", wp), "0");

	grid_cell gc = grid_default_cell;
	for (u_int x = 0; x < 3; x++) {
		utf8_set(&gc.data, 'a' + x);
		grid_view_set_cell(gd, x, 0, &gc);
	}
	grid_scroll_history(gd, 8);
	gc.fg = 0x102030 | COLOUR_FLAG_RGB;
	grid_view_set_cell(gd, 5, 0, &gc);
	grid_scroll_history(gd, 8);
	grid_scroll_history(gd, 8);
	ASSERT_EQ(gd->hsize, 3u);

	unsigned long long bytes = 3 * 32;
	u_int extended = 0;
	for (u_int y = 0; y < gd->hsize; y++) {
		const grid_line *gl = grid_peek_line(gd, y);
		bytes += gl->cellsize() * 5ULL + gl->extdsize() * 40ULL;
		extended += gl->extdsize();
	}
	EXPECT_EQ(extended, 1u);
	EXPECT_EQ(expand("#{history_bytes}", wp), std::to_string(bytes));
}

// Nothing saved reads as the largest unsigned number, not as nothing.
TEST_F(FormatPaneValues, AlternateSavedCursor)
{
	session *s = new_session("main");
	window_pane *wp = new_window(s)->window->active;
	const char *fmt = "#{alternate_on}:#{alternate_saved_x},"
	    "#{alternate_saved_y}";
	EXPECT_EQ(expand(fmt, wp), "0:4294967295,4294967295");

	wp->base.cx = 5;
	wp->base.cy = 3;
	grid_cell gc = grid_default_cell;
	window_pane_alternate_on(wp, &gc, 1);
	EXPECT_EQ(expand(fmt, wp), "1:5,3");
	window_pane_alternate_off(wp, &gc, 1);
	EXPECT_EQ(expand("#{alternate_on}", wp), "0");
}

} // namespace
