// Automatic window names: while a window's automatic-rename option is on,
// its name follows what runs in its active pane.
//
// The server loop calls check_window_name for every window on each pass.
// A window is renamed only after something happened in its active pane (the
// pane's PANE_CHANGED flag: output, becoming active, a mode change, some
// commands) and at most once every NAME_INTERVAL microseconds; a change that
// comes sooner arms the window's name timer, whose expiry brings another
// pass. The new name is automatic-rename-format expanded for the window and
// its active pane.
#pragma once

#include <string>
#include <string_view>

struct window;

constexpr long NAME_INTERVAL = 500000;

void check_window_name(window *w);
// The name for a new window: from its active pane's command, or its shell.
std::string default_window_name(window *w);
// A short name from a command line: no "exec ", no leading blanks or "-",
// the first word, no trailing junk, the last path component.
std::string parse_window_name(std::string_view in);
