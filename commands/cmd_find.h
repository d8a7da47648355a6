// Target resolution: what kind of object a command's -t or -s names, the
// flags that steer how a target string is resolved, and the resolution
// itself.
//
// A cmd_find_state names a session, winlink, window and pane (any may be
// empty) and a free window index. States are plain values: they hold no
// references, so a state kept across event-loop turns must be checked with
// cmd_find_valid_state before use. cmd_find_target turns a target string
// into a state, relative to the item's current state, its client or the
// marked pane; errors go to the item unless the flags say to be quiet.
#pragma once

#include <sys/types.h>

struct client;
struct cmdq_item;
struct mouse_event;
struct session;
struct window;
struct window_pane;
struct winlink;

enum cmd_find_type {
	CMD_FIND_PANE = 0,
	CMD_FIND_WINDOW = 1,
	CMD_FIND_SESSION = 2,
};

constexpr int CMD_FIND_PREFER_UNATTACHED = 0x1;
constexpr int CMD_FIND_QUIET = 0x2;
constexpr int CMD_FIND_WINDOW_INDEX = 0x4;
constexpr int CMD_FIND_DEFAULT_MARKED = 0x8;
constexpr int CMD_FIND_EXACT_SESSION = 0x10;
constexpr int CMD_FIND_EXACT_WINDOW = 0x20;
constexpr int CMD_FIND_CANFAIL = 0x40;

struct cmd_find_state {
	int flags = 0;
	cmd_find_state *current = nullptr;

	struct session *s = nullptr;
	struct winlink *wl = nullptr;
	struct window *w = nullptr;
	struct window_pane *wp = nullptr;
	int idx = -1;
};

void cmd_find_clear_state(cmd_find_state *fs, int flags);
bool cmd_find_empty_state(const cmd_find_state *fs);
bool cmd_find_valid_state(const cmd_find_state *fs);
void cmd_find_copy_state(cmd_find_state *dst, const cmd_find_state *src);
void cmd_find_log_state(const char *prefix, const cmd_find_state *fs);

void cmd_find_from_session(cmd_find_state *fs, session *s, int flags);
void cmd_find_from_winlink(cmd_find_state *fs, winlink *wl, int flags);
int cmd_find_from_session_window(cmd_find_state *fs, session *s, window *w,
    int flags);
int cmd_find_from_window(cmd_find_state *fs, window *w, int flags);
void cmd_find_from_winlink_pane(cmd_find_state *fs, winlink *wl,
    window_pane *wp, int flags);
int cmd_find_from_pane(cmd_find_state *fs, window_pane *wp, int flags);
int cmd_find_from_nothing(cmd_find_state *fs, int flags);
int cmd_find_from_mouse(cmd_find_state *fs, mouse_event *m, int flags);
int cmd_find_from_client(cmd_find_state *fs, client *c, int flags);

// 0 with fs filled, or -1 (errors reported to item unless quiet). With
// CMD_FIND_CANFAIL a failure returns 0 with whatever was found.
int cmd_find_target(cmd_find_state *fs, cmdq_item *item, const char *target,
    cmd_find_type type, int flags);
client *cmd_find_client(cmdq_item *item, const char *target, bool quiet);
// The most recently active client of the session when it is attached, else
// of every client with a session; null when there is none.
client *cmd_find_best_client(session *s);

// The best session of all (or of those given), as targets choose one when
// the context does not say.
session *cmd_find_best_session(session **slist, u_int ssize, int flags);
// The best session that has window fs->w: 0 with fs->s set, or -1.
int cmd_find_best_session_with_window(cmd_find_state *fs);
// The session for client c, which has none and runs inside a pane of window
// fs->w: 0 with fs->s set, or -1. This build takes the best session with the
// window (cmd_find_current.cpp); the older one first tries the session that
// the client's FERL variable names (older/cmd_find.cpp).
int cmd_find_session_for_pane(cmd_find_state *fs, client *c);
