// What option changes need from pieces that land later: client terminals,
// status lines and alerts. Each function is one narrow call that becomes
// the real one when its piece lands; until then there is nothing for it to
// bring up to date.
#pragma once

struct client;
struct session;

// The client's terminal rebuilds its tree of keys (user-keys changed).
void options_changes_seam_keys_build(client *c);
// The client's status timer starts again (status, status-interval).
void options_changes_seam_status_timer(client *c);
// Every window's silence timer starts again (monitor-silence).
void options_changes_seam_alerts_reset_all();
// The session's status line is saved again for its new size.
void options_changes_seam_status_update_saved(session *s);
