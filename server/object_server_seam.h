// What the object model needs from pieces that land later: alerts and status
// lines. Each function stands in for one call of the later
// piece and is replaced by it; until then it does the least that is right.
#pragma once

#include "commands/key_code.h"

struct client;
struct cmdq_item;
struct mouse_event;
struct session;
struct window;
struct window_pane;
struct winlink;

// Alerts: queue an alert of these window flags; check a session's windows.
void object_seam_alerts_queue(window *w, int flags);
void object_seam_alerts_check_session(session *s);

// Status lines: the client's status timer, and a session's status
// position and line count cached from its options (status_update_saved,
// done for real meanwhile: window sizing needs the line count).
void object_seam_status_timer_start(client *c);
void object_seam_status_update_saved(session *s);
