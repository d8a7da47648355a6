/*
 * Turns the ids and coordinates of a mouse event into live objects and a position within a pane.
 * cmd_mouse_pane builds on cmd_mouse_window, and cmd_mouse_at works on a pane the caller already
 * has.
 */
#include "commands/cmd_mouse.h"

#include "server/log.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/mouse_event.h"

winlink *
cmd_mouse_window(const mouse_event *m, session **sp)
{
	if (m == nullptr || !m->valid || m->s == -1)
		return nullptr;
	session *s = session_find_by_id((u_int)m->s);
	if (s == nullptr)
		return nullptr;

	winlink *wl;
	if (m->w == -1)
		wl = s->curw;
	else {
		window *w = window_find_by_id((u_int)m->w);
		if (w == nullptr)
			return nullptr;
		wl = winlink_find_by_window(&s->windows, w);
	}
	// wl can still be null here, so a filled *sp does not mean success; test the result.
	if (sp != nullptr)
		*sp = s;
	return wl;
}

window_pane *
cmd_mouse_pane(const mouse_event *m, session **sp, winlink **wlp)
{
	winlink *wl = cmd_mouse_window(m, sp);
	if (wl == nullptr || m->wp == -1)
		return nullptr;
	window_pane *wp = window_pane_find_by_id((u_int)m->wp);
	if (wp == nullptr || !window_has_pane(wl->window, wp))
		return nullptr;
	if (wlp != nullptr)
		*wlp = wl;
	return wp;
}

int
cmd_mouse_at(window_pane *wp, const mouse_event *m, u_int *xp, u_int *yp,
    bool last)
{
	u_int x = (last ? m->lx : m->x) + m->ox;
	u_int y = (last ? m->ly : m->y) + m->oy;
	log_debug("%s: x=%u, y=%u%s", __func__, x, y, last ? " (last)" : "");

	// With a one-line status at the top, row 5 of the screen is row 4 of the windows.
	if (m->statusat == 0 && y >= m->statuslines)
		y -= m->statuslines;

	// The far edge is excluded: a pane with xoff 10 and sx 20 covers x 10 to 29. On -1 the outputs
	// are not written.
	if (x < wp->xoff || x >= wp->xoff + wp->sx)
		return -1;
	if (y < wp->yoff || y >= wp->yoff + wp->sy)
		return -1;

	*xp = x - wp->xoff;
	*yp = y - wp->yoff;
	return 0;
}
