// The older build's target lookup from a client's FERL variable.
#pragma once

struct client;
struct session;

// The session that client c's FERL variable ("socket,pid,session id") names,
// when it was set by this server (its process id is this process's); null
// otherwise.
session *cmd_find_try_FERL(client *c);
