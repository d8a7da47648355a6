// Windows and winlinks.
//
// A window is a set of panes (server/window_pane.h) laid out by a layout
// tree, with a name, a size and its own options. Sessions show windows
// through winlinks: a winlink puts one window at one index of one session;
// one window may be linked into several sessions, or at several indexes of
// one session. Every window is in the registry `windows` by id; ids come
// from a counter that only grows.
//
// A window holds one reference per winlink plus one for each transient
// holder (alerts, notifications) and is destroyed, with its panes, as soon
// as the last reference goes (window_remove_ref). A session owns its
// winlinks; a window owns its panes, layout trees, options and name.
#pragma once

#include "server/event_owner.h"
#include "terminal/grid.h"

#include <sys/time.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/session.h"

struct client;
struct layout_cell;
struct options;
struct window_pane;

// Alert flags, the same bits on windows and winlinks.
constexpr int WINLINK_BELL = 0x1;
constexpr int WINLINK_ACTIVITY = 0x2;
constexpr int WINLINK_SILENCE = 0x4;
constexpr int WINLINK_ALERTFLAGS = WINLINK_BELL | WINLINK_ACTIVITY |
    WINLINK_SILENCE;

constexpr int WINDOW_BELL = 0x1;
constexpr int WINDOW_ACTIVITY = 0x2;
constexpr int WINDOW_SILENCE = 0x4;
constexpr int WINDOW_ZOOMED = 0x8;
constexpr int WINDOW_WASZOOMED = 0x10;
constexpr int WINDOW_ALERTFLAGS = WINDOW_BELL | WINDOW_ACTIVITY |
    WINDOW_SILENCE;

// Cell size in pixels when the terminal gives none.
constexpr u_int DEFAULT_XPIXEL = 16;
constexpr u_int DEFAULT_YPIXEL = 32;

struct winlink {
	int idx = 0;
	struct session *session = nullptr;
	struct window *window = nullptr;
	int flags = 0;

	// The older build's status line keeps each window's text as last
	// drawn, its width and its style.
	std::string status_text;
	u_int status_width = 0;
	grid_cell status_cell = grid_default_cell;
};

struct window {
	u_int id = 0;
	struct client *latest = nullptr;

	std::string name;
	unique_event name_event;
	timeval name_time = {};

	unique_event alerts_timer;
	unique_event offset_timer;

	timeval activity_time = {};

	window_pane *active = nullptr;
	window_pane *last = nullptr;
	std::vector<window_pane *> panes;	// in pane index order

	int lastlayout = -1;
	layout_cell *layout_root = nullptr;
	layout_cell *saved_layout_root = nullptr;
	std::string old_layout;		// empty for none

	u_int sx = 0;
	u_int sy = 0;
	u_int xpixel = DEFAULT_XPIXEL;
	u_int ypixel = DEFAULT_YPIXEL;

	int flags = 0;

	int alerts_queued = 0;

	struct options *options = nullptr;

	u_int references = 0;
	std::vector<winlink *> winlinks;	// every link that shows it
};

using window_tree = std::map<u_int, window *>;
extern window_tree windows;
extern u_int next_window_id;
extern u_int next_active_point;

// Winlinks of a session.
winlink *winlink_find_by_window(winlinks *wwl, window *w);
winlink *winlink_find_by_window_id(winlinks *wwl, u_int id);
winlink *winlink_find_by_index(winlinks *wwl, int idx);
u_int winlink_count(winlinks *wwl);
winlink *winlink_add(winlinks *wwl, int idx);
void winlink_set_window(winlink *wl, window *w);
void winlink_remove(winlinks *wwl, winlink *wl);
winlink *winlink_next(winlink *wl);
winlink *winlink_previous(winlink *wl);
winlink *winlink_next_by_number(winlink *wl, session *s, int n);
winlink *winlink_previous_by_number(winlink *wl, session *s, int n);
void winlink_stack_push(winlink_stack *stack, winlink *wl);
void winlink_stack_remove(winlink_stack *stack, winlink *wl);
void winlink_clear_flags(winlink *wl);
int winlink_shuffle_up(session *s, winlink *wl);

// Windows.
window *window_create(u_int sx, u_int sy, u_int xpixel, u_int ypixel);
window *window_find_by_id(u_int id);
window *window_find_by_id_str(const char *s);
void window_add_ref(window *w, const char *from);
void window_remove_ref(window *w, const char *from);
void window_set_name(window *w, const char *new_name);
// xpixel and ypixel: 0 means the default, -1 keeps the current value.
void window_resize(window *w, u_int sx, u_int sy, int xpixel, int ypixel);
void window_update_activity(window *w);
bool window_has_pane(window *w, window_pane *wp);
u_int window_count_panes(window *w);

int window_set_active_pane(window *w, window_pane *wp, int notify);
void window_lost_pane(window *w, window_pane *wp);
void window_redraw_active_switch(window *w, window_pane *wp);
window_pane *window_get_active_at(window *w, u_int x, u_int y);
window_pane *window_find_string(window *w, std::string_view s);
window_pane *window_pane_at_index(window *w, u_int idx);
window_pane *window_pane_next_by_number(window *w, window_pane *wp,
    u_int n);
window_pane *window_pane_previous_by_number(window *w, window_pane *wp,
    u_int n);
int window_pane_index(window_pane *wp, u_int *i);

int window_zoom(window_pane *wp);
int window_unzoom(window *w);
int window_push_zoom(window *w, int flag);
int window_pop_zoom(window *w);

// The flag characters of a winlink ("#!~*-MZ" as they apply), in a buffer
// that the next call overwrites.
const char *window_printable_flags(winlink *wl);
