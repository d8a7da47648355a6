// What the message and refresh commands need from client terminals until
// they land: each function stands in for one call and becomes it (the list
// of terminal descriptions with tty_term_describe, tty_set_size, the
// clipboard request through the Ms capability, and panning a view of a
// window larger than the terminal).
#pragma once

#include <sys/types.h>

struct client;
struct cmdq_item;

// Prints every terminal description in use; whether there was one.
bool cmd_message_seam_print_terminals(cmdq_item *item);
// Sets the size of the client's terminal (a control client's, from -C).
void cmd_message_seam_set_size(client *c, u_int sx, u_int sy);
// Asks the client's terminal for its clipboard.
void cmd_message_seam_request_clipboard(client *c);
// Pans the client's view of its current window: stop, or move by adjust
// columns or lines in the direction of one of the keys 'L', 'R', 'U', 'D'.
void cmd_message_seam_pan(client *c, bool stop, int direction, u_int adjust);
