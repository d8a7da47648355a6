#include "modes/window_copy_seam.h"

#include "server/window_pane.h"
#include "terminal/mouse_event.h"

const char *
window_copy_seam_acs(u_char)
{
	return nullptr;
}

int
window_copy_seam_mouse_at(window_pane *wp, const mouse_event *m, u_int *xp,
    u_int *yp, bool last)
{
	u_int x = (last ? m->lx : m->x) + m->ox;
	u_int y = (last ? m->ly : m->y) + m->oy;
	if (m->statusat == 0 && y >= m->statuslines)
		y -= m->statuslines;
	if (x < wp->xoff || x >= wp->xoff + wp->sx)
		return -1;
	if (y < wp->yoff || y >= wp->yoff + wp->sy)
		return -1;
	*xp = x - wp->xoff;
	*yp = y - wp->yoff;
	return 0;
}

bool
window_copy_seam_mouse_wheel(const mouse_event *m)
{
	return (m->b & 64) != 0;
}
