// What the object model needs from layouts and window sizing, until they
// land. Each function stands in for one call of the layout piece and is
// replaced by it. Until then a window has no layout tree: a pane that would
// get a one-cell layout simply takes the whole window.
#pragma once

#include <sys/types.h>

struct client;
struct layout_cell;
struct session;
struct window;
struct window_pane;

void object_seam_layout_init(window *w, window_pane *wp);
void object_seam_layout_free_cell(layout_cell *lc);
void object_seam_layout_fix_panes(window *w);
void object_seam_layout_close_pane(window_pane *wp);
void object_seam_layout_assign_pane(layout_cell *lc, window_pane *wp);

// The size for a new window of session s (default_window_size, type -1).
void object_seam_default_window_size(client *c, session *s, u_int *sx,
    u_int *sy, u_int *xpixel, u_int *ypixel);
void object_seam_recalculate_sizes();
