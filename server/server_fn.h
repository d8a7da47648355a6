// Server-wide operations on everything attached to a session, window or
// pane at once: redraw marks for clients, linking and unlinking windows
// with what follows for sessions and clients, destroying sessions, killing
// windows and panes, the end of a pane's program, and the one marked pane.
//
// Redraw marks only set client flags; drawing happens in the server loop.
#pragma once

#include "commands/cmd_find.h"

#include <string>

struct client;
struct session;
struct window;
struct window_pane;
struct winlink;

// The marked pane, or a cleared state.
extern cmd_find_state marked_pane;

void server_redraw_client(client *c);
void server_status_client(client *c);
void server_redraw_session(session *s);
void server_redraw_session_group(session *s);
void server_status_session(session *s);
void server_status_session_group(session *s);
void server_redraw_window(window *w);
void server_redraw_window_borders(window *w);
void server_status_window(window *w);

void server_unzoom_window(window *w);
// Links the window of srcwl into dst at dstidx (-1: the first free index
// from base-index); 0, or -1 with *cause set.
int server_link_window(session *src, winlink *srcwl, session *dst,
    int dstidx, int killflag, int selectflag, std::string *cause);
void server_unlink_window(session *s, winlink *wl);
void server_destroy_session(session *s);
void server_destroy_session_group(session *s);
void server_check_unattached();
void server_kill_window(window *w);
void server_kill_pane(window_pane *wp);
void server_destroy_pane(window_pane *wp, int notify);

void server_set_marked(session *s, winlink *wl, window_pane *wp);
void server_clear_marked();
bool server_is_marked(session *s, winlink *wl, window_pane *wp);
bool server_check_marked();
