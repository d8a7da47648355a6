// Panes: one rectangle of a window running one program on a
// pseudo-terminal.
//
// A pane holds its program's description, the pseudo-terminal's descriptor
// and buffered event, the escape-sequence parser that turns the program's
// output into changes of its base screen, the saved grid of the alternate
// screen, a colour palette, an optional output pipe and a stack of pane
// modes whose top screen is shown instead of the base screen. Every pane is
// in its window's list (the order is the pane index order) and in the
// registry `all_window_panes` by id; ids come from a counter that only
// grows.
//
// A window owns its panes: window_add_pane makes one (with no process),
// spawning (server/spawn.h) gives it a program, window_remove_pane and
// window_pane_destroy end it. The pane owns its event, descriptors, parser,
// screens, modes and options; destroying it releases all of them.
#pragma once

#include "commands/key_code.h"
#include "server/event_owner.h"
#include "terminal/grid.h"
#include "terminal/screen.h"
#include "terminal/style.h"

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct client;
struct cmd_find_state;
struct cmdq_item;
struct input_ctx;
struct input_pane;
struct layout_cell;
struct mouse_event;
struct options;
struct session;
struct args;
struct window;
struct window_mode;
struct window_pane;
struct winlink;

constexpr int PANE_REDRAW = 0x1;
constexpr int PANE_FOCUSED = 0x4;
constexpr int PANE_RESIZE = 0x8;
constexpr int PANE_RESIZEFORCE = 0x10;
constexpr int PANE_FOCUSPUSH = 0x20;
constexpr int PANE_INPUTOFF = 0x40;
constexpr int PANE_CHANGED = 0x80;
constexpr int PANE_EXITED = 0x100;
constexpr int PANE_STATUSREADY = 0x200;
constexpr int PANE_STATUSDRAWN = 0x400;
constexpr int PANE_EMPTY = 0x800;
constexpr int PANE_STYLECHANGED = 0x1000;
constexpr int PANE_RESIZED = 0x2000;

// The pseudo-terminal is read at most this much at a time, and at most
// WINDOW_PANE_READS times each time the loop finds it readable, so that one
// busy pane cannot keep the loop on itself for long. The reads of one
// wakeup go into one buffer and are parsed together.
constexpr size_t WINDOW_PANE_READ_MAX = 4096;
constexpr int WINDOW_PANE_READS = 4;

// The pseudo-terminal's events. What the pane sends its program (keys,
// replies, pastes) goes through a buffered event; what the program writes
// is read straight into a buffer of the pane's own and parsed where it
// lies, without passing through an event buffer. A pipe (pipe-pane) takes
// its copy from the same buffer before the parser. Behaves as the buffered
// event for writers: get() gives it, reset() ends both.
struct window_pane_event {
	unique_bufferevent out;		// to the program
	unique_event in;		// the program's output is readable

	// What was read and not yet taken by the parser (which today
	// takes everything it is given, so this is empty between reads).
	std::unique_ptr<u_char[]> buf;
	size_t len = 0;

	bufferevent *get() const { return out.get(); }
	void
	reset()
	{
		in.reset();
		out.reset();
		len = 0;
	}
	bool operator==(std::nullptr_t) const { return out == nullptr; }
};

// One mode on a pane's stack. The mode owns data; screen is the mode's.
struct window_mode_entry {
	window_pane *wp = nullptr;
	const window_mode *mode = nullptr;
	void *data = nullptr;
	struct screen *screen = nullptr;
	u_int prefix = 1;
};

struct window_pane {
	u_int id = 0;
	u_int active_point = 0;

	struct window *window = nullptr;
	struct options *options = nullptr;

	struct layout_cell *layout_cell = nullptr;
	struct layout_cell *saved_layout_cell = nullptr;

	u_int sx = 0;
	u_int sy = 0;
	u_int osx = 0;
	u_int osy = 0;
	u_int xoff = 0;
	u_int yoff = 0;

	int flags = 0;

	std::vector<std::string> argv;	// empty for the shell
	std::string shell;		// empty for none
	std::string cwd;		// empty for none

	pid_t pid = -1;
	char tty[32] = {};
	int status = 0;

	int fd = -1;
	window_pane_event event;
	u_int disabled = 0;	// modes holding back reading (copy mode)
	unique_event resize_timer;

	input_ctx *ictx = nullptr;
	std::unique_ptr<input_pane> input_owner;	// the parser's view of us

	struct style cached_style = style_default;
	struct style cached_active_style = style_default;
	std::unique_ptr<int[]> palette;	// 256 entries; 0 is unset

	int pipe_fd = -1;
	unique_bufferevent pipe_event;
	size_t pipe_offset = 0;

	struct screen *screen = nullptr;	// &base or the top mode's
	struct screen base;
	struct screen status_screen;
	size_t status_size = 0;

	u_int saved_cx = UINT_MAX;
	u_int saved_cy = UINT_MAX;
	grid *saved_grid = nullptr;
	grid_cell saved_cell = grid_default_cell;

	std::vector<std::unique_ptr<window_mode_entry>> modes;	// top first
	unique_event modetimer;
	time_t modelast = 0;

	std::string searchstr;	// empty for none
	int searchregex = 0;
};

using window_pane_tree = std::map<u_int, window_pane *>;
extern window_pane_tree all_window_panes;
extern u_int next_window_pane_id;

window_pane *window_add_pane(window *w, window_pane *other, u_int hlimit,
    int flags);
void window_remove_pane(window *w, window_pane *wp);
void window_destroy_panes(window *w);
void window_pane_destroy(window_pane *wp);
window_pane *window_pane_find_by_id(u_int id);
window_pane *window_pane_find_by_id_str(const char *s);
bool window_pane_visible(window_pane *wp);
// Whether some client draws the pane as it changes: an attached client with
// a terminal (not a control client), not suspended, whose session's current
// window is the pane's window. Whether the pane is zoomed away or its
// client is waiting for a redraw does not count: such a client is skipped
// when the commands are sent. The write context asks once when it starts,
// and builds terminal commands only when this is true.
bool window_pane_shown(const window_pane *wp);

void window_pane_resize(window_pane *wp, u_int sx, u_int sy);
// Tells the pseudo-terminal the size; 0, or -1 when the ioctl failed.
int window_pane_send_resize(window_pane *wp, int yadjust);

int window_pane_set_mode(window_pane *wp, const window_mode *mode,
    cmd_find_state *fs, args *a);
void window_pane_reset_mode(window_pane *wp);
void window_pane_reset_mode_all(window_pane *wp);

int window_pane_key(window_pane *wp, client *c, session *s, winlink *wl,
    key_code key, mouse_event *m);

void window_pane_alternate_on(window_pane *wp, grid_cell *gc, int cursor);
void window_pane_alternate_off(window_pane *wp, grid_cell *gc, int cursor);

void window_pane_set_palette(window_pane *wp, u_int n, int colour);
void window_pane_unset_palette(window_pane *wp, u_int n);
void window_pane_reset_palette(window_pane *wp);
int window_pane_get_palette(window_pane *wp, int c);

u_int window_pane_search(window_pane *wp, const char *term, bool regex,
    bool ignore);

window_pane *window_pane_find_up(window_pane *wp);
window_pane *window_pane_find_down(window_pane *wp);
window_pane *window_pane_find_left(window_pane *wp);
window_pane *window_pane_find_right(window_pane *wp);

bool window_pane_destroy_ready(window_pane *wp);
int window_pane_start_input(window_pane *wp, cmdq_item *item,
    std::string *cause);

// The pseudo-terminal's events: set up on fd by spawning.
void window_pane_set_event(window_pane *wp);
// Feeds what the pane's read buffer holds to the pipe and the parser; the
// read callback calls it after each read.
void window_pane_read(window_pane *wp);
// Reads and parses everything the pseudo-terminal still holds (a pane whose
// program has gone keeps its last output).
void window_pane_drain(window_pane *wp);
// Stops and restarts reading the program's output (a mode holding it back).
void window_pane_read_disable(window_pane *wp);
void window_pane_read_enable(window_pane *wp);
// The pseudo-terminal closed.
void window_pane_exited(window_pane *wp);

// The parser's view of the pane: what escape sequences change outside its
// screen.
std::unique_ptr<input_pane> window_pane_make_input(window_pane *wp);
