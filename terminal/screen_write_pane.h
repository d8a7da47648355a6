// What the write context needs from the pane it writes for: its shown
// screen, its place for the log, and the window's cursor-follow timer
// (terminal/screen_write_pane.cpp, over the object model's panes). A context
// without a pane never calls them.
#pragma once

#include <sys/types.h>

struct screen;
struct window_pane;

// The screen the pane shows: its base screen, or its top mode's.
screen *screen_write_pane_screen(window_pane *wp);

// Whether some client shows the pane (window_pane_shown).
bool screen_write_pane_shown(window_pane *wp);

// The pane's id and its offset in the window, for the log.
void screen_write_pane_describe(window_pane *wp, u_int *id, u_int *xoff,
    u_int *yoff);

// The cursor moved: arm the window's 10 millisecond offset timer unless it
// is pending, so that clients showing part of the window follow the cursor.
void screen_write_pane_cursor_moved(window_pane *wp);
