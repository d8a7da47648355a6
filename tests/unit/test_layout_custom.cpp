// Layout strings: the checksum, writing, reading with its repairs, and
// every refusal leaving the window as it was.
#include "layout_world.h"

#include <cstdio>
#include <functional>

using LayoutString = LayoutWorld;

constexpr auto LR = layout_type::LEFTRIGHT;
constexpr auto TB = layout_type::TOPBOTTOM;

// The cell text with its checksum in front, as a user would write it.
static std::string
with_checksum(const std::string &cells)
{
	char csum[8];
	snprintf(csum, sizeof csum, "%04hx,", layout_checksum(cells.c_str()));
	return csum + cells;
}

// The layout string with the pane ids left out, for comparing shapes.
static std::string
without_ids(window *w)
{
	std::string out;
	std::function<void(layout_cell *)> add = [&](layout_cell *lc) {
		out += std::to_string(lc->sx) + 'x' + std::to_string(lc->sy);
		if (lc->type == layout_type::WINDOWPANE)
			return;
		out += lc->type == LR ? '{' : '[';
		for (layout_cell *child : lc->cells) {
			add(child);
			out += ',';
		}
		out.back() = lc->type == LR ? '}' : ']';
	};
	add(w->layout_root);
	return out;
}

TEST_F(LayoutString, DumpAndChecksum)
{
	EXPECT_EQ(layout_checksum("80x24,0,0,1"), 0xb25e);
	EXPECT_EQ(layout_checksum(""), 0);

	window *w = layout_window(80, 24);
	u_int id = w->panes[0]->id;
	EXPECT_EQ(layout_dump(w->layout_root),
	    with_checksum("80x24,0,0," + std::to_string(id)));

	window_pane *right = split(w->panes[0], LR);
	window_pane *lower = split(right, TB);
	EXPECT_EQ(layout_dump(w->layout_root), with_checksum(
	    "80x24,0,0{40x24,0,0," + std::to_string(id) +
	    ",39x24,41,0[39x12,41,0," + std::to_string(right->id) +
	    ",39x11,41,13," + std::to_string(lower->id) + "]}"));
}

TEST_F(LayoutString, DumpRefusesTextTooLong)
{
	// Cells without panes, so the text can be made long cheaply.
	layout_cell *root = layout_create_cell(nullptr);
	layout_make_node(root, LR);
	layout_set_size(root, 9999, 9999, 0, 0);
	for (int i = 0; i < 600; i++) {
		layout_cell *lc = layout_create_cell(root);
		layout_set_size(lc, 9999, 9999, 9999, 9999);
		root->cells.push_back(lc);
	}
	EXPECT_EQ(layout_dump(root), "");
	layout_free_cell(root);
}

TEST_F(LayoutString, RoundTripsThroughParse)
{
	window *w = layout_window(120, 40);
	window_pane *b = split(w->panes[0], LR, 30);
	window_pane *c = split(b, TB, 10, SPAWN_BEFORE);
	split(w->panes[0], TB);
	split(c, LR);
	std::string text = layout_dump(w->layout_root);
	std::string shape = without_ids(w);

	ASSERT_EQ(layout_parse(w, text.c_str()), 0);
	EXPECT_TRUE(layout_valid(w));
	EXPECT_EQ(without_ids(w), shape);
	EXPECT_EQ(w->sx, 120u);
	EXPECT_EQ(w->sy, 40u);
}

TEST_F(LayoutString, PanesGoToLeavesInListOrder)
{
	window *w = layout_window(80, 24, 2, LR);
	// The ids in the string are neither these panes' nor in their order.
	ASSERT_EQ(layout_parse(w, with_checksum(
	    "80x24,0,0[80x10,0,0,77,80x13,0,11,5]").c_str()), 0);
	EXPECT_EQ(layout_geometry(w), "80x10@0,0 80x13@0,11");
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(LayoutString, FewerPanesDropTheBottomRightCell)
{
	std::string three = with_checksum(
	    "80x24,0,0{40x24,0,0,1,39x24,41,0[39x12,41,0,2,39x11,41,13,3]}");

	window *w = layout_window(80, 24, 2, TB);
	ASSERT_EQ(layout_parse(w, three.c_str()), 0);
	EXPECT_EQ(layout_geometry(w), "40x24@0,0 39x24@41,0");
	EXPECT_TRUE(layout_valid(w));

	w = layout_window(80, 24, 4, TB);
	std::string before = layout_dump(w->layout_root);
	EXPECT_EQ(layout_parse(w, three.c_str()), -1);
	EXPECT_EQ(layout_dump(w->layout_root), before);

	// A column of one cell goes with its cell.
	w = layout_window(80, 24);
	ASSERT_EQ(layout_parse(w, with_checksum(
	    "80x24,0,0{40x24,0,0,1,39x24,41,0[39x24,41,0,2]}").c_str()), 0);
	EXPECT_EQ(w->layout_root->type, layout_type::WINDOWPANE);
	EXPECT_EQ(layout_geometry(w), "80x24@0,0");
}

TEST_F(LayoutString, RootTakesItsChildrensSize)
{
	// The root says 70 wide, its children add up to 80; the window
	// follows the repaired root.
	window *w = layout_window(60, 20, 2, LR);
	ASSERT_EQ(layout_parse(w, with_checksum(
	    "70x30,0,0{40x24,0,0,1,39x24,41,0,2}").c_str()), 0);
	EXPECT_EQ(w->layout_root->sx, 80u);
	EXPECT_EQ(w->layout_root->sy, 24u);
	EXPECT_EQ(w->sx, 80u);
	EXPECT_EQ(w->sy, 24u);
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(LayoutString, RefusesBadStrings)
{
	const char *raw[] = {
		"",
		"0,",			// no cell text after a short checksum
		"b25e",
		"b25e,",
		"b25f,80x24,0,0,1",	// checksum off by one
		"b25,80x24,0,0,1",
		"xb25e,80x24,0,0,1",
		"B25E 80x24,0,0,1",
	};
	const char *cells[] = {
		"80x24,0,0,1,",
		"80x24,0,0,1x",
		"80x24,0,0 ",
		"80x24,0",
		"80x24",
		"80,24,0,0",
		"x24,0,0",
		"-80x24,0,0",
		"80x24,0,0{",
		"80x24,0,0{}",
		"80x24,0,0{40x24,0,0,39x24,41,0]",
		"80x24,0,0[40x24,0,0,39x24,41,0}",
		"80x24,0,0{40x24,0,0,39x24,41,0}}",
		// A child whose height is not its row's.
		"80x24,0,0{40x24,0,0,39x23,41,0}",
		// A nested container that does not add up.
		"80x24,0,0{40x24,0,0,39x24,41,0[39x10,41,0,39x10,41,11]}",
		// Sizes outside 1..10000, and sums past 10000.
		"0x24,0,0",
		"80x0,0,0",
		"10001x24,0,0",
		"80x99999999999999999999,0,0",
		"80x24,99999999999,0",
		"10001x24,0,0{5000x24,0,0,5000x24,5001,0}",
		"80x24,0,0{6000x24,0,0,4000x24,6001,0}",
	};

	window *w = layout_window(80, 24, 2, LR);
	std::string before = layout_dump(w->layout_root);
	auto refused = [&](const std::string &text) {
		SCOPED_TRACE(text);
		EXPECT_EQ(layout_parse(w, text.c_str()), -1);
		EXPECT_EQ(layout_dump(w->layout_root), before);
		EXPECT_EQ(w->sx, 80u);
	};
	for (const char *text : raw)
		refused(text);
	for (const char *text : cells)
		refused(with_checksum(text));

	// Nesting deeper than any window holds.
	std::string deep = "2x2,0,0";
	for (int i = 0; i < 2000; i++)
		deep += "{2x2,0,0";
	deep += std::string(2000, '}');
	refused(with_checksum(deep));
}

TEST_F(LayoutString, AcceptsWhatTheWriterLeavesOut)
{
	window *w = layout_window(80, 24, 2, LR);
	const char *cells[] = {
		// Leaves without pane ids.
		"80x24,0,0{40x24,0,0,39x24,41,0}",
		// Offsets are worked out again.
		"80x24,7,7{40x24,9,9,1,39x24,0,0,2}",
		// The largest window.
		"10000x10000,0,0{5000x10000,0,0,4999x10000,5001,0}",
	};
	for (const char *text : cells) {
		SCOPED_TRACE(text);
		ASSERT_EQ(layout_parse(w, with_checksum(text).c_str()), 0);
		EXPECT_TRUE(layout_valid(w));
	}
	EXPECT_EQ(w->sx, 10000u);

	std::string upper = with_checksum("80x24,0,0{40x24,0,0,39x24,41,0}");
	for (char &ch : upper)
		ch = (char)toupper((u_char)ch);
	EXPECT_EQ(layout_parse(w, upper.c_str()), -1);	// "X" is not "x"
	upper = with_checksum("80x24,0,0{40x24,0,0,39x24,41,0}");
	for (size_t i = 0; i < 4; i++)
		upper[i] = (char)toupper((u_char)upper[i]);
	EXPECT_EQ(layout_parse(w, upper.c_str()), 0);
}
