// Where the command queue meets pieces that land later: the attached
// client's pane and status line. Each function is one narrow call that
// becomes the real one when its piece lands; until then it does the least
// that is right.
#pragma once

#include <string>
#include <vector>

struct client;
struct window_pane;

// Output for an attached client: a line added to the active pane of its
// session's current window, in view mode.
void cmd_queue_seam_view_line(client *c, const char *text);
// A line added to a pane in view mode (run-shell output for a pane).
void cmd_queue_seam_pane_view_line(window_pane *wp, const char *text);
// An error for an attached client: a status-line message (until the status
// line lands, an entry in the client's message log).
void cmd_queue_seam_status_message(client *c, const char *text);
