// Preset layouts: lookup and cycling, the geometry of each, and whole trees
// for every preset at many sizes, pane counts and border status lines.
#include "layout_world.h"

class LayoutPreset : public LayoutWorld {
protected:
	// A window of sx by sy with n panes; only the first has a cell until
	// a preset gives them all one.
	window *
	layout_window(u_int sx, u_int sy, u_int n = 1)
	{
		window *w = LayoutWorld::layout_window(sx, sy);
		for (u_int i = 1; i < n; i++)
			window_add_pane(w, nullptr, 0, 0);
		return w;
	}
};

TEST_F(LayoutPreset, Lookup)
{
	struct {
		const char *name;
		int index;
	} cases[] = {
		{ "even-horizontal", 0 },
		{ "even-v", 1 },
		{ "main-h", 2 },
		{ "main-vertical", 3 },
		{ "t", 4 },
		{ "main", -1 },
		{ "even", -1 },
		{ "", -1 },
		{ "tiledx", -1 },
		{ "x", -1 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(layout_set_lookup(c.name), c.index) << c.name;
}

TEST_F(LayoutPreset, NextAndPreviousWrap)
{
	window *w = layout_window(80, 24, 3);
	EXPECT_EQ(w->lastlayout, -1);
	EXPECT_EQ(layout_set_previous(w), 4u);
	EXPECT_EQ(layout_set_next(w), 0u);
	EXPECT_EQ(layout_set_previous(w), 4u);
	EXPECT_EQ(layout_set_previous(w), 3u);

	w = layout_window(80, 24, 3);
	EXPECT_EQ(layout_set_next(w), 0u);
	EXPECT_EQ(layout_set_select(w, 9), 4u);
	EXPECT_EQ(w->lastlayout, 4);
	EXPECT_EQ(layout_set_next(w), 0u);
}

TEST_F(LayoutPreset, Geometry)
{
	struct {
		u_int layout, sx, sy, panes;
		long long main, other;
		const char *geometry;
	} cases[] = {
		{ 0, 80, 24, 3, 0, 0, "26x24@0,0 26x24@27,0 26x24@54,0" },
		{ 1, 80, 24, 3, 0, 0, "80x7@0,0 80x7@0,8 80x8@0,16" },
		{ 2, 80, 24, 3, 10, 0, "80x10@0,0 39x13@0,11 40x13@40,11" },
		{ 3, 100, 24, 2, 80, 0, "80x24@0,0 19x24@81,0" },
		{ 3, 100, 24, 2, 60, 30, "69x24@0,0 30x24@70,0" },
		{ 3, 100, 24, 3, 60, 0, "60x24@0,0 39x11@61,0 39x12@61,12" },
		// The main width does not fit: the others get one column.
		{ 3, 30, 24, 2, 80, 0, "28x24@0,0 1x24@29,0" },
		{ 4, 80, 24, 5, 0, 0, "39x7@0,0 40x7@40,0 39x7@0,8 40x7@40,8 "
		    "80x8@0,16" },
		{ 4, 80, 24, 4, 0, 0, "39x11@0,0 40x11@40,0 39x12@0,12 "
		    "40x12@40,12" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "layout " << c.layout <<
		    " " << c.sx << "x" << c.sy << " panes " << c.panes);
		window *w = layout_window(c.sx, c.sy, c.panes);
		if (c.layout == 2) {
			options_set_number(w->options, "main-pane-height",
			    c.main);
			options_set_number(w->options, "other-pane-height",
			    c.other);
		} else if (c.layout == 3) {
			options_set_number(w->options, "main-pane-width", c.main);
			options_set_number(w->options, "other-pane-width",
			    c.other);
		}
		layout_set_select(w, c.layout);
		EXPECT_EQ(layout_geometry(w), c.geometry);
		EXPECT_TRUE(layout_valid(w));
		EXPECT_EQ(w->sx, w->layout_root->sx);
		EXPECT_EQ(w->sy, w->layout_root->sy);
	}
}

TEST_F(LayoutPreset, OnePaneIsLeftAlone)
{
	window *w = layout_window(80, 24);
	std::string before = layout_dump(w->layout_root);
	for (u_int i = 0; i < 5; i++)
		layout_set_select(w, i);
	EXPECT_EQ(layout_dump(w->layout_root), before);
}

// Every preset makes a whole tree, large enough for its panes, whatever
// the window and border status lines; its string reads back the same.
TEST_F(LayoutPreset, EveryPresetIsWholeAndRoundTrips)
{
	const u_int sizes[][2] = { { 80, 24 }, { 1, 1 }, { 7, 3 }, { 200, 5 },
	    { 3, 90 }, { 33, 17 } };
	const u_int counts[] = { 2, 3, 5, 9, 16 };
	for (int status = 0; status <= 2; status++) {
	for (const auto &size : sizes) {
	for (u_int n : counts) {
	for (u_int layout = 0; layout < 5; layout++) {
		SCOPED_TRACE(testing::Message() << "status " << status << " " <<
		    size[0] << "x" << size[1] << " panes " << n << " layout " <<
		    layout);
		window *w = layout_window(size[0], size[1], n);
		set_status(w, status);
		layout_set_select(w, layout);
		ASSERT_TRUE(layout_valid(w));
		EXPECT_GE(w->sx, size[0]);
		EXPECT_GE(w->sy, size[1]);

		std::string text = layout_dump(w->layout_root);
		ASSERT_EQ(layout_parse(w, text.c_str()), 0);
		EXPECT_EQ(layout_dump(w->layout_root), text);
	}
	}
	}
	}
}
