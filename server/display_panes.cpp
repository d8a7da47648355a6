/*
 * Draws pane numbers over a client's window and runs a command on the pane whose digit is pressed.
 * display_panes_start puts the queue item and the template in one heap object and hands it to the
 * overlay with the draw, key and free callbacks. Drawing clips each pane to the visible part of
 * the window; a digit key fills the pane's id into the template and queues the result. The free
 * callback resumes the waiting item and deletes the object.
 */
#include "server/display_panes.h"

#include "commands/args.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "modes/window_clock.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/grid.h"
#include "terminal/screen_redraw.h"
#include "terminal/tty.h"
#include "terminal/tty_keys.h"

#include <climits>
#include <string>

namespace {

struct display_panes_data {
	// Null when no queue item waits.
	cmdq_item *item = nullptr;	// waiting for the numbers to go
	std::string template_;
};

// Where a pane shows in the view along one axis: its first cell and its
// length; false when none of it is inside.
bool
display_panes_clip(u_int off, u_int size, u_int view_off, u_int view_size,
    u_int *start, u_int *length)
{
	// Both ranges exclude their end, so a pane that merely touches the view's edge is outside.
	if (off + size <= view_off || off >= view_off + view_size)
		return false;
	// The four cases are wholly inside, wider than the view on both sides, cut at the start and
	// cut at the end. A pane at 5 of size 20 in a view at 10 of size 40 is cut at the start: start
	// 0, length 20 - (10 - 5) = 15.
	if (off >= view_off && off + size <= view_off + view_size) {
		*start = off - view_off;
		*length = size;
	} else if (off < view_off && off + size > view_off + view_size) {
		*start = 0;
		*length = view_size;
	} else if (off < view_off) {
		*start = 0;
		*length = size - (view_off - off);
	} else {
		*start = off - view_off;
		*length = view_size - *start;
	}
	return true;
}

void
display_panes_free(client *c)
{
	auto *data = static_cast<display_panes_data *>(c->overlay_data);
	if (data->item != nullptr)
		cmdq_continue(data->item);
	delete data;
}

}

void
display_panes_draw_pane(screen_redraw_ctx *ctx, window_pane *wp)
{
	client *c = ctx->c;
	tty *tty = &c->tty;
	session *s = c->session;
	window *w = wp->window;

	u_int xoff, sx, yoff, sy;
	if (!display_panes_clip(wp->xoff, wp->sx, ctx->ox, ctx->sx, &xoff,
	    &sx))
		return;
	if (!display_panes_clip(wp->yoff, wp->sy, ctx->oy, ctx->sy, &yoff,
	    &sy))
		return;
	if (ctx->statustop)
		yoff += ctx->statuslines;

	u_int pane;
	if (window_pane_index(wp, &pane) != 0)
		return;
	std::string label = std::to_string(pane);
	u_int len = (u_int)label.size();
	if (sx < len)
		return;

	int colour = (int)options_get_number(s->options, w->active == wp ?
	    "display-panes-active-colour" : "display-panes-colour");
	grid_cell fgc = grid_default_cell, bgc = grid_default_cell;
	fgc.fg = colour;
	bgc.bg = colour;
	fgc.flags |= GRID_FLAG_NOPALETTE;
	bgc.flags |= GRID_FLAG_NOPALETTE;

	// A large digit takes five columns and a gap, and five rows, so index 12 needs 12 columns.
	// Smaller panes get the number as plain text.
	if (sx < len * 6 || sy < 5) {
		tty_attributes(tty, &fgc, nullptr);
		tty_cursor(tty, xoff + sx / 2 - len / 2, yoff + sy / 2);
		tty_puts(tty, label.c_str());
		tty_cursor(tty, 0, 0);
		return;
	}

	// Centres the digits: two digits in 40 by 11 cells give px 20 - 6 = 14 and py 5 - 2 = 3. The
	// size test above keeps these unsigned subtractions from wrapping.
	u_int px = sx / 2 - len * 3, py = sy / 2 - 2;
	tty_attributes(tty, &bgc, nullptr);
	for (char ch : label) {
		const char (*glyph)[5] = window_clock_table[ch - '0'];
		for (u_int j = 0; j < 5; j++) {
			for (u_int i = 0; i < 5; i++) {
				if (!glyph[j][i])
					continue;
				tty_cursor(tty, xoff + px + i, yoff + py + j);
				// A space in the background colour paints one block of the digit.
				tty_putc(tty, ' ');
			}
		}
		px += 6;
	}

	std::string size = std::to_string(wp->sx) + "x" +
	    std::to_string(wp->sy);
	// With six rows py is at least 1, which leaves the top row free for the size; with five the
	// digits would start on it. The text gives the pane's full size, not the clipped one.
	if (sy >= 6 && sx >= size.size()) {
		tty_attributes(tty, &fgc, nullptr);
		tty_cursor(tty, xoff + sx - (u_int)size.size(), yoff);
		tty_puts(tty, size.c_str());
	}
	tty_cursor(tty, 0, 0);
}

void
display_panes_draw(client *c, screen_redraw_ctx *ctx)
{
	if (c->session == nullptr)
		return;
	window *w = c->session->curw->window;
	for (window_pane *wp : w->panes) {
		if (window_pane_visible(wp))
			display_panes_draw_pane(ctx, wp);
	}
}

int
display_panes_key(client *c, key_event *event)
{
	auto *data = static_cast<display_panes_data *>(c->overlay_data);
	// One key is one digit, so only indexes 0 to 9 can be chosen. A digit without a pane returns
	// 1, just like a successful choice.
	if (event->key < '0' || event->key > '9')
		return -1;
	if (c->session == nullptr)
		return 1;

	window *w = c->session->curw->window;
	window_pane *wp = window_pane_at_index(w, (u_int)(event->key - '0'));
	if (wp == nullptr)
		return 1;
	server_unzoom_window(w);

	display_panes_run(c, data->template_, wp);
	return 1;
}

void
display_panes_run(client *c, const std::string &template_, window_pane *wp)
{
	// Uses the pane's id, not its index, because the command is queued and indexes can shift
	// before it runs.
	std::string id = "%" + std::to_string(wp->id);
	std::string command = cmd_template_replace(template_.c_str(),
	    id.c_str(), 1);
	cmd_parse_and_append(command.c_str(), c);
}

bool
display_panes_delay(cmdq_item *item, const args *a, client *c, u_int *delay)
{
	if (!args_has(a, 'd')) {
		*delay = (u_int)options_get_number(c->session->options,
		    "display-panes-time");
		return true;
	}
	std::string cause;
	*delay = (u_int)args_strtonum(a, 'd', 0, UINT_MAX, &cause);
	// On a bad -d value the error goes to the item and false is returned; the delay must then not
	// be used.
	if (!cause.empty()) {
		cmdq_error(item, "delay %s", cause.c_str());
		return false;
	}
	return true;
}

void
display_panes_start(client *c, cmdq_item *item, u_int delay,
    const char *template_)
{
	// The overlay takes over this object, and display_panes_free is what releases it.
	auto *data = new display_panes_data;
	data->item = item;
	data->template_ = template_;
	server_client_set_overlay(c, delay, display_panes_draw,
	    display_panes_key, display_panes_free, data);
}
