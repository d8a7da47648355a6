// What the session commands need from client terminals until the terminal
// piece lands: the size of a client's terminal, which that piece keeps in
// the client's tty. Until then it is read from the terminal itself.
#pragma once

#include <sys/types.h>

struct client;

// The client's terminal size; 80x24 when it has none or it cannot be read.
void cmd_attach_seam_tty_size(client *c, u_int *sx, u_int *sy);
