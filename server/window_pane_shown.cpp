// Whether anybody sees a pane's output as it happens.
#include "server/window_pane.h"

#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"

// True as soon as one terminal client, neither suspended nor in control mode, has the pane's
// window current; the pane's place within that window is not considered.
bool
window_pane_shown(const window_pane *wp)
{
	for (const client *c : clients) {
		if (c->session == nullptr || (~c->flags & CLIENT_TERMINAL))
			continue;
		if (c->flags & (CLIENT_SUSPENDED | CLIENT_CONTROL))
			continue;
		const winlink *wl = c->session->curw;
		if (wl != nullptr && wl->window == wp->window)
			return true;
	}
	return false;
}
