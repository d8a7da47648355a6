// Spawning: starting a pane's program on a new pseudo-terminal, in a new
// window, a new pane next to another, or in a pane or window being
// respawned.
//
// The commands that create windows and panes fill one spawn_context and
// call spawn_window or spawn_pane; both return the new or respawned object,
// or null with a message in *cause. A failure leaves the session and window
// as they were, except that with SPAWN_KILL a replaced window stays
// unlinked and a respawned pane or window has already lost its old program
// (and, for a window, its other panes).
#pragma once

#include <string>
#include <vector>

struct client;
struct cmdq_item;
struct environment;
struct layout_cell;
struct session;
struct window_pane;
struct winlink;

constexpr int SPAWN_KILL = 0x1;
constexpr int SPAWN_DETACHED = 0x2;
constexpr int SPAWN_RESPAWN = 0x4;
constexpr int SPAWN_BEFORE = 0x8;
constexpr int SPAWN_NONOTIFY = 0x10;
constexpr int SPAWN_FULLSIZE = 0x20;
constexpr int SPAWN_EMPTY = 0x40;

struct spawn_context {
	cmdq_item *item = nullptr;

	struct session *s = nullptr;
	winlink *wl = nullptr;
	client *tc = nullptr;

	window_pane *wp0 = nullptr;
	layout_cell *lc = nullptr;

	const char *name = nullptr;		// a format, or null
	std::vector<std::string> argv;		// empty for none
	environment *environ = nullptr;		// extra entries, or null

	int idx = -1;
	const char *cwd = nullptr;		// a format, or null

	int flags = 0;
};

winlink *spawn_window(spawn_context *sc, std::string *cause);
// A new window for new-window: spawn_window in this build
// (spawn_current.cpp); the older build makes it as its session_new does
// (older/session.cpp).
winlink *spawn_new_window(spawn_context *sc, std::string *cause);
window_pane *spawn_pane(spawn_context *sc, std::string *cause);
