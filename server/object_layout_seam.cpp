/*
 * Gives each visible pane the whole window at offset 0,0 in place of a split layout, and reads the
 * size of new windows from the default-size option.
 */
#include "server/object_layout_seam.h"

#include "server/options.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <cstdio>

void
object_seam_layout_init(window *w, window_pane *wp)
{
	wp->xoff = wp->yoff = 0;
	window_pane_resize(wp, w->sx, w->sy);
}

void
object_seam_layout_free_cell(layout_cell *)
{
}

void
object_seam_layout_fix_panes(window *w)
{
	for (window_pane *wp : w->panes) {
		if (window_pane_visible(wp))
			object_seam_layout_init(w, wp);
	}
}

void
object_seam_layout_close_pane(window_pane *)
{
}

void
object_seam_layout_assign_pane(layout_cell *, window_pane *wp)
{
	object_seam_layout_init(wp->window, wp);
}

void
object_seam_default_window_size(client *, session *s, u_int *sx,
    u_int *sy, u_int *xpixel, u_int *ypixel)
{
	*sx = 80;
	*sy = 24;
	*xpixel = *ypixel = 0;

	// 80x24 stands unless both numbers parse and lie within 1 to 10000: 120x40 is taken, while 120
	// alone or 0x40 is not.
	const char *value = options_get_string(s->options, "default-size");
	u_int x, y;
	if (sscanf(value, "%ux%u", &x, &y) == 2 && x >= 1 && x <= 10000 &&
	    y >= 1 && y <= 10000) {
		*sx = x;
		*sy = y;
	}
}

void
object_seam_recalculate_sizes()
{
}
