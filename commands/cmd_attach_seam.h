// What the session commands need from pieces that land later: the size of
// a client's terminal, which the terminal piece keeps in the client's tty
// (until then it is read from the terminal itself), and whether a key table
// exists (until key tables land, the default tables are the only ones).
#pragma once

#include <sys/types.h>

struct client;

// The client's terminal size; 80x24 when it has none or it cannot be read.
void cmd_attach_seam_tty_size(client *c, u_int *sx, u_int *sy);

// Whether the key table of that name exists.
bool cmd_attach_seam_key_table_exists(const char *name);
