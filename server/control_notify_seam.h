// What notifications tell control-mode clients. Control mode is not here
// yet: these are its functions, standing in as no-ops (control_notify_seam
// .cpp) until it lands and defines them.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct client;
struct session;
struct window;
struct window_pane;

void control_notify_input(client *c, window_pane *wp, const u_char *buf,
    size_t len);
void control_notify_pane_mode_changed(int pane);
void control_notify_window_layout_changed(window *w);
void control_notify_window_pane_changed(window *w);
void control_notify_window_unlinked(session *s, window *w);
void control_notify_window_linked(session *s, window *w);
void control_notify_window_renamed(window *w);
void control_notify_client_session_changed(client *c);
void control_notify_session_renamed(session *s);
void control_notify_session_created(session *s);
void control_notify_session_closed(session *s);
void control_notify_session_window_changed(session *s);
