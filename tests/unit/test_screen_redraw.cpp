// Border kinds of window positions over small layouts, and which border
// cells belong to the active pane.
#include "layout_world.h"

#include "terminal/screen_redraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ScreenRedraw : public LayoutWorld {
protected:
	// The kinds of every position of w and two columns and a row past
	// it, one letter each ('.' inside).
	static std::vector<std::string>
	picture(window *w, int pane_status = PANE_STATUS_OFF)
	{
		screen_redraw_borders b;
		screen_redraw_borders_make(&b, w, pane_status);
		std::vector<std::string> rows;
		for (u_int y = 0; y <= w->sy + 1; y++) {
			std::string row;
			for (u_int x = 0; x <= w->sx + 1; x++) {
				window_pane *wp;
				screen_redraw_cell kind = screen_redraw_check_cell(b,
				    x, y, &wp);
				row += kind == screen_redraw_cell::inside ? '.' :
				    screen_redraw_cell_letter(kind);
			}
			rows.push_back(row);
		}
		return rows;
	}

	// Active ('A') or not ('-') for each border cell of the picture.
	static std::vector<std::string>
	active(window *w)
	{
		screen_redraw_borders b;
		screen_redraw_borders_make(&b, w, PANE_STATUS_OFF);
		std::vector<std::string> rows;
		for (u_int y = 0; y < w->sy; y++) {
			std::string row;
			for (u_int x = 0; x < w->sx; x++) {
				window_pane *wp;
				screen_redraw_cell kind = screen_redraw_check_cell(b,
				    x, y, &wp);
				if (kind == screen_redraw_cell::inside)
					row += '.';
				else
					row += screen_redraw_check_is(x, y, kind,
					    PANE_STATUS_OFF, w, w->active, wp) ?
					    'A' : '-';
			}
			rows.push_back(row);
		}
		return rows;
	}
};

TEST_F(ScreenRedraw, BorderKindsOfSmallLayouts)
{
	// One pane: only the edge past the window is drawn, '~' beyond it.
	window *one = layout_window(4, 2);
	EXPECT_EQ(picture(one), (std::vector<std::string>{
	    "....x~",
	    "....x~",
	    "qqqqj~",
	    "~~~~~~",
	}));

	// Two side by side: a vertical line, a bottom tee under it.
	window *two = layout_window(9, 3, 2, layout_type::LEFTRIGHT);
	EXPECT_EQ(picture(two), (std::vector<std::string>{
	    "....x....x~",
	    "....x....x~",
	    "....x....x~",
	    "qqqqvqqqqj~",
	    "~~~~~~~~~~~",
	}));

	// The right one split again: tees where the lines meet.
	window *three = layout_window(9, 5, 2, layout_type::LEFTRIGHT);
	ASSERT_NE(split(three->panes.back(), layout_type::TOPBOTTOM), nullptr);
	EXPECT_EQ(picture(three), (std::vector<std::string>{
	    "....x....x~",
	    "....x....x~",
	    "....tqqqqu~",
	    "....x....x~",
	    "....x....x~",
	    "qqqqvqqqqj~",
	    "~~~~~~~~~~~",
	}));

	// Four in a grid: a cross in the middle.
	window *four = layout_window(9, 5, 2, layout_type::LEFTRIGHT);
	ASSERT_NE(split(four->panes[0], layout_type::TOPBOTTOM), nullptr);
	ASSERT_NE(split(four->panes.back(), layout_type::TOPBOTTOM), nullptr);
	EXPECT_EQ(picture(four)[2], "qqqqnqqqqu~");
}

TEST_F(ScreenRedraw, TwoPanesShareTheirBorderInHalves)
{
	window *w = layout_window(9, 6, 2, layout_type::LEFTRIGHT);
	window_set_active_pane(w, w->panes[0], 0);
	std::vector<std::string> left = active(w);
	window_set_active_pane(w, w->panes[1], 0);
	std::vector<std::string> right = active(w);
	for (u_int y = 0; y < 6; y++) {
		// The upper half is the left pane's, the lower the right's.
		char want = y <= 3 ? 'A' : '-';
		EXPECT_EQ(left[y][4], want) << "row " << y;
		EXPECT_EQ(right[y][4], want == 'A' ? '-' : 'A') << "row " << y;
	}
}

TEST_F(ScreenRedraw, ThreePanesDrawTheWholeActiveBorder)
{
	window *w = layout_window(9, 5, 2, layout_type::LEFTRIGHT);
	window_pane *below = split(w->panes.back(), layout_type::TOPBOTTOM);
	ASSERT_NE(below, nullptr);
	window_set_active_pane(w, w->panes[1], 0);
	EXPECT_EQ(active(w), (std::vector<std::string>{
	    "....A....",
	    "....A....",
	    "....AAAAA",
	    "....-....",
	    "....-....",
	}));
}

TEST_F(ScreenRedraw, PaneStatusLinesAreNotBorders)
{
	window *w = layout_window(12, 4);
	set_status(w, PANE_STATUS_TOP);
	layout_fix_panes(w);
	window_pane *wp = w->panes[0];
	ASSERT_EQ(wp->yoff, 1u);
	wp->status_size = 3;
	// Columns 2 to 4 of the status row hold the text.
	std::string row = picture(w, PANE_STATUS_TOP)[0];
	EXPECT_EQ(row.substr(2, 3), "...");
	EXPECT_EQ(row[1], 'q');
}

}
