// What the "=" modifier needs from format drawing until it lands: trimming a
// text that may hold "#[...]" style directives to a number of display
// columns. Directives have no width and are kept; a complete UTF-8
// character has its display width, printable ASCII width 1, and any other
// byte no width (it is skipped on its own). When format drawing lands, its
// format_trim_left and format_trim_right replace these two.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// The first limit columns; characters past the cut are dropped, directives
// after it are kept; an unterminated "#[" ends the copy.
std::string format_draw_seam_trim_left(std::string_view s, u_int limit);
// The last limit columns.
std::string format_draw_seam_trim_right(std::string_view s, u_int limit);
