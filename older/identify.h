// Identify mode of the older build's display-panes: while a client has
// CLIENT_IDENTIFY, its terminal is frozen with the cursor hidden and the
// redraw shows each pane's number over it; a digit key picks that pane,
// any other key, or the timer, ends the mode with none. Ending it calls
// the client's identify callback with the pane picked (or null).
#pragma once

#include <sys/types.h>

struct client;
struct cmd_entry;
struct window_pane;

// Starts (or restarts) identify mode for delay milliseconds; 0 keeps it
// until a key.
void server_client_set_identify(client *c, u_int delay);
// Ends identify mode, if on, with wp (null for none).
void server_client_clear_identify(client *c, window_pane *wp);
void server_client_callback_identify(int fd, short events, void *arg);

// display-panes as the older build has it: identify mode, then the
// template run for the pane picked.
extern const cmd_entry cmd_display_panes_entry_older;
