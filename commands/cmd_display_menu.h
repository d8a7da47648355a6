// Where display-menu puts a menu on a client's terminal.
#pragma once

#include <sys/types.h>

#include <string>

// What the position rules read, gathered from the client: every column
// and row is a terminal's, and may lie left of or above it.
struct cmd_display_menu_place {
	long tw = 0;		// the terminal
	long th = 0;
	long w = 0;		// the menu's box: width + 4, count + 2
	long h = 0;

	bool mouse = false;	// a valid mouse event at mx, my
	long mx = 0;
	long my = 0;

	long pane_left = 0;	// the target pane's first column in the view
	long pane_below = 0;	// the row below its last in the view

	int status_at = -1;	// first status row, -1 with the status line off
	long status_lines = 0;
	long window_at = -1;	// start of the target window's status range
};

// The box's top-left corner for -x xp and -y yp (either may be null): 0, or
// -1 with cause set when a position is not a number.
int cmd_display_menu_position(const char *xp, const char *yp,
    const cmd_display_menu_place &place, u_int *px, u_int *py,
    std::string *cause);
