// Alerts: bell, activity and silence in windows.
//
// A pane's bell, its output and a quiet spell of "monitor-silence" seconds
// queue an alert on its window; the queued windows are checked once, on the
// next event-loop turn. The check flags the window's links in the sessions
// where it is not the current window (the status line shows those flags),
// raises the "alert-bell", "alert-activity" or "alert-silence" hook where
// the session's action option says so, and shows a message or rings the
// bell on the session's clients as its visual option says: at most one
// message per session in one check.
//
// A queued window is held by a reference until its check has run.
#pragma once

struct session;
struct window;
struct winlink;

// Adds flags (WINDOW_BELL, WINDOW_ACTIVITY, WINDOW_SILENCE) to the window
// and queues a check when one of them is monitored. Any alert restarts the
// silence timer.
void alerts_queue(window *w, int flags);
// Restarts the silence timer of the window, of every window.
void alerts_reset(window *w);
void alerts_reset_all();
// Checks the alerts pending on every window of the session now.
void alerts_check_session(session *s);
// Whether the session's option name (bell-action, activity-action or
// silence-action) takes alerts from this link.
bool alerts_action_applies(winlink *wl, const char *name);
