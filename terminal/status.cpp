// The status state of a client: its screens, geometry and timer. Drawing
// the lines, and what a mouse click on them means, differ between the
// builds (status_current.cpp here).
#include "terminal/status.h"

#include "server/log.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/session.h"

#include <algorithm>

void
status_forget_lines(status_line *sl, u_int first)
{
	// With its text gone, a line no longer matches what status_redraw expands, so it is drawn
	// afresh. A first at or past the limit does nothing.
	for (u_int i = first; i < STATUS_LINES_LIMIT; i++) {
		sl->entries[i].expanded.reset();
		sl->entries[i].ranges.clear();
	}
}

void
status_init(client *c)
{
	status_line *sl = &c->status;

	status_forget_lines(sl, 0);
	// One row is only a start: status_redraw resizes the screen to the real line count.
	screen_init(&sl->screen, c->tty.sx, 1, 0);
	sl->active = &sl->screen;
}

void
status_free(client *c)
{
	status_line *sl = &c->status;

	status_forget_lines(sl, 0);
	// The callback holds a bare client pointer, so the timer must not outlive the client.
	sl->timer.reset();
	sl->pushed.reset();
	sl->references = 0;
	sl->active = nullptr;
	screen_free(&sl->screen);
}

void
status_update_saved(session *s)
{
	s->statuslines = (u_int)options_get_number(s->options, "status");
	if (s->statuslines == 0)
		s->statusat = -1;
	else if (options_get_number(s->options, "status-position") == 0)
		s->statusat = 0;	// top
	else
		s->statusat = 1;
}

u_int
status_line_size(client *c)
{
	// The client's flags win over the session's cached count.
	if (c->flags & (CLIENT_STATUS_OFF | CLIENT_CONTROL))
		return 0;
	return c->session != nullptr ? c->session->statuslines : 0;
}

int
status_at_line(client *c)
{
	session *s = c->session;

	if (c->flags & (CLIENT_STATUS_OFF | CLIENT_CONTROL))
		return -1;
	if (s == nullptr || s->statusat == -1)
		return -1;
	if (s->statusat == 0)
		return 0;
	// At the bottom, 24 rows with 2 status lines give row 22.
	return (int)c->tty.sy - (int)s->statuslines;
}

static void
status_timer_callback(evutil_socket_t, short, void *arg)
{
	auto *c = static_cast<client *>(arg);
	session *s = c->session;

	// status_timer_start also calls this directly, so the timer may still be set. It is armed
	// again below with the interval read anew, which lets a changed option take effect; an
	// interval of 0 leaves it stopped.
	evtimer_del(c->status.timer.get());
	if (s == nullptr)
		return;

	// A message holds back the redraw request but not the timer.
	if (!c->message_string)
		c->flags |= CLIENT_REDRAW_STATUS;

	long long interval = options_get_number(s->options, "status-interval");
	if (interval != 0) {
		timeval tv = { (time_t)interval, 0 };
		evtimer_add(c->status.timer.get(), &tv);
	}
	log_debug("client %p, status interval %d", c, (int)interval);
}

void
status_timer_start(client *c)
{
	status_line *sl = &c->status;

	if (sl->timer != nullptr)
		evtimer_del(sl->timer.get());
	else {
		sl->timer.reset(evtimer_new(proc_event_base(),
		    status_timer_callback, c));
	}
	// Calling the callback at once both asks for a redraw and arms the timer. With the status line
	// off the timer stays stopped.
	if (c->session != nullptr &&
	    options_get_number(c->session->options, "status"))
		status_timer_callback(-1, 0, c);
}

void
status_timer_start_all()
{
	for (client *c : clients)
		status_timer_start(c);
}

void
status_push_screen(client *c)
{
	status_line *sl = &c->status;

	// Only the first push makes a screen; later ones share it and just raise the count.
	if (sl->active == &sl->screen) {
		// Even with the status line off a pushed screen takes a line:
		// a message or prompt is shown there.
		u_int lines = std::max(status_line_size(c), 1u);
		sl->pushed = std::make_unique<screen>();
		screen_init(sl->pushed.get(), c->tty.sx, lines, 0);
		sl->active = sl->pushed.get();
	}
	sl->references++;
}

void
status_pop_screen(client *c)
{
	status_line *sl = &c->status;

	// Two pushes need two pops before the status screen returns. A pop without a push is ignored.
	if (sl->references == 0 || --sl->references != 0)
		return;
	sl->pushed.reset();
	sl->active = &sl->screen;
}
