// What the older build draws beyond panes and borders: the size of a
// window smaller than the terminal, and the pane numbers of identify mode;
// and its pane status lines, written with its own style markup.
#include "terminal/screen_redraw.h"

#include "older/status.h"
#include "server/display_panes.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/xmalloc.h"
#include "terminal/tty.h"

#include <string>

// Whether a window's size in one direction was forced by its option (the
// older option table has force-width and force-height; without one, it
// was not).
static bool
screen_redraw_forced(window *w, const char *name, u_int size)
{
	options_entry *o = options_get(w->options, name);
	if (o == nullptr)
		return false;
	long long forced = options_get_number(w->options, name);
	return forced != 0 && forced == size;
}

void
screen_redraw_draw_window_size(screen_redraw_ctx *ctx)
{
	client *c = ctx->c;
	tty *tty = &c->tty;
	window *w = c->session->curw->window;

	bool width = screen_redraw_forced(w, "force-width", w->sx);
	bool height = screen_redraw_forced(w, "force-height", w->sy);
	const char *why = "a smaller client";
	if (width && height)
		why = "force-width, force-height";
	else if (width)
		why = "force-width";
	else if (height)
		why = "force-height";
	std::string msg = xstrformat("(size %ux%u from %s)", w->sx, w->sy, why);
	u_int len = (u_int)msg.size();

	// The text ends at the right of the last row of the window area:
	// below the window when that row is past its bottom border, else
	// beside it when the columns right of its border hold the text.
	u_int rows = tty->sy > ctx->statuslines ? tty->sy - ctx->statuslines :
	    0;
	if (rows == 0 || tty->sx < len)
		return;
	u_int x = tty->sx - len, y = rows - 1;
	if (ctx->oy + y <= w->sy && ctx->ox + x <= w->sx)
		return;

	grid_cell gc = grid_default_cell;
	style_apply(&gc, w->options, "pane-border-style");
	tty_attributes(tty, &gc, nullptr);
	tty_cursor(tty, x, y + (ctx->statustop ? ctx->statuslines : 0));
	tty_putn(tty, msg.data(), msg.size(), len);
}

void
screen_redraw_draw_pane_number(screen_redraw_ctx *ctx, window_pane *wp)
{
	if (ctx->c->flags & CLIENT_IDENTIFY)
		display_panes_draw_pane(ctx, wp);
}

void
screen_redraw_draw_pane_status_text(screen_write_ctx *ctx,
    const grid_cell *gc, u_int width, const std::string &text)
{
	screen_write_cnputs(ctx, width, gc, "%s", text.c_str());
}
