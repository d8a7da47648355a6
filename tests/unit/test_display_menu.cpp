// Where display-menu places a menu: the -x and -y rules on one table.
#include "commands/cmd_display_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct place_case {
	const char *what;
	const char *x;
	const char *y;
	u_int px;
	u_int py;
};

// An 80 by 24 terminal, a box of 14 by 5, the status line on the last row,
// a pane at column 40 ending on row 12, the target window's status range at
// column 25 and the mouse at 30, 10.
cmd_display_menu_place
base_place()
{
	cmd_display_menu_place p;
	p.tw = 80;
	p.th = 24;
	p.w = 14;
	p.h = 5;
	p.mouse = true;
	p.mx = 30;
	p.my = 10;
	p.pane_left = 40;
	p.pane_below = 12;
	p.status_at = 23;
	p.status_lines = 1;
	p.window_at = 25;
	return p;
}

TEST(DisplayMenuPosition, Table)
{
	const place_case cases[] = {
		{ "none", nullptr, nullptr, 0, 0 },
		{ "right edge, above the status line", "R", "S", 66, 18 },
		{ "the pane", "P", "P", 40, 7 },
		{ "the mouse", "M", "M", 23, 10 },
		{ "the window's range", "W", nullptr, 25, 0 },
		{ "numbers", "3", "9", 3, 4 },
		{ "a row above the box's height", "3", "2", 3, 0 },
		{ "past the edges", "100", "30", 66, 19 },
	};
	for (const place_case &c : cases) {
		u_int px = 99, py = 99;
		std::string cause;
		ASSERT_EQ(cmd_display_menu_position(c.x, c.y, base_place(),
		    &px, &py, &cause), 0) << c.what;
		EXPECT_EQ(px, c.px) << c.what;
		EXPECT_EQ(py, c.py) << c.what;
	}
}

TEST(DisplayMenuPosition, WhatTheClientLacks)
{
	u_int px, py;
	std::string cause;
	cmd_display_menu_place p = base_place();

	// The mouse near the bottom left: kept inside.
	p.mx = 3;
	p.my = 22;
	ASSERT_EQ(cmd_display_menu_position("M", "M", p, &px, &py, &cause), 0);
	EXPECT_EQ(px, 0u);
	EXPECT_EQ(py, 19u);

	// No mouse event, no status line: M and W read as 0; S is the bottom.
	p.mouse = false;
	p.status_at = -1;
	p.status_lines = 0;
	ASSERT_EQ(cmd_display_menu_position("M", "M", p, &px, &py, &cause), 0);
	EXPECT_EQ(px, 0u);
	EXPECT_EQ(py, 0u);
	ASSERT_EQ(cmd_display_menu_position("W", "S", p, &px, &py, &cause), 0);
	EXPECT_EQ(px, 0u);
	EXPECT_EQ(py, 19u);

	// The status line at the top, two rows: just below it.
	p.status_at = 0;
	p.status_lines = 2;
	ASSERT_EQ(cmd_display_menu_position(nullptr, "S", p, &px, &py,
	    &cause), 0);
	EXPECT_EQ(py, 2u);

	// A pane left of and above the view.
	p.pane_left = -5;
	p.pane_below = -1;
	ASSERT_EQ(cmd_display_menu_position("P", "P", p, &px, &py, &cause), 0);
	EXPECT_EQ(px, 0u);
	EXPECT_EQ(py, 0u);
}

TEST(DisplayMenuPosition, ABoxBiggerThanTheTerminalGoesToTheCorner)
{
	cmd_display_menu_place p = base_place();
	p.tw = 10;
	p.th = 3;
	u_int px, py;
	std::string cause;
	ASSERT_EQ(cmd_display_menu_position("R", "S", p, &px, &py, &cause), 0);
	EXPECT_EQ(px, 0u);
	EXPECT_EQ(py, 0u);
}

TEST(DisplayMenuPosition, NotANumber)
{
	u_int px, py;
	std::string cause;
	EXPECT_EQ(cmd_display_menu_position("left", nullptr, base_place(), &px,
	    &py, &cause), -1);
	EXPECT_EQ(cause, "position invalid: left");
	EXPECT_EQ(cmd_display_menu_position(nullptr, "-1", base_place(), &px,
	    &py, &cause), -1);
	EXPECT_EQ(cause, "position too small: -1");
}

}
