// The layout tree: splitting, closing, resizing panes and windows,
// spreading, border search, and a long random run of all of them.
#include "layout_world.h"

#include "server/resize.h"

#include <chrono>
#include <random>

using LayoutTree = LayoutWorld;

constexpr auto LR = layout_type::LEFTRIGHT;
constexpr auto TB = layout_type::TOPBOTTOM;

TEST_F(LayoutTree, SplitSizes)
{
	struct {
		u_int sx, sy;
		layout_type type;
		int size, flags, status;
		const char *geometry;	// null: no room
	} cases[] = {
		{ 80, 24, LR, -1, 0, 0, "40x24@0,0 39x24@41,0" },
		{ 80, 24, TB, -1, 0, 0, "80x12@0,0 80x11@0,13" },
		{ 3, 24, LR, -1, 0, 0, "1x24@0,0 1x24@2,0" },
		{ 2, 24, LR, -1, 0, 0, nullptr },
		{ 80, 2, TB, -1, 0, 0, nullptr },
		// The new pane gets the size on whichever side it goes.
		{ 80, 24, LR, 10, 0, 0, "69x24@0,0 10x24@70,0" },
		{ 80, 24, LR, 10, SPAWN_BEFORE, 0, "10x24@0,0 69x24@11,0" },
		// Sizes are kept between 1 and what leaves the old pane 1.
		{ 80, 24, LR, 0, 0, 0, "78x24@0,0 1x24@79,0" },
		{ 80, 24, LR, 500, 0, 0, "1x24@0,0 78x24@2,0" },
		{ 80, 24, LR, 500, SPAWN_BEFORE, 0, "1x24@0,0 78x24@2,0" },
		// A border status line needs a row more.
		{ 80, 3, TB, -1, 0, PANE_STATUS_TOP, nullptr },
		{ 80, 4, TB, -1, 0, PANE_STATUS_TOP, "80x1@0,1 80x1@0,3" },
		{ 80, 4, TB, -1, 0, PANE_STATUS_BOTTOM, "80x2@0,0 80x1@0,3" },
		{ 80, 3, LR, -1, 0, PANE_STATUS_TOP, "40x2@0,1 39x2@41,1" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sx << "x" << c.sy << " " <<
		    (int)c.type << " size " << c.size << " flags " << c.flags);
		window *w = layout_window(c.sx, c.sy);
		set_status(w, c.status);
		layout_fix_panes(w);
		std::string before = layout_dump(w->layout_root);

		window_pane *wp = split(w->panes[0], c.type, c.size, c.flags);
		if (c.geometry == nullptr) {
			EXPECT_EQ(wp, nullptr);
			EXPECT_EQ(layout_dump(w->layout_root), before);
		} else {
			ASSERT_NE(wp, nullptr);
			EXPECT_EQ(layout_geometry(w), c.geometry);
		}
		EXPECT_TRUE(layout_valid(w));
	}
}

TEST_F(LayoutTree, SplitJoinsARowOrNestsANewOne)
{
	window *w = layout_window(80, 24, 3, LR);
	EXPECT_EQ(layout_geometry(w), "40x24@0,0 19x24@41,0 19x24@61,0");
	EXPECT_EQ(w->layout_root->cells.size(), 3u);

	// Across the row: the pane's cell becomes a column of two.
	window_pane *wp = split(w->panes[1], TB);
	ASSERT_NE(wp, nullptr);
	EXPECT_EQ(layout_geometry(w),
	    "40x24@0,0 19x12@41,0 19x11@41,13 19x24@61,0");
	EXPECT_EQ(w->layout_root->cells[1]->type, TB);
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(LayoutTree, FullSizeSplitTakesTheWholeWindow)
{
	// Across the root: a new root holds the old tree and the new pane.
	window *w = layout_window(80, 24, 2, LR);
	ASSERT_NE(split(w->panes[0], TB, 5, SPAWN_FULLSIZE), nullptr);
	EXPECT_EQ(layout_geometry(w), "40x18@0,0 39x18@41,0 80x5@0,19");
	EXPECT_TRUE(layout_valid(w));

	// Along the root: its children are squeezed and the pane added at
	// the start.
	ASSERT_NE(split(w->panes[0], TB, 4, SPAWN_FULLSIZE | SPAWN_BEFORE),
	    nullptr);
	EXPECT_EQ(layout_geometry(w),
	    "80x4@0,0 40x14@0,5 39x14@41,5 80x4@0,20");
	EXPECT_TRUE(layout_valid(w));

	// No room when the rest cannot shrink that far.
	window *small = layout_window(10, 5, 2, TB);
	EXPECT_EQ(split(small->panes[0], TB, 3, SPAWN_FULLSIZE), nullptr);
	EXPECT_TRUE(layout_valid(small));
}

TEST_F(LayoutTree, CloseGivesTheSpaceToANeighbour)
{
	window *w = layout_window(80, 24, 3, LR);
	close(w->panes[1]);
	EXPECT_EQ(layout_geometry(w), "60x24@0,0 19x24@61,0");

	w = layout_window(80, 24, 3, LR);
	close(w->panes[0]);
	EXPECT_EQ(layout_geometry(w), "60x24@0,0 19x24@61,0");
	EXPECT_TRUE(layout_valid(w));

	// The last of two: the container goes and the leaf is the root.
	close(w->panes[0]);
	EXPECT_EQ(w->layout_root->type, layout_type::WINDOWPANE);
	EXPECT_EQ(layout_geometry(w), "80x24@0,0");
	EXPECT_TRUE(layout_valid(w));

	// A nested column left with one pane is replaced by it.
	w = layout_window(80, 24, 2, LR);
	window_pane *lower = split(w->panes[1], TB);
	close(lower);
	EXPECT_EQ(w->layout_root->cells[1]->type, layout_type::WINDOWPANE);
	EXPECT_EQ(layout_geometry(w), "40x24@0,0 39x24@41,0");
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(LayoutTree, ResizePaneMovesTheNearestBorder)
{
	window *w = layout_window(80, 24, 3, LR);
	layout_resize_pane(w->panes[0], LR, 5, 0);
	EXPECT_EQ(layout_geometry(w), "45x24@0,0 14x24@46,0 19x24@61,0");

	// Growing the last pane grows the border to its left.
	// On the last pane it moves the border to its left: the pane before
	// grows.
	layout_resize_pane(w->panes[2], LR, 4, 0);
	EXPECT_EQ(layout_geometry(w), "45x24@0,0 18x24@46,0 15x24@65,0");

	// A shrink stops where the panes cannot give more.
	layout_resize_pane(w->panes[0], LR, -100, 0);
	EXPECT_EQ(layout_geometry(w), "1x24@0,0 62x24@2,0 15x24@65,0");

	// A growth takes from later panes, then with opposite from earlier.
	layout_resize_pane(w->panes[1], LR, 100, 0);
	EXPECT_EQ(layout_geometry(w), "1x24@0,0 76x24@2,0 1x24@79,0");
	layout_resize_pane_to(w->panes[2], LR, 10);
	EXPECT_EQ(layout_geometry(w), "1x24@0,0 67x24@2,0 10x24@70,0");
	layout_resize_pane_to(w->panes[0], LR, 30);
	EXPECT_EQ(layout_geometry(w), "30x24@0,0 38x24@31,0 10x24@70,0");
	EXPECT_TRUE(layout_valid(w));

	// No ancestor of that direction: nothing.
	layout_resize_pane(w->panes[0], TB, 3, 1);
	EXPECT_EQ(layout_geometry(w), "30x24@0,0 38x24@31,0 10x24@70,0");
}

TEST_F(LayoutTree, ResizePaneInsideANestedColumn)
{
	window *w = layout_window(80, 24, 2, LR);
	window_pane *lower = split(w->panes[1], TB);
	// The column is the last cell of the row: the border left of it moves.
	layout_resize_pane(lower, LR, -10, 0);
	EXPECT_EQ(layout_geometry(w), "30x24@0,0 49x12@31,0 49x11@31,13");
	layout_resize_pane(lower, TB, 3, 0);
	EXPECT_EQ(layout_geometry(w), "30x24@0,0 49x15@31,0 49x8@31,16");
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(LayoutTree, ResizeWindowStopsAtTheSmallestTree)
{
	window *w = layout_window(80, 24, 3, LR);
	split(w->panes[0], TB);

	layout_resize(w, 100, 30);
	EXPECT_EQ(w->layout_root->sx, 100u);
	EXPECT_EQ(w->layout_root->sy, 30u);
	EXPECT_TRUE(layout_valid(w));

	// Three columns need five cells; the middle column two rows and
	// a border.
	layout_resize(w, 2, 1);
	EXPECT_EQ(w->layout_root->sx, 5u);
	EXPECT_EQ(w->layout_root->sy, 3u);
	EXPECT_TRUE(layout_valid(w));

	layout_resize(w, 40, 10);
	EXPECT_EQ(w->layout_root->sx, 40u);
	EXPECT_EQ(w->layout_root->sy, 10u);
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(LayoutTree, SpreadMakesChildrenEven)
{
	window *w = layout_window(10, 5, 3, LR);
	EXPECT_EQ(layout_geometry(w), "5x5@0,0 2x5@6,0 1x5@9,0");
	layout_spread_out(w->panes[0]);
	EXPECT_EQ(layout_geometry(w), "2x5@0,0 2x5@3,0 4x5@6,0");
	EXPECT_FALSE(layout_spread_cell(w, w->layout_root));
	EXPECT_TRUE(layout_valid(w));

	// A stack with a top status line: the first pane keeps its row.
	w = layout_window(20, 13, 3, TB);
	set_status(w, PANE_STATUS_TOP);
	layout_fix_panes(w);
	EXPECT_TRUE(layout_spread_cell(w, w->layout_root));
	layout_fix_offsets(w);
	layout_fix_panes(w);
	EXPECT_EQ(layout_geometry(w), "20x3@0,1 20x3@0,5 20x4@0,9");
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(LayoutTree, SpreadStopsAtWhatANestedRowCanTake)
{
	// The middle column ends in a row of five panes, which needs nine
	// columns; an even share of the outer row is four.
	window *w = layout_window(60, 10, 3, LR);
	window_pane *first = w->panes[0], *last = w->panes[2];
	window_pane *row = split(w->panes[1], TB);
	for (int i = 0; i < 4; i++)
		ASSERT_NE(split(row, LR, 1), nullptr);
	layout_resize_pane_to(first, LR, 1);
	layout_resize_pane_to(last, LR, 1);
	layout_resize(w, 15, 10);
	ASSERT_TRUE(layout_valid(w));
	ASSERT_EQ(w->layout_root->sx, 15u);

	EXPECT_TRUE(layout_spread_cell(w, w->layout_root));
	layout_fix_offsets(w);
	layout_fix_panes(w);
	EXPECT_TRUE(layout_valid(w));
	EXPECT_EQ(first->sx, 2u);
	EXPECT_EQ(w->layout_root->cells[1]->sx, 9u);
	EXPECT_EQ(last->sx, 2u);
}

TEST_F(LayoutTree, BorderSearchFindsTheCellLeftOrAbove)
{
	window *w = layout_window(80, 24, 2, LR);
	window_pane *lower = split(w->panes[1], TB);
	layout_cell *root = w->layout_root;

	EXPECT_EQ(layout_search_by_border(root, 40, 5),
	    w->panes[0]->layout_cell);
	EXPECT_EQ(layout_search_by_border(root, 50, 12),
	    w->panes[1]->layout_cell);
	EXPECT_EQ(layout_search_by_border(root, 10, 5), nullptr);
	EXPECT_EQ(layout_search_by_border(root, 50, 13), nullptr);
	(void)lower;
}

using LayoutTreeDeathTest = LayoutWorld;

TEST_F(LayoutTreeDeathTest, BadTypesAreFatal)
{
	window *w = layout_window(80, 24);
	notified();	// nothing queued is left behind in the dying child
	EXPECT_EXIT(layout_make_node(w->layout_root, layout_type::WINDOWPANE),
	    testing::ExitedWithCode(1), "");
	EXPECT_EXIT(layout_split_pane(w->panes[0], (layout_type)7, -1, 0),
	    testing::ExitedWithCode(1), "");
}

// Random splits, closes, pane and window resizes, spreads, zooms, status
// lines and presets, with every promise of the tree checked after each
// step. Seeds are fixed so a failure repeats.
TEST_F(LayoutTree, RandomSequenceKeepsTheTreeWhole)
{
	auto deadline = std::chrono::steady_clock::now() +
	    std::chrono::seconds(20);
	for (u_int seed = 1; seed <= 12; seed++) {
		std::mt19937 rng(seed);
		auto pick = [&](int lo, int hi) {
			return std::uniform_int_distribution<int>(lo, hi)(rng);
		};
		window *w = layout_window(pick(1, 200), pick(1, 60));

		for (int step = 0; step < 400; step++) {
			if (std::chrono::steady_clock::now() > deadline)
				return;
			window_pane *wp = w->panes[pick(0, w->panes.size() - 1)];
			layout_type type = pick(0, 1) ? LR : TB;
			int op = pick(0, 10);
			SCOPED_TRACE(testing::Message() << "seed " << seed <<
			    " step " << step << " op " << op);

			switch (op) {
			case 0:
			case 1:
			case 2: {
				static const int flags[] = { 0, SPAWN_BEFORE,
				    SPAWN_FULLSIZE, SPAWN_FULLSIZE | SPAWN_BEFORE };
				if (w->panes.size() < 40)
					split(wp, type, pick(-1, 30), flags[pick(0, 3)]);
				break;
			}
			case 3:
				if (w->panes.size() > 1)
					close(wp);
				break;
			case 4:
				layout_resize_pane(wp, type, pick(-30, 30),
				    pick(0, 1));
				break;
			case 5:
				layout_resize_pane_to(wp, type, pick(1, 60));
				break;
			case 6:
				resize_window(w, pick(1, 200), pick(1, 60), -1, -1);
				EXPECT_GE(w->sx, w->layout_root->sx);
				EXPECT_GE(w->sy, w->layout_root->sy);
				break;
			case 7:
				layout_spread_out(wp);
				break;
			case 8:
				set_status(w, pick(0, 2));
				layout_fix_panes(w);
				break;
			case 9:
				layout_set_select(w, pick(0, 4));
				break;
			case 10:
				// The real tree is resized under a zoomed pane.
				if (window_zoom(wp) == 0) {
					resize_window(w, pick(1, 200), pick(1, 60),
					    -1, -1);
					EXPECT_TRUE(w->flags & WINDOW_ZOOMED);
					window_unzoom(w);
				}
				break;
			}
			ASSERT_TRUE(layout_valid(w));
		}
	}
}
