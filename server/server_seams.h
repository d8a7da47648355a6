// Where the server process and its client records meet pieces that land
// later: status lines and overlays; the per-loop redraw.
//
// Each function is one narrow call. Until its piece lands it does the least
// that keeps the server correct (redraws draw panes only); when the piece
// lands, the body becomes the real call and the callers stay as they are.
#pragma once

#include <string>

struct client;

// ---- Status line, overlay and the per-loop redraw ----

void server_seam_clear_overlay(client *c);
// The per-loop redraw and terminal state of one client with a session, and
// the pass over windows and panes (focus, pane resizes, names). Until the
// client loop lands, a redraw draws the panes of the client's window (no
// borders or status line) and the pass sends each changed pane size at once
// and checks automatic names.
void server_seam_loop_client(client *c);
void server_seam_loop_windows();

