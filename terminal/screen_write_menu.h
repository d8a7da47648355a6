// Drawing menus and the short formatted texts of choosers into a screen.
//
// Texts may hold "#[...]" style directives: a directive changes the style
// of what follows ("default" goes back to the base cell) and "align=left",
// "align=centre" and "align=right" put what follows at the left, the
// middle or the right of the space given; "##" is a "#". Everything draws
// from the context's cursor and puts the cursor back.
#pragma once

#include "terminal/screen_write.h"

#include <string_view>

struct menu;

// Display width of a text, directives not counted.
u_int screen_write_format_width(std::string_view text);
// Draws text into limit cells from the cursor, starting from base's style.
void screen_write_format_draw(screen_write_ctx *ctx, const grid_cell *base,
    u_int limit, std::string_view text);

// Draws a menu in its frame (width + 4 by count + 2) with the cursor at the
// top-left corner; choice -1 marks no item.
void screen_write_menu(screen_write_ctx *ctx, menu *m, int choice);
