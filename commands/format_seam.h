// What format trees need from pieces that land later: client terminals and
// key tables and the mouse event
// of a command. Each function is one narrow call that becomes the real one
// when its piece lands.
#pragma once

#include <sys/types.h>

#include <string>

struct client;
struct cmdq_item;
struct format_tree;

// The client's terminal size in cells and its cell size in pixels.
void format_seam_client_size(client *c, u_int *sx, u_int *sy, u_int *xpixel,
    u_int *ypixel);
// Whether the client's terminal takes UTF-8.
bool format_seam_client_utf8(client *c);
// The name of the client's current key table.
const char *format_seam_client_key_table(client *c);
// Whether the client's current window is larger than its terminal's view,
// with the view's offset and size.
bool format_seam_window_offset(client *c, u_int *ox, u_int *oy, u_int *sx,
    u_int *sy);

// Adds the mouse variables of the item's mouse event.
void format_seam_mouse(format_tree *ft, cmdq_item *item);
