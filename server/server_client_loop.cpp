// The per-turn service of clients and windows: redraws (held back while a
// terminal still has output to take), the terminal's title, cursor and
// modes, focus reports to panes, pane size changes settled by a timer, and
// the overlays put over a client.
#include "commands/format.h"
#include "server/log.h"
#include "server/names.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/screen_redraw.h"
#include "terminal/status.h"
#include "terminal/tty.h"

#include <cstring>

namespace {

// Wakes the loop so a deferred redraw is tried again. Kept for the life of
// the process: freeing it at exit would outlive the event base.
event *redraw_timer;

void
redraw_timer_callback(evutil_socket_t, short, void *)
{
	log_debug("redraw timer fired");
}

void
overlay_timer_callback(evutil_socket_t, short, void *arg)
{
	server_client_clear_overlay((client *)arg);
}

void
resize_timer_callback(evutil_socket_t, short, void *arg)
{
	server_client_resize_event((window_pane *)arg);
}

void
arm_ms(event *ev, long ms)
{
	timeval tv = { ms / 1000, (ms % 1000) * 1000 };
	evtimer_add(ev, &tv);
}

void
resize_timer_setup(window_pane *wp)
{
	if (wp->resize_timer == nullptr)
		wp->resize_timer.reset(evtimer_new(proc_event_base(),
		    resize_timer_callback, wp));
}

bool
resize_timer_pending(window_pane *wp)
{
	return wp->resize_timer != nullptr &&
	    evtimer_pending(wp->resize_timer.get(), nullptr);
}

void
set_title(client *c)
{
	session *s = c->session;
	format_tree *ft = format_create(c, nullptr, FORMAT_TAG_NONE, 0);
	format_defaults(ft, c, s, s->curw, nullptr);
	std::string title = format_expand_time(ft,
	    options_get_string(s->options, "set-titles-string"));
	format_free(ft);
	if (title != c->title) {
		c->title = title;
		tty_set_title(&c->tty, c->title.c_str());
	}
}

// Whether some session with attached clients shows w as its current
// window, or none with attached clients has it at all.
bool
window_is_shown(window *w)
{
	bool linked = false;
	// A window linked to two attached sessions but current in neither gives false, while one whose
	// sessions are all detached gives true.
	for (winlink *wl : w->winlinks) {
		if (wl->session == nullptr || wl->session->attached == 0)
			continue;
		if (wl->session->curw == wl)
			return true;
		linked = true;
	}
	return !linked;
}

// The first focused client whose session shows w, or null.
client *
focused_client(window *w)
{
	for (client *c : clients) {
		session *s = c->session;
		if (s == nullptr || (~c->flags & CLIENT_FOCUSED))
			continue;
		if (s->attached == 0 || s->curw == nullptr)
			continue;
		if (s->curw->window == w)
			return c;
	}
	return nullptr;
}

void
write_pane(window_pane *wp, const char *s)
{
	// Programs that did not turn focus events on get no bytes, though the caller's flags and
	// notifications go ahead.
	if (wp->event != nullptr && (wp->base.mode & MODE_FOCUS_EVENTS))
		bufferevent_write(wp->event.get(), s, strlen(s));
}

void
check_resize(window_pane *wp)
{
	if (wp->fd == -1 || (~wp->flags & PANE_RESIZE))
		return;
	// PANE_RESIZE stays set on this return, so the change is taken up once the window is shown.
	if (!window_is_shown(wp->window))
		return;

	resize_timer_setup(wp);
	// The first change is sent at once and starts a 250 ms timer. Changes made while it runs are
	// left to server_client_resize_event, which limits how often the program sees a new size.
	if (resize_timer_pending(wp)) {
		log_debug("server_client_check_resize: %%%u timer running",
		    wp->id);
		return;
	}
	log_debug("server_client_check_resize: %%%u starting timer", wp->id);
	server_client_resize_pane(wp);
	server_client_start_resize_timer(wp);
}

}

void
server_client_check_pane_focus(window_pane *wp)
{
	if (!options_get_number(global_options, "focus-events"))
		return;
	if (wp->fd == -1)
		return;

	// A push makes the state be reported again even if it is unchanged, and is good for one check.
	bool push = (wp->flags & PANE_FOCUSPUSH) != 0;
	wp->flags &= ~PANE_FOCUSPUSH;

	window *w = wp->window;
	client *c = nullptr;
	// A pane in a mode counts as unfocused, as does one that is not the window's active pane.
	if (wp == w->active && wp->modes.empty())
		c = focused_client(w);

	if (c != nullptr) {
		if (!(wp->flags & PANE_FOCUSED) || push) {
			write_pane(wp, "\033[I");
			notify_pane("pane-focus-in", wp);
			session_update_activity(c->session, nullptr);
		}
		wp->flags |= PANE_FOCUSED;
	} else {
		if ((wp->flags & PANE_FOCUSED) || push) {
			write_pane(wp, "\033[O");
			notify_pane("pane-focus-out", wp);
		}
		wp->flags &= ~PANE_FOCUSED;
	}
}

void
server_client_start_resize_timer(window_pane *wp)
{
	resize_timer_setup(wp);
	if (!resize_timer_pending(wp))
		arm_ms(wp->resize_timer.get(), 250);
}

void
server_client_resize_pane(window_pane *wp)
{
	log_debug("%s: %%%u resize to %u,%u", __func__, wp->id, wp->sx,
	    wp->sy);
	window_pane_send_resize(wp, 0);
	wp->flags &= ~PANE_RESIZE;
	// The size last settled on, kept so that the timer can tell when the pane has come back to it.
	wp->osx = wp->sx;
	wp->osy = wp->sy;
}

// Sends a size one row short, then the real one 100 ms later, so that a
// program that ignores a resize to the size it has redraws anyway.
static void
server_client_resize_force(window_pane *wp)
{
	log_debug("%s: %%%u forcing resize", __func__, wp->id);
	window_pane_send_resize(wp, -1);
	resize_timer_setup(wp);
	arm_ms(wp->resize_timer.get(), 100);
	// PANE_RESIZE is left set, otherwise server_client_resize_event would return early and the
	// real size would not follow.
	wp->flags |= PANE_RESIZEFORCE;
}

void
server_client_resize_event(window_pane *wp)
{
	if (wp->resize_timer != nullptr)
		evtimer_del(wp->resize_timer.get());
	if (~wp->flags & PANE_RESIZE)
		return;
	log_debug("%s: %%%u timer fired (was%s resized)", __func__, wp->id,
	    (wp->flags & PANE_RESIZED) ? "" : " not");

	// PANE_RESIZED here means the wait goes on for a further 250 ms. The flag is cleared below, so
	// a firing with no new change goes on to send the size.
	if (wp->saved_grid == nullptr && (wp->flags & PANE_RESIZED)) {
		log_debug("%s: %%%u deferring timer", __func__, wp->id);
		server_client_start_resize_timer(wp);
	} else if (wp->flags & PANE_RESIZEFORCE) {
		log_debug("%s: %%%u resizing pane", __func__, wp->id);
		wp->flags &= ~PANE_RESIZEFORCE;
		server_client_resize_pane(wp);
	} else if (wp->sx == wp->osx && wp->sy == wp->osy && wp->sx > 1 &&
	    wp->sy > 1) {
		// The size went away and came back: with 80 by 24 last sent, a change to 60 columns and
		// back ends here, and the program gets 23 rows and then 24. Panes of one row are excluded,
		// so the short size is never zero rows.
		server_client_resize_force(wp);
	} else {
		log_debug("%s: %%%u resizing pane", __func__, wp->id);
		server_client_resize_pane(wp);
	}
	wp->flags &= ~PANE_RESIZED;
}

void
server_client_set_overlay(client *c, u_int delay, overlay_draw_cb drawcb,
    overlay_key_cb keycb, overlay_free_cb freecb, void *data)
{
	// Clearing runs the old overlay's free callback and lowers the terminal flags raised below, so
	// it must come first.
	if (c->overlay_draw != nullptr)
		server_client_clear_overlay(c);

	if (c->overlay_timer == nullptr)
		c->overlay_timer.reset(evtimer_new(proc_event_base(),
		    overlay_timer_callback, c));
	else
		evtimer_del(c->overlay_timer.get());
	// A delay of 0 leaves the overlay up until something clears it.
	if (delay != 0)
		arm_ms(c->overlay_timer.get(), delay);

	c->overlay_draw = drawcb;
	c->overlay_key = keycb;
	c->overlay_free = freecb;
	c->overlay_data = data;

	c->tty.flags |= (TTY_FREEZE | TTY_NOCURSOR);
	c->flags |= CLIENT_REDRAW_ALL;
}

void
server_client_clear_overlay(client *c)
{
	if (c->overlay_draw == nullptr)
		return;

	if (c->overlay_timer != nullptr)
		evtimer_del(c->overlay_timer.get());
	// Called while overlay_data is still set, so that the callback can reach it through the
	// client. overlay_draw is set too, so a callback that cleared the overlay itself would
	// recurse.
	if (c->overlay_free != nullptr)
		c->overlay_free(c);

	c->overlay_draw = nullptr;
	c->overlay_key = nullptr;
	c->overlay_free = nullptr;
	c->overlay_data = nullptr;

	c->tty.flags &= ~(TTY_FREEZE | TTY_NOCURSOR);
	c->flags |= CLIENT_REDRAW_ALL;
}

void
server_client_check_redraw(client *c)
{
	if (c->flags & (CLIENT_SUSPENDED | CLIENT_CONTROL))
		return;
	session *s = c->session;
	if (s == nullptr || s->curw == nullptr || c->tty.term == nullptr)
		return;
	window *w = s->curw->window;
	tty *tty = &c->tty;

	bool needed = false;
	if (c->flags & CLIENT_REDRAW_ALL) {
		log_debug("%s: redraw%s%s%s%s", c->name.c_str(),
		    (c->flags & CLIENT_REDRAW_WINDOW) ? " window" : "",
		    (c->flags & CLIENT_REDRAW_STATUS) ? " status" : "",
		    (c->flags & CLIENT_REDRAW_BORDERS) ? " borders" : "",
		    (c->flags & CLIENT_REDRAW_OVERLAY) ? " overlay" : "");
		needed = true;
	} else {
		for (window_pane *wp : w->panes) {
			if (wp->flags & PANE_REDRAW)
				needed = true;
		}
	}

	size_t left = evbuffer_get_length(tty->out.get());
	if (needed && left != 0) {
		log_debug("%s: redraw deferred (%zu left)", c->name.c_str(),
		    left);
		if (redraw_timer == nullptr)
			redraw_timer = evtimer_new(proc_event_base(),
			    redraw_timer_callback, nullptr);
		if (!evtimer_pending(redraw_timer, nullptr)) {
			log_debug("redraw timer started");
			arm_ms(redraw_timer, 1);
		}
		// server_client_check_windows clears PANE_REDRAW, so the need is kept on the client; a
		// single pane's redraw thereby becomes a full one.
		c->flags |= CLIENT_REDRAW_ALL;
		return;
	}
	if (needed)
		log_debug("%s: redraw needed", c->name.c_str());

	int saved = tty->flags & (TTY_BLOCK | TTY_FREEZE | TTY_NOCURSOR);
	// Drawing must get through even while an overlay has the terminal frozen, so the block and
	// freeze flags are lifted and the cursor is held off until it is done.
	tty->flags = (tty->flags & ~(TTY_BLOCK | TTY_FREEZE)) | TTY_NOCURSOR;

	if (~c->flags & CLIENT_REDRAW_WINDOW) {
		for (window_pane *wp : w->panes) {
			if (wp->flags & PANE_REDRAW) {
				tty_update_mode(tty, tty->mode, nullptr);
				screen_redraw_pane(c, wp);
			}
		}
	}
	if (c->flags & CLIENT_REDRAW_ALL) {
		if (options_get_number(s->options, "set-titles"))
			set_title(c);
		screen_redraw_screen(c);
	}

	// TTY_BLOCK is not cleared here, so one raised during the drawing stays along with the saved
	// flags.
	tty->flags = (tty->flags & ~(TTY_FREEZE | TTY_NOCURSOR)) | saved;
	tty_update_mode(tty, tty->mode, nullptr);

	c->flags &= ~(CLIENT_REDRAW_ALL | CLIENT_STATUS_FORCE);
	if (needed) {
		// The output buffer was empty when a needed redraw began, so its length now is what the
		// redraw added.
		c->redraw = evbuffer_get_length(tty->out.get());
		log_debug("%s: redraw added %zu bytes", c->name.c_str(),
		    c->redraw);
	}
}

void
server_client_reset_state(client *c)
{
	if (c->flags & (CLIENT_SUSPENDED | CLIENT_CONTROL))
		return;
	if (c->overlay_draw != nullptr)
		return;
	session *s = c->session;
	if (s == nullptr || s->curw == nullptr || c->tty.term == nullptr)
		return;
	window *w = s->curw->window;
	window_pane *wp = w->active;
	if (wp == nullptr)
		return;
	tty *tty = &c->tty;
	screen *sc = wp->screen;

	tty_region_off(tty);
	tty_margin_off(tty);

	int mode = sc->mode;
	u_int ox, oy, sx, sy;
	tty_window_offset(tty, &ox, &oy, &sx, &sy);
	u_int cx = wp->xoff + sc->cx, cy = wp->yoff + sc->cy;
	// A cursor outside the visible part of the window is parked at 0,0 and hidden. Otherwise a
	// pane at column 41 with its cursor at 5 and no view offset gives column 46, and status lines
	// at the top push the row down by their height.
	if (cx < ox || cx > ox + sx || cy < oy || cy > oy + sy) {
		tty_cursor(tty, 0, 0);
		mode &= ~MODE_CURSOR;
	} else {
		u_int y = cy - oy;
		if (status_at_line(c) == 0)
			y += status_line_size(c);
		tty_cursor(tty, cx - ox, y);
	}

	// With the mouse option on, the active pane's own mouse mode is replaced: button reports are
	// asked for at least, and motion reports as soon as one pane in the window wants them.
	if (options_get_number(s->options, "mouse")) {
		mode &= ~MODE_MOUSE_ANY;
		bool all = false;
		for (window_pane *loop : w->panes) {
			if (loop->screen->mode & MODE_MOUSE_ALL)
				all = true;
		}
		mode |= all ? MODE_MOUSE_ALL : MODE_MOUSE_BUTTON;
	}

	// Pasted text goes to the prompt as plain keys.
	if (c->prompt_string.has_value())
		mode &= ~MODE_BRACKET_PASTE;

	tty_update_mode(tty, mode, sc);
	tty_reset(tty);
}

void
server_client_check_windows()
{
	for (const auto &[id, w] : windows) {
		for (window_pane *wp : w->panes) {
			server_client_check_pane_focus(wp);
			check_resize(wp);
			// Clients must have been through server_client_check_redraw before this runs, or the
			// pane's redraw would be lost for those that had not.
			wp->flags &= ~PANE_REDRAW;
		}
		check_window_name(w);
	}
}
