// A client's terminal: what the server believes it shows, and the bytes on
// their way to it.
//
// Each client with a terminal owns one tty (inside the client record). It
// tracks the terminal's cursor, scroll region, margins, modes and current
// attributes so that only differences are sent, and owns the output buffer
// between the server and the descriptor: everything drawn is appended there
// and written when the descriptor is writable. A terminal that falls behind
// by more than eight screenfuls is not fed at all for at least 100
// milliseconds at a time (TTY_BLOCK) and is redrawn whole once it catches
// up.
//
// Life: tty_init when the client identifies, tty_open when it attaches
// (description, events, started), tty_stop_tty/tty_start_tty around suspend
// and lock, tty_close when it exits, tty_free with the client.
//
// tty_write runs one terminal command of a pane (tty_cmd.cpp) on every
// client that shows the pane, after filling the context's view fields for
// that client. Per-cell paths (tty_putn, tty_cmd_cells, tty_attributes with
// nothing changed) allocate nothing.
#pragma once

#include "server/event_owner.h"
#include "terminal/grid.h"
#include "terminal/screen_write.h"
#include "terminal/tty_keys.h"
#include "terminal/tty_term.h"

#include <termios.h>

#include <string>

struct client;
struct screen;
struct window;
struct window_pane;

constexpr int TTY_NOCURSOR = 0x1;
constexpr int TTY_FREEZE = 0x2;
constexpr int TTY_KEYTIMER = 0x4;
constexpr int TTY_UTF8 = 0x8;
constexpr int TTY_STARTED = 0x10;
constexpr int TTY_OPENED = 0x20;
constexpr int TTY_FOCUS = 0x40;
constexpr int TTY_BLOCK = 0x80;
constexpr int TTY_HAVEDA = 0x100;
constexpr int TTY_HAVEDSR = 0x200;

// All mode bits: after an invalidate every mode is sent afresh.
constexpr int TTY_ALL_MODES = 0xffffff;

// The terminal model that a device-attributes reply names.
enum class tty_model { unknown, vt100, vt101, vt102, vt220, vt320, vt420 };

struct tty {
	client *c = nullptr;
	unique_event start_timer;

	u_int sx = 80;
	u_int sy = 24;
	u_int xpixel = 0;
	u_int ypixel = 0;

	u_int cx = UINT_MAX;
	u_int cy = UINT_MAX;
	int cstyle = 0;
	std::string ccolour;

	// The view of a window larger than the terminal.
	int oflag = 0;
	u_int oox = 0;
	u_int ooy = 0;
	u_int osx = 0;
	u_int osy = 0;

	int mode = 0;

	u_int rlower = UINT_MAX;
	u_int rupper = UINT_MAX;
	u_int rleft = UINT_MAX;
	u_int rright = UINT_MAX;

	int fd = -1;
	unique_event event_in;
	unique_evbuffer in;
	unique_event event_out;
	unique_evbuffer out;
	unique_event timer;		// the block timer
	size_t discarded = 0;

	termios tio = {};

	grid_cell cell = grid_default_cell;
	int last_wp = -1;
	grid_cell last_cell = grid_default_cell;

	int flags = 0;

	tty_term *term = nullptr;
	std::string term_name;
	int term_flags = 0;		// features learnt from the client
	tty_model model = tty_model::unknown;

	u_int mouse_last_x = 0;
	u_int mouse_last_y = 0;
	u_int mouse_last_b = 0;
	int mouse_drag_flag = 0;	// 0, or the dragging button + 1
	// Installed by whoever follows a drag (a border resize, a mode's
	// selection): each step, and the end.
	void (*mouse_drag_update)(client *, mouse_event *) = nullptr;
	void (*mouse_drag_release)(client *, mouse_event *) = nullptr;

	unique_event key_timer;		// the escape delay
	std::unique_ptr<tty_key> key_tree;
};

// The output copy log, -1 for none.
extern int tty_log_fd;
void tty_create_log();

int tty_init(tty *tty, client *c, int fd, const char *term);
void tty_resize(tty *tty);
void tty_set_size(tty *tty, u_int sx, u_int sy, u_int xpixel, u_int ypixel);
int tty_open(tty *tty, std::string *cause);
void tty_start_tty(tty *tty);
void tty_stop_tty(tty *tty);
void tty_close(tty *tty);
void tty_free(tty *tty);
void tty_set_type(tty *tty, int flags);
void tty_raw(tty *tty, const char *s);

// Output primitives.
void tty_puts(tty *tty, const char *s);
void tty_putcode(tty *tty, int code);
void tty_putcode1(tty *tty, int code, int a);
void tty_putcode2(tty *tty, int code, int a, int b);
void tty_putcode3(tty *tty, int code, int a, int b, int c);
void tty_putcode_ptr1(tty *tty, int code, const void *a);
void tty_putcode_ptr2(tty *tty, int code, const void *a, const void *b);
void tty_emulate_repeat(tty *tty, int code, int code1, u_int n);
void tty_putc(tty *tty, u_char ch);
void tty_putn(tty *tty, const void *buf, size_t len, u_int width);
void tty_repeat_space(tty *tty, u_int n);
// Bytes straight into the output buffer, no cursor tracking.
void tty_add(tty *tty, const char *buf, size_t len);

void tty_cursor(tty *tty, u_int cx, u_int cy);
void tty_region(tty *tty, u_int rupper, u_int rlower);
void tty_region_off(tty *tty);
void tty_margin(tty *tty, u_int rleft, u_int rright);
void tty_margin_off(tty *tty);
void tty_invalidate(tty *tty);
void tty_update_mode(tty *tty, int mode, const screen *s);
void tty_set_title(tty *tty, const char *title);
void tty_force_cursor_colour(tty *tty, const std::string &colour);

// Attributes and colours (tty_attr.cpp).
void tty_attributes(tty *tty, const grid_cell *gc, window_pane *wp);
void tty_reset(tty *tty);
void tty_default_colours(grid_cell *gc, window_pane *wp);
int tty_try_colour(tty *tty, int colour, const char *type);

// Views and dispatch.
bool tty_window_bigger(tty *tty);
bool tty_window_offset(tty *tty, u_int *ox, u_int *oy, u_int *sx, u_int *sy);
void tty_update_client_offset(client *c);
void tty_update_window_offset(window *w);

// Drawing (tty_draw.cpp, tty_cmd.cpp).
void tty_draw_line(tty *tty, window_pane *wp, screen *s, u_int px, u_int py,
    u_int nx, u_int atx, u_int aty);
void tty_draw_pane(tty *tty, const tty_ctx *ctx, u_int py);
bool tty_is_visible(tty *tty, const tty_ctx *ctx, u_int px, u_int py,
    u_int nx, u_int ny);
bool tty_clamp_line(tty *tty, const tty_ctx *ctx, u_int px, u_int py,
    u_int nx, u_int *i, u_int *x, u_int *rx, u_int *ry);
bool tty_clamp_area(tty *tty, const tty_ctx *ctx, u_int px, u_int py,
    u_int nx, u_int ny, u_int *i, u_int *j, u_int *x, u_int *y, u_int *rx,
    u_int *ry);
void tty_clear_line(tty *tty, window_pane *wp, u_int py, u_int px, u_int nx,
    u_int bg);
void tty_clear_area(tty *tty, window_pane *wp, u_int py, u_int ny, u_int px,
    u_int nx, u_int bg);
bool tty_fake_bce(const tty *tty, window_pane *wp, u_int bg);
// The cell as the terminal can show it (*tmp holds a changed copy).
const grid_cell *tty_check_codeset(const tty *tty, const grid_cell *gc,
    grid_cell *tmp);

// Runs one command on one terminal with the view fields already filled.
void tty_cmd_run(tty_cmd cmd, tty *tty, const tty_ctx *ctx);

// Pane-relative movement.
void tty_cursor_pane(tty *tty, const tty_ctx *ctx, u_int cx, u_int cy);
void tty_region_pane(tty *tty, const tty_ctx *ctx, u_int rupper,
    u_int rlower);
void tty_margin_pane(tty *tty, const tty_ctx *ctx);

// The features the description or the terminal's replies give.
inline int
tty_term_features(const tty *tty)
{
	return tty->term->flags | tty->term_flags;
}
