// How the command queue, notifications and hooks reach target resolution:
// each function is the matching cmd_find_* call (commands/cmd_find.h). The
// queue holds its states through pointers made here.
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
