// What the command queue, notifications and hooks need from target
// resolution (cmd_find_state and the cmd_find_* operations) until it lands.
//
// The queue holds its target states through pointers made here, so that it
// does not depend on the state's layout. When target resolution lands, each
// body becomes the real call (cmd_find_clear_state, cmd_find_target, ...)
// and the placeholder state in the .cpp goes; callers stay as they are.
//
// Until then there are no sessions, windows or panes to find: every state is
// empty, resolving a target succeeds with an empty state, and there is no
// current client.
#pragma once

#include "commands/cmd_find.h"

struct client;
struct cmd_find_state;
struct cmdq_item;
struct session;
struct window;
struct window_pane;
struct winlink;

// A cleared state of its own; freed with cmd_find_seam_free.
cmd_find_state *cmd_find_seam_new();
void cmd_find_seam_free(cmd_find_state *fs);

void cmd_find_seam_clear(cmd_find_state *fs, int flags);
void cmd_find_seam_copy(cmd_find_state *dst, const cmd_find_state *src);
bool cmd_find_seam_valid(cmd_find_state *fs);
bool cmd_find_seam_empty(cmd_find_state *fs);
// The state's session, window and pane, or null.
session *cmd_find_seam_session(const cmd_find_state *fs);
window *cmd_find_seam_window(const cmd_find_state *fs);
window_pane *cmd_find_seam_pane(const cmd_find_state *fs);

// States from objects: 0, or -1 with the state cleared.
int cmd_find_seam_from_client(cmd_find_state *fs, client *c, int flags);
int cmd_find_seam_from_nothing(cmd_find_state *fs, int flags);
int cmd_find_seam_from_session(cmd_find_state *fs, session *s, int flags);
int cmd_find_seam_from_winlink(cmd_find_state *fs, winlink *wl, int flags);
int cmd_find_seam_from_session_window(cmd_find_state *fs, session *s,
    window *w, int flags);
int cmd_find_seam_from_window(cmd_find_state *fs, window *w, int flags);
int cmd_find_seam_from_pane(cmd_find_state *fs, window_pane *wp, int flags);

// Resolves a target string for an item: 0, or -1 (reported unless quiet).
int cmd_find_seam_target(cmd_find_state *fs, cmdq_item *item,
    const char *target, cmd_find_type type, int flags);
// The client named by target, or the current client when it is null.
client *cmd_find_seam_client(cmdq_item *item, const char *target,
    bool quiet);
