// Format drawing: writing an expanded format, which may still hold "#[...]"
// style directives, into one line of a screen.
//
// The text is laid out in seven parts (left, centre and right text, the
// window list with its two cut markers, and what follows the list), each
// written once into a scratch screen and then copied into place, so that
// shrinking and centring only move columns. A window list wider than its
// room scrolls to keep its focused entry in view, with the markers shown at
// the ends where it is cut. Clickable ranges ("range=...") are reported in
// the target's columns.
//
// The width functions know the same directives: a directive has no width, a
// complete UTF-8 character its display width, printable ASCII width 1 and
// any other byte none. An unterminated "#[" draws nothing at all and makes
// the width 0.
#pragma once

#include "terminal/style.h"

#include <sys/types.h>

#include <string>
#include <string_view>

struct grid_cell;
struct screen_write_ctx;

// Draws text at ctx's cursor over available columns (no more than fit on
// the line from the cursor), base being the default cell. Clickable ranges
// are appended to ranges unless it is null. The cursor is left where it
// was.
void format_draw(screen_write_ctx *ctx, const grid_cell *base,
    u_int available, std::string_view text, style_ranges *ranges);

u_int format_width(std::string_view text);
// The first limit columns; characters past the cut are dropped, directives
// after it are kept; an unterminated "#[" ends the copy.
std::string format_trim_left(std::string_view text, u_int limit);
// The last limit columns.
std::string format_trim_right(std::string_view text, u_int limit);
