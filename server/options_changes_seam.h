// What option changes need from pieces that land later: client terminals. Each function is one narrow call that becomes
// the real one when its piece lands; until then there is nothing for it to
// bring up to date.
#pragma once

struct client;

// The client's terminal rebuilds its tree of keys (user-keys changed).
void options_changes_seam_keys_build(client *c);
