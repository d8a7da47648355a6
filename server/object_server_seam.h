// What the object model needs from the server process, its clients, the
// command queue, notifications, alerts and the status line, until those
// pieces land. Each function stands in for one call of the later piece and
// is replaced by it; until then they report nothing and touch no client.
#pragma once

#include <sys/time.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "commands/key_code.h"

struct client;
struct cmd_find_state;
struct cmdq_item;
struct environment;
struct mouse_event;
struct proc;
struct session;
struct window;
struct window_pane;
struct winlink;

// Notifications (notify_session, notify_window, notify_session_window,
// notify_pane, notify_client).
void object_seam_notify_session(const char *name, session *s);
void object_seam_notify_window(const char *name, window *w);
void object_seam_notify_session_window(const char *name, session *s,
    window *w);
void object_seam_notify_pane(const char *name, window_pane *wp);
void object_seam_notify_client(const char *name, client *c);

// Pane output for control clients (notify_input).
void object_seam_notify_input(window_pane *wp, const u_char *buf,
    size_t len);

// The key encoder (input_key): 0 when written, -1 when the key cannot be
// encoded.
int object_seam_input_key(window_pane *wp, key_code key, mouse_event *m);

// Alerts: queue an alert of these window flags; check a session's windows.
void object_seam_alerts_queue(window *w, int flags);
void object_seam_alerts_check_session(session *s);

// The server's clients, in list order; until the server's list lands it
// is the list last given to object_seam_set_clients.
std::vector<client *> object_seam_clients();
void object_seam_set_clients(std::vector<client *> list);
// Client fields the server record does not carry yet.
const char *object_seam_client_ttyname(client *c);
environment *object_seam_client_environ(client *c);
timeval object_seam_client_activity(client *c);
void object_seam_client_clear_last_session(client *c);
// The client's key table returns to its default; its view offset, status
// timer and locking follow the terminal and status pieces.
void object_seam_client_reset_key_table(client *c);
void object_seam_tty_update_client_offset(client *c);
void object_seam_tty_update_window_offset(window *w);
void object_seam_status_timer_start(client *c);
void object_seam_lock_session(session *s);
// The session's status position and line count from its options.
void object_seam_status_update_cache(session *s);

// The mouse event of an item's group (the queue keeps none yet).
mouse_event *object_seam_item_mouse(cmdq_item *item);

// The pane, winlink and session under a mouse event (cmd_mouse_pane and
// cmd_mouse_window); null when there is none.
window_pane *object_seam_mouse_pane(mouse_event *m, session **sp,
    winlink **wlp);
winlink *object_seam_mouse_window(mouse_event *m, session **sp);

// The server's proc, whose signal handlers a spawned child clears.
proc *object_seam_server_proc();
