// Identify mode: the pane numbers shown until a key or the timer.
#include "older/identify.h"

#include "commands/key_code.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/tty_keys.h"

void
server_client_set_identify(client *c, u_int delay)
{
	if (c->identify_timer == nullptr) {
		c->identify_timer.reset(evtimer_new(proc_event_base(),
		    server_client_callback_identify, c));
	} else
		evtimer_del(c->identify_timer.get());
	// A delay of 1500 becomes 1 second and 500000 microseconds. With 0 the timer stays unarmed,
	// any earlier run having been cancelled just above.
	if (delay != 0) {
		timeval tv = { (time_t)(delay / 1000),
		    (suseconds_t)(delay % 1000) * 1000 };
		evtimer_add(c->identify_timer.get(), &tv);
	}

	c->flags |= CLIENT_IDENTIFY;
	c->tty.flags |= (TTY_FREEZE | TTY_NOCURSOR);
	server_redraw_client(c);
}

void
server_client_clear_identify(client *c, window_pane *wp)
{
	if (~c->flags & CLIENT_IDENTIFY)
		return;
	// The flag goes first, so a callback that ends the mode again returns at the test above
	// instead of recursing. The terminal is unfrozen only after the callback has run.
	c->flags &= ~CLIENT_IDENTIFY;
	if (c->identify_timer != nullptr)
		evtimer_del(c->identify_timer.get());

	if (c->identify_callback != nullptr)
		c->identify_callback(c, wp);

	c->tty.flags &= ~(TTY_FREEZE | TTY_NOCURSOR);
	server_redraw_client(c);
}

void
server_client_callback_identify(int, short, void *arg)
{
	server_client_clear_identify(static_cast<client *>(arg), nullptr);
}

bool
server_client_identify_key(client *c, key_event *event)
{
	if (~c->flags & CLIENT_IDENTIFY)
		return false;

	key_code key = event->key;
	if (key < '0' || key > '9') {
		// Any other key ends the mode and goes on as usual.
		server_client_clear_identify(c, nullptr);
		return false;
	}
	window *w = c->session->curw->window;
	// Unzooming comes first so that the visibility test below sees the full layout. Key '3' looks
	// up index 3; with no visible pane there the mode still ends, with null, and the key is used
	// up.
	window_unzoom(w);
	window_pane *wp = window_pane_at_index(w, (u_int)(key - '0'));
	if (wp != nullptr && !window_pane_visible(wp))
		wp = nullptr;
	server_client_clear_identify(c, wp);
	return true;
}
