// What a mouse event points at: the winlink and pane under it, looked up
// by the ids key handling stored in the event, and where in a pane it
// lies. Each lookup checks that the objects still exist and still belong
// together, since the event may be older than the command that reads it.
#pragma once

#include <sys/types.h>

struct mouse_event;
struct session;
struct window_pane;
struct winlink;

// The winlink under the event: the session's current one when the event
// names no window; null when the event is not valid or its session or
// window is gone. *sp (when given) is the session.
winlink *cmd_mouse_window(const mouse_event *m, session **sp);
// The pane under the event, which must be in that winlink's window; *sp
// and *wlp (when given) are its session and winlink.
window_pane *cmd_mouse_pane(const mouse_event *m, session **sp,
    winlink **wlp);
// The event's position (its last position with last set) relative to the
// pane's top-left corner, counting the client's view offset and a status
// line at the top: 0, or -1 when it lies outside the pane.
int cmd_mouse_at(window_pane *wp, const mouse_event *m, u_int *xp, u_int *yp,
    bool last);
