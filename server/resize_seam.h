// What window sizing needs from the status line until it lands: the
// function stands in for status_line_size and is replaced by it.
#pragma once

#include <sys/types.h>

struct client;

// The status lines a client shows (status_line_size).
u_int resize_seam_status_line_size(client *c);
