// Where the command queue meets pieces that land later: the attached
// client's status line. Each function is one narrow call that
// becomes the real one when its piece lands; until then it does the least
// that is right.
#pragma once

#include <string>
#include <vector>

struct client;

// An error for an attached client: a status-line message (until the status
// line lands, an entry in the client's message log).
void cmd_queue_seam_status_message(client *c, const char *text);
