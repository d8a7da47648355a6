// Which part of a window a client's terminal shows, and handing a pane's
// terminal commands to every client that shows the pane.
#include "terminal/tty.h"

#include "server/log.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/status.h"

// Works out which part of a window a client's terminal shows and passes a pane's drawing commands
// to the clients showing it. tty_window_offset1 computes the visible area,
// tty_update_client_offset stores it in the tty and asks for a redraw if it changed, and
// tty_window_offset returns the stored values. tty_write draws with those, so they must be brought
// up to date after a change of size, pan or cursor.
static u_int
tty_status_lines(client *c)
{
	return status_line_size(c);
}

static bool
tty_status_at_top(client *c)
{
	return c->session != nullptr && c->session->statusat == 0 &&
	    tty_status_lines(c) != 0;
}

bool
tty_window_bigger(tty *tty)
{
	client *c = tty->c;
	window *w = c->session->curw->window;
	return tty->sx < w->sx || tty->sy - tty_status_lines(c) < w->sy;
}

bool
tty_window_offset(tty *tty, u_int *ox, u_int *oy, u_int *sx, u_int *sy)
{
	*ox = tty->oox;
	*oy = tty->ooy;
	*sx = tty->osx;
	*sy = tty->osy;
	return tty->oflag != 0;
}

// The offset on one axis that keeps position pos within a view of size
// view over a window of size size.
static u_int
tty_offset_follow(u_int pos, u_int view, u_int size)
{
	// With a view of 80 over 200 columns, position 30 gives 0, 100 gives 60 and 150 gives 120.
	// view must not exceed size, or size - view would wrap; the caller handles that case itself.
	if (pos < view)
		return 0;
	if (pos > size - view)
		return size - view;
	return pos - view / 2;
}

static bool
tty_window_offset1(tty *tty, u_int *ox, u_int *oy, u_int *sx, u_int *sy)
{
	client *c = tty->c;
	window *w = c->session->curw->window;
	window_pane *wp = w->active;
	u_int lines = tty_status_lines(c);

	if (tty->sx >= w->sx && tty->sy - lines >= w->sy) {
		*ox = *oy = 0;
		*sx = w->sx;
		*sy = w->sy;
		c->pan_window = nullptr;
		return false;
	}

	*sx = tty->sx;
	*sy = tty->sy - lines;

	// A pan on this window wins over following the cursor. It is clamped to the window: pan_ox 150
	// with 80 of 200 columns visible becomes 120.
	if (c->pan_window == w) {
		if (*sx >= w->sx)
			c->pan_ox = 0;
		else if (c->pan_ox + *sx > w->sx)
			c->pan_ox = w->sx - *sx;
		*ox = c->pan_ox;
		if (*sy >= w->sy)
			c->pan_oy = 0;
		else if (c->pan_oy + *sy > w->sy)
			c->pan_oy = w->sy - *sy;
		*oy = c->pan_oy;
		return true;
	}

	if (wp == nullptr || (~wp->screen->mode & MODE_CURSOR)) {
		*ox = *oy = 0;
	} else {
		// The cursor is relative to its pane, so the pane's position is added to get window
		// coordinates.
		u_int cx = wp->xoff + wp->screen->cx;
		u_int cy = wp->yoff + wp->screen->cy;
		*ox = *sx >= w->sx ? 0 : tty_offset_follow(cx, *sx, w->sx);
		*oy = *sy >= w->sy ? 0 : tty_offset_follow(cy, *sy, w->sy);
	}
	c->pan_window = nullptr;
	return true;
}

void
tty_update_client_offset(client *c)
{
	if (~c->flags & CLIENT_TERMINAL)
		return;
	if (c->session == nullptr || c->session->curw == nullptr)
		return;

	u_int ox, oy, sx, sy;
	c->tty.oflag = tty_window_offset1(&c->tty, &ox, &oy, &sx, &sy);
	if (ox == c->tty.oox && oy == c->tty.ooy && sx == c->tty.osx &&
	    sy == c->tty.osy)
		return;

	log_debug("%s: %s offset has changed (%u,%u %ux%u -> %u,%u %ux%u)",
	    __func__, c->name.c_str(), c->tty.oox, c->tty.ooy, c->tty.osx,
	    c->tty.osy, ox, oy, sx, sy);
	c->tty.oox = ox;
	c->tty.ooy = oy;
	c->tty.osx = sx;
	c->tty.osy = sy;
	c->flags |= (CLIENT_REDRAW_WINDOW | CLIENT_REDRAW_STATUS);
}

void
tty_update_window_offset(window *w)
{
	for (client *c : clients) {
		if (c->session != nullptr && c->session->curw != nullptr &&
		    c->session->curw->window == w)
			tty_update_client_offset(c);
	}
}

void
tty_write(tty_cmd cmd, tty_ctx *ctx)
{
	window_pane *wp = ctx->wp;
	if (wp == nullptr || (wp->flags & PANE_REDRAW))
		return;

	for (client *c : clients) {
		if (c->session == nullptr || c->tty.term == nullptr)
			continue;
		// The command is dropped for such a client, not queued. An offset change sets
		// CLIENT_REDRAW_WINDOW, so it stops drawing here too.
		if (c->flags & (CLIENT_REDRAW_WINDOW | CLIENT_SUSPENDED))
			continue;
		if (c->tty.flags & TTY_FREEZE)
			continue;
		if (c->session->curw == nullptr ||
		    c->session->curw->window != wp->window)
			continue;
		if (wp->layout_cell == nullptr)
			continue;

		ctx->bigger = tty_window_offset(&c->tty, &ctx->ox, &ctx->oy,
		    &ctx->sx, &ctx->sy);
		ctx->xoff = wp->xoff;
		ctx->yoff = wp->yoff;
		// Status lines above the window push the pane down: yoff 5 with one line becomes 6.
		if (tty_status_at_top(c))
			ctx->yoff += tty_status_lines(c);
		tty_cmd_run(cmd, &c->tty, ctx);
	}
}
