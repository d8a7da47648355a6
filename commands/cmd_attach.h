// Moving a client onto a session: the attach routine that attach-session
// and new-session -A share, and the steps that every command putting a
// client on a session takes (attach-session, new-session, switch-client).
//
// Neither owns anything: the client and session belong to the server, the
// item to its queue. The routine reports its errors to the item itself.
#pragma once

#include "commands/cmd.h"

struct client;
struct cmdq_item;
struct session;

// Attaches the item's client to the session (or window or pane) that
// target names: detach_others detaches the session's other clients
// (with MSG_DETACH_SIGHUP when detach_hangup), read_only makes a first
// attach read-only, cwd (a format, or null) becomes the session's working
// directory, and no_update keeps the session's environment as it is.
cmd_retval cmd_attach_session(cmdq_item *item, const char *target,
    bool detach_others, bool detach_hangup, bool read_only, const char *cwd,
    bool no_update);

// Resolves a session target for attaching or switching: a text holding any
// of pane_chars names a window or pane, anything else (or none) a session,
// preferring one nobody is attached to. 0, or -1 with the error reported.
int cmd_attach_find_target(cmdq_item *item, const char *target,
    const char *pane_chars, cmd_find_state *fs);

// The client now shows s, which it did not before (c->session is already
// set): its key table returns to the default (unless keep_table), its view
// and status timer follow, "client-session-changed" is raised, the session
// records activity and its last-attached time, and the client is redrawn.
void cmd_attach_show_session(client *c, session *s, bool keep_table);

// The client has seen the session's current window: its alert marks go and
// the client becomes the window's latest.
void cmd_attach_seen_current(client *c, session *s);

// Whether an item runs from a repeated key binding, so that the key table
// it is in is kept.
bool cmd_attach_repeating(cmdq_item *item);
