// Alerts: queuing windows, the silence timer and the check pass.
#include "server/alerts.h"

#include "server/log.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "terminal/status.h"
#include "terminal/tty.h"

#include <list>

namespace {

// The choices of the action and visual options.
enum alerts_action { ALERT_NONE, ALERT_ANY, ALERT_CURRENT, ALERT_OTHER };
// These values are compared directly with the numbers the options return, so their order has to
// match the order of the option choices.
enum alerts_visual { VISUAL_OFF, VISUAL_ON, VISUAL_BOTH };

// The windows waiting for the check, in the order they were queued; each
// holds a reference.
std::list<window *> alerts_list;
// A check is scheduled.
bool alerts_fired;

// One kind of alert and the options that steer it.
struct alerts_kind {
	int flag;
	int winlink_flag;
	const char *type;	// in the message
	const char *hook;
	const char *action;
	const char *visual;
	bool repeats;		// raised again on a link already flagged
};

// The order decides which message wins, because alerts_check_all walks the table from the top: a
// session that gets both a bell and activity from one window shows the bell.
const alerts_kind alerts_kinds[] = {
	{ WINDOW_BELL, WINLINK_BELL, "Bell", "alert-bell", "bell-action",
	    "visual-bell", true },
	{ WINDOW_ACTIVITY, WINLINK_ACTIVITY, "Activity", "alert-activity",
	    "activity-action", "visual-activity", false },
	{ WINDOW_SILENCE, WINLINK_SILENCE, "Silence", "alert-silence",
	    "silence-action", "visual-silence", false },
};

// Is the alert of this flag monitored in the window?
bool
alerts_monitored(window *w, int flag)
{
	switch (flag) {
	case WINDOW_BELL:
		return options_get_number(w->options, "monitor-bell") != 0;
	case WINDOW_ACTIVITY:
		return options_get_number(w->options, "monitor-activity") != 0;
	case WINDOW_SILENCE:
		return options_get_number(w->options, "monitor-silence") != 0;
	}
	return false;
}

// Walks all clients for those showing the link's session, leaving out control clients. Off only
// rings, on only shows the text and both does the two, because off is the one choice that skips
// the message.
void
alerts_set_message(winlink *wl, const char *type, const char *option)
{
	session *s = wl->session;
	long long visual = options_get_number(s->options, option);

	for (client *c : clients) {
		if (c->session != s || (c->flags & CLIENT_CONTROL))
			continue;
		if (visual == VISUAL_OFF || visual == VISUAL_BOTH)
			tty_putcode(&c->tty, TTYC_BEL);
		if (visual == VISUAL_OFF)
			continue;
		if (s->curw == wl)
			status_message_set(c, "%s in current window", type);
		else
			status_message_set(c, "%s in window %d", type, wl->idx);
	}
}

// Checks one kind of alert on the window; its flag when it was handled.
int
alerts_check(window *w, const alerts_kind &kind)
{
	// The complement is non-zero when the window lacks this kind's flag, so an alert that is not
	// pending ends here before its option is read.
	if ((~w->flags & kind.flag) || !alerts_monitored(w, kind.flag))
		return 0;

	for (winlink *wl : w->winlinks) {
		if (!kind.repeats && (wl->flags & kind.winlink_flag))
			continue;
		session *s = wl->session;
		// A link that is current gets no flag, so a non-repeating kind is not held back there by
		// the test above.
		if (s->curw != wl) {
			wl->flags |= kind.winlink_flag;
			server_status_session(s);
		}
		if (!alerts_action_applies(wl, kind.action))
			continue;
		// Raised before the SESSION_ALERTED test, so the hook still runs for a link whose message
		// is suppressed.
		notify_winlink(kind.hook, wl);
		if (s->flags & SESSION_ALERTED)
			continue;
		s->flags |= SESSION_ALERTED;
		alerts_set_message(wl, kind.type, kind.visual);
	}
	return kind.flag;
}

// Collects the flags of the kinds that were pending and monitored, even when no link's action
// option accepted them.
int
alerts_check_all(window *w)
{
	int alerts = 0;
	for (const alerts_kind &kind : alerts_kinds)
		alerts |= alerts_check(w, kind);
	return alerts;
}

// A check starts: every session may show one message again.
void
alerts_check_start()
{
	for (const auto &[name, s] : sessions)
		s->flags &= ~SESSION_ALERTED;
}

void
alerts_callback(evutil_socket_t, short, void *)
{
	alerts_check_start();
	while (!alerts_list.empty()) {
		window *w = alerts_list.front();
		// The queue's reference outlives the list entry and keeps the window valid through the
		// check and the clearing of its fields; it must be dropped last.
		alerts_list.pop_front();

		int alerts = alerts_check_all(w);
		log_debug("@%u alerts check, alerts %#x", w->id, alerts);

		w->alerts_queued = 0;
		w->flags &= ~WINDOW_ALERTFLAGS;
		window_remove_ref(w, __func__);
	}
	// Stays true during the loop, so another window queued meanwhile joins this pass instead of
	// scheduling a second one.
	alerts_fired = false;
}

void
alerts_timer(evutil_socket_t, short, void *arg)
{
	auto *w = static_cast<window *>(arg);
	log_debug("@%u alerts timer expired", w->id);
	// Queuing also restarts the timer, so a window that stays quiet raises silence again after
	// each interval.
	alerts_queue(w, WINDOW_SILENCE);
}

}

bool
alerts_action_applies(winlink *wl, const char *name)
{
	switch (options_get_number(wl->session->options, name)) {
	case ALERT_ANY:
		return true;
	case ALERT_CURRENT:
		return wl == wl->session->curw;
	case ALERT_OTHER:
		return wl != wl->session->curw;
	}
	return false;
}

void
alerts_reset(window *w)
{
	if (w->alerts_timer == nullptr) {
		w->alerts_timer.reset(evtimer_new(proc_event_base(),
		    alerts_timer, w));
	}
	// Withdraws a pending silence alert. alerts_queue therefore calls this before it adds its
	// flags; the other order would wipe out the silence it is queuing.
	w->flags &= ~WINDOW_SILENCE;
	evtimer_del(w->alerts_timer.get());

	timeval tv = { (time_t)options_get_number(w->options,
	    "monitor-silence"), 0 };
	log_debug("@%u alerts timer reset %u", w->id, (u_int)tv.tv_sec);
	// With monitor-silence at 0 the timer stays deleted.
	if (tv.tv_sec != 0)
		evtimer_add(w->alerts_timer.get(), &tv);
}

void
alerts_reset_all()
{
	for (const auto &[id, w] : windows)
		alerts_reset(w);
}

void
alerts_queue(window *w, int flags)
{
	alerts_reset(w);

	if ((w->flags & flags) != flags) {
		w->flags |= flags;
		log_debug("@%u alerts flags added %#x", w->id, flags);
	}

	// The flags stay on the window even if nothing is monitored, which only prevents the
	// scheduling of a check.
	bool monitored = false;
	for (const alerts_kind &kind : alerts_kinds) {
		if ((flags & kind.flag) && alerts_monitored(w, kind.flag))
			monitored = true;
	}
	if (!monitored)
		return;

	if (!w->alerts_queued) {
		w->alerts_queued = 1;
		alerts_list.push_back(w);
		window_add_ref(w, __func__);
	}
	if (!alerts_fired) {
		log_debug("alerts check queued (by @%u)", w->id);
		// A zero timeout runs the check from the event loop rather than inside the caller, and
		// lets several alerts share one pass.
		timeval tv = { 0, 0 };
		event_base_once(proc_event_base(), -1, EV_TIMEOUT,
		    alerts_callback, nullptr, &tv);
		alerts_fired = true;
	}
}

// Unlike alerts_callback this neither clears the window flags nor empties the queue, so a queued
// window is still checked later.
void
alerts_check_session(session *s)
{
	alerts_check_start();
	for (const auto &[idx, wl] : s->windows)
		alerts_check_all(wl->window);
}
