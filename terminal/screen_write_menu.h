// Drawing a menu into a screen: its frame, title and items, whose texts
// are drawn with format drawing (terminal/format_draw.h). Draws from the
// context's cursor and puts the cursor back.
#pragma once

#include "terminal/screen_write.h"

#include <string_view>

struct menu;

// Draws a menu in its frame (width + 4 by count + 2) with the cursor at the
// top-left corner; choice -1 marks no item.
void screen_write_menu(screen_write_ctx *ctx, menu *m, int choice);
