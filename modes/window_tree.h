// Tree mode: every session with its windows and their panes in a three-level
// mode tree. The preview shows a session's windows or a window's panes side
// by side (scrolled with "<" and ">", clicked to choose); Enter runs the
// command template for the chosen item, "x" and "X" kill after a one-key
// question answered "y" or "Y".
#pragma once

#include "modes/window_mode.h"

struct client;

#include <sys/types.h>

#include <string>
#include <string_view>

extern const window_mode window_tree_mode;

// Which of total preview boxes show when the current one is at position
// current, scrolled by offset in a box sx columns wide.
struct window_tree_layout {
	u_int visible;
	u_int start;
	u_int end;
	int left;	// the "<" and ">" markers are shown
	int right;
	u_int each;	// width of each box
	u_int rem;	// added to the last box
};
window_tree_layout window_tree_compute_layout(u_int total, u_int current,
    int offset, u_int sx);

// What a kill question's answer does: true when it is a single "y" or "Y".
bool window_tree_kill_confirmed(const char *answer);

struct args;
// find-window's filter: the format for the fields a asks for, with the
// match string escaped so it is only ever text.
std::string cmd_find_window_filter(const args *a, std::string_view match);
std::string cmd_find_window_escape(std::string_view s);
