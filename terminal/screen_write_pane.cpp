// The write context's view of a pane of the object model.
#include "terminal/screen_write_pane.h"

#include "server/proc.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/tty.h"

screen *
screen_write_pane_screen(window_pane *wp)
{
	return wp->screen;
}

bool
screen_write_pane_shown(window_pane *wp)
{
	return window_pane_shown(wp);
}

void
screen_write_pane_describe(window_pane *wp, u_int *id, u_int *xoff,
    u_int *yoff)
{
	*id = wp->id;
	*xoff = wp->xoff;
	*yoff = wp->yoff;
}

static void
screen_write_pane_offset_timer(int, short, void *arg)
{
	tty_update_window_offset(static_cast<window *>(arg));
}

void
screen_write_pane_cursor_moved(window_pane *wp)
{
	window *w = wp->window;

	// Created on the first move and kept by the window, whose bare pointer the callback receives.
	if (w->offset_timer == nullptr) {
		w->offset_timer.reset(evtimer_new(proc_event_base(),
		    screen_write_pane_offset_timer, w));
	}
	// A pending timer is not pushed back, so a burst of moves gives one update, and steady
	// movement cannot put it off forever.
	if (!evtimer_pending(w->offset_timer.get(), nullptr)) {
		timeval tv = {0, 10000};
		evtimer_add(w->offset_timer.get(), &tv);
	}
}
