// Messages on the status line: shown for "display-time" milliseconds on the
// last line of the status area, over a pushed screen.
#include "terminal/status.h"

#include "server/log.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/xmalloc.h"
#include "terminal/screen_write.h"

#include <algorithm>
#include <cstdarg>

// Message and prompt share this switch. While an overlay is drawn the off case leaves both flags
// set, so closing a message does not unfreeze the terminal beneath the overlay.
void
status_freeze(client *c, bool on)
{
	if (on)
		c->tty.flags |= (TTY_NOCURSOR | TTY_FREEZE);
	else if (c->overlay_draw == nullptr)
		c->tty.flags &= ~(TTY_NOCURSOR | TTY_FREEZE);
}

static void
status_message_callback(evutil_socket_t, short, void *arg)
{
	status_message_clear(static_cast<client *>(arg));
}

void
status_message_set(client *c, const char *fmt, ...)
{
	// An earlier message is closed first, so that its timer stops and its screen is popped before
	// a new one is pushed.
	status_message_clear(c);
	status_push_screen(c);

	va_list ap;
	va_start(ap, fmt);
	c->message_string = xvstrformat(fmt, ap);
	va_end(ap);
	server_client_add_message(c, "%s", c->message_string->c_str());

	options *oo = c->session != nullptr ? c->session->options :
	    global_s_options;
	long long delay = options_get_number(oo, "display-time");
	// A "display-time" of 0 arms no timer: the message then stays until something else clears it.
	if (delay > 0) {
		if (c->message_timer == nullptr) {
			c->message_timer.reset(evtimer_new(proc_event_base(),
			    status_message_callback, c));
		}
		// Milliseconds are split into seconds and microseconds: 1500 gives 1 and 500000.
		timeval tv = { (time_t)(delay / 1000),
		    (suseconds_t)((delay % 1000) * 1000) };
		evtimer_del(c->message_timer.get());
		evtimer_add(c->message_timer.get(), &tv);
	}

	status_freeze(c, true);
	c->flags |= CLIENT_REDRAW_STATUS;
}

void
status_message_clear(client *c)
{
	// Without a message there is no screen of its own to pop, so a second call changes nothing.
	if (!c->message_string)
		return;
	c->message_string.reset();
	if (c->message_timer != nullptr)
		evtimer_del(c->message_timer.get());

	status_freeze(c, false);
	c->flags |= CLIENT_REDRAW_ALL;	// pane output may have waited
	status_pop_screen(c);
}

bool
status_message_redraw(client *c)
{
	status_line *sl = &c->status;
	u_int sx = c->tty.sx, sy = c->tty.sy;

	if (sx == 0 || sy == 0)
		return false;
	// Only a message's own pushed screen is drawn here.
	if (!c->message_string || sl->active == &sl->screen)
		return false;

	u_int lines = std::max(status_line_size(c), 1u);
	// The last drawing is kept until the return, for the comparison there. active must move to the
	// new screen because the old one is destroyed with this variable.
	std::unique_ptr<screen> old = std::move(sl->pushed);
	sl->pushed = std::make_unique<screen>();
	screen_init(sl->pushed.get(), sx, lines, 0);
	sl->active = sl->pushed.get();

	const char *text = c->message_string->c_str();
	size_t len = std::min<size_t>(screen_write_strlen("%s", text), sx);
	grid_cell gc;
	options *oo = c->session != nullptr ? c->session->options :
	    global_s_options;
	style_apply(&gc, oo, "message-style");

	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, sl->active);
	// Copies the rows above the message from the normal status screen; with one line this is zero
	// rows.
	screen_write_fast_copy(&ctx, &sl->screen, 0, 0, sx, lines - 1);
	screen_write_cursormove(&ctx, 0, lines - 1, false);
	// The whole row is filled first, so the message style reaches the right edge behind a short
	// text.
	for (u_int x = 0; x < sx; x++)
		screen_write_putc(&ctx, &gc, ' ');
	screen_write_cursormove(&ctx, 0, lines - 1, false);
	screen_write_nputs(&ctx, len, &gc, "%s", text);
	screen_write_stop(&ctx);

	return grid_compare(sl->active->grid, old->grid) != 0;
}
