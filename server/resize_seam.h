// What window sizing needs from client terminals and the status line until
// those pieces land: each function stands in for one call and is replaced
// by it (the terminal's size fields, which tty_resize fills, and
// status_line_size).
#pragma once

#include <sys/types.h>

struct client;

// The client's terminal size in cells and the size of one cell in pixels
// (0 when the terminal does not say). Until client terminals keep their
// size it is read from the client's terminal each time; 80 x 24 with no
// pixel size stands in when there is none, it cannot be read, or a
// dimension is 0.
void resize_seam_tty_size(client *c, u_int *sx, u_int *sy, u_int *xpixel,
    u_int *ypixel);
// Records what resize_seam_tty_size gives for c, for clients without a
// terminal (tests); forgotten again with c's size set to 0 x 0.
void resize_seam_set_tty_size(client *c, u_int sx, u_int sy, u_int xpixel,
    u_int ypixel);
// The status lines a client shows (status_line_size).
u_int resize_seam_status_line_size(client *c);
