#include "server/server_seams.h"

#include "server/names.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

void
server_seam_clear_overlay(client *)
{
}

// Draws every row of a pane on the client's terminal, clipped to its view.
static void
server_seam_draw_pane(client *c, window_pane *wp)
{
	tty_ctx ctx = {};
	ctx.wp = wp;
	ctx.bigger = tty_window_offset(&c->tty, &ctx.ox, &ctx.oy, &ctx.sx,
	    &ctx.sy);
	ctx.xoff = wp->xoff;
	ctx.yoff = wp->yoff;
	if (c->session->statusat == 0)
		ctx.yoff += status_line_size(c);
	for (u_int y = 0; y < screen_size_y(wp->screen); y++)
		tty_draw_pane(&c->tty, &ctx, y);
}

static void
server_seam_redraw(client *c, window *w)
{
	tty *tty = &c->tty;
	bool needed = (c->flags & CLIENT_REDRAW_ALL) != 0;
	for (window_pane *wp : w->panes) {
		if (wp->flags & PANE_REDRAW)
			needed = true;
	}
	if (!needed)
		return;

	// Nothing is drawn into a terminal that has not taken what it was
	// sent: the write event wakes the loop again once it has.
	if (evbuffer_get_length(tty->out.get()) != 0) {
		c->flags |= CLIENT_REDRAW_ALL;
		return;
	}

	int saved = tty->flags & (TTY_NOCURSOR | TTY_FREEZE | TTY_BLOCK);
	tty->flags = (tty->flags & ~(TTY_FREEZE | TTY_BLOCK)) | TTY_NOCURSOR;
	for (window_pane *wp : w->panes) {
		if (!window_pane_visible(wp) || wp->layout_cell == nullptr)
			continue;
		if ((c->flags & CLIENT_REDRAW_WINDOW) ||
		    (wp->flags & PANE_REDRAW))
			server_seam_draw_pane(c, wp);
	}
	tty->flags = (tty->flags & ~(TTY_NOCURSOR | TTY_FREEZE | TTY_BLOCK)) |
	    saved;
	tty_update_mode(tty, tty->mode, nullptr);
	c->flags &= ~(CLIENT_REDRAW_ALL | CLIENT_STATUS_FORCE);
	c->redraw = evbuffer_get_length(tty->out.get());
}

// Puts the terminal's cursor and modes where the active pane has them.
static void
server_seam_terminal_state(client *c, window *w)
{
	tty *tty = &c->tty;
	window_pane *wp = w->active;
	if (wp == nullptr)
		return;
	screen *s = wp->screen;

	tty_region_off(tty);
	tty_margin_off(tty);

	int mode = s->mode;
	u_int ox = 0, oy = 0, sx = w->sx, sy = w->sy;
	tty_window_offset(tty, &ox, &oy, &sx, &sy);
	u_int cx = wp->xoff + s->cx, cy = wp->yoff + s->cy;
	if (cx < ox || cx > ox + sx || cy < oy || cy > oy + sy) {
		tty_cursor(tty, 0, 0);
		mode &= ~MODE_CURSOR;
	} else {
		u_int top = c->session->statusat == 0 ?
		    status_line_size(c) : 0;
		tty_cursor(tty, cx - ox, cy - oy + top);
	}

	if (options_get_number(c->session->options, "mouse")) {
		mode &= ~MODE_MOUSE_ANY;
		bool all = false;
		for (window_pane *loop : w->panes) {
			if (loop->screen->mode & MODE_MOUSE_ALL)
				all = true;
		}
		mode |= all ? MODE_MOUSE_ALL : MODE_MOUSE_BUTTON;
	}
	tty_update_mode(tty, mode, s);
	tty_reset(tty);
}

void
server_seam_loop_client(client *c)
{
	if (c->flags & (CLIENT_SUSPENDED | CLIENT_CONTROL))
		return;
	if (c->tty.term == nullptr || c->session->curw == nullptr)
		return;
	window *w = c->session->curw->window;
	server_seam_redraw(c, w);
	server_seam_terminal_state(c, w);
}

void
server_seam_loop_windows()
{
	for (const auto &[id, w] : windows) {
		// Until the client loop settles size changes with its timer, a
		// pane's program learns a new size on the next pass.
		for (window_pane *wp : w->panes) {
			if (wp->fd == -1 || (~wp->flags & PANE_RESIZE))
				continue;
			window_pane_send_resize(wp, 0);
			wp->flags &= ~(PANE_RESIZE | PANE_RESIZED);
		}
		for (window_pane *wp : w->panes)
			wp->flags &= ~PANE_REDRAW;
		check_window_name(w);
	}
}
