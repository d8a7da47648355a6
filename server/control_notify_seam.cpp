/*
 * Gives the control-mode notifications empty bodies, so callers link and run with no effect; no
 * argument is read, no state is kept and the calls may come in any order.
 */
#include "server/control_notify_seam.h"

void control_notify_input(client *, window_pane *, const u_char *, size_t) {}
void control_notify_pane_mode_changed(int) {}
void control_notify_window_layout_changed(window *) {}
void control_notify_window_pane_changed(window *) {}
void control_notify_window_unlinked(session *, window *) {}
void control_notify_window_linked(session *, window *) {}
void control_notify_window_renamed(window *) {}
void control_notify_client_session_changed(client *) {}
void control_notify_session_renamed(session *) {}
void control_notify_session_created(session *) {}
void control_notify_session_closed(session *) {}
void control_notify_session_window_changed(session *) {}
