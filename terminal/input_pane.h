// What the escape-sequence parser needs from the pane that owns it.
//
// The parser never reaches into a pane: everything a handler does outside
// the screen (replies to the program, the bell, the alternate screen, the
// colour palette, titles and names shown on status lines, the clipboard and
// paste buffers, the pane's options) goes through this interface. The pane
// of the object model implements it; the headless test fixture implements
// it over a bare screen and records what the parser asked for.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct event_base;
struct grid_cell;
struct screen;
struct window_pane;

struct input_pane {
	virtual ~input_pane() = default;

	// The pane as terminal output knows it (null when there is none: the
	// write context then sends nothing anywhere) and its id for the log.
	virtual window_pane *pane() = 0;
	virtual u_int id() = 0;

	// The screen the program writes to, whether or not a mode is shown
	// over it, and whether one is (then terminals are not drawn on).
	virtual screen *base() = 0;
	virtual bool mode_active() = 0;

	// The event loop for the string timer; null for none.
	virtual event_base *event_loop() = 0;

	// The program wrote these bytes: window activity, the pane's changed
	// mark and the pane-output notification.
	virtual void output(const u_char *buf, size_t len) = 0;

	// Bytes for the program's terminal input (replies to requests).
	virtual void reply(const char *buf, size_t len) = 0;

	// Size of the pane, as the program sees it.
	virtual void size(u_int *sx, u_int *sy) = 0;

	// A bell: an alert on the window.
	virtual void bell() = 0;

	// The alternate screen, given the parser's current cell (saved and
	// restored with it) and whether the cursor is saved and restored too.
	virtual void alternate_on(grid_cell *gc, bool cursor) = 0;
	virtual void alternate_off(grid_cell *gc, bool cursor) = 0;

	// Focus reporting was switched on: report the current focus again.
	virtual void focus_push() = 0;

	// The title or path changed: redraw the window's status.
	virtual void status_changed() = 0;

	// The colour palette: set entry n (0-255) to an RGB colour, unset it,
	// or drop the whole palette.
	virtual void palette_set(u_int n, int colour) = 0;
	virtual void palette_unset(u_int n) = 0;
	virtual void palette_reset() = 0;

	// Default colours set by the program: style is "fg=#rrggbb" or
	// "bg=#rrggbb", appended to the pane's window-style and
	// window-active-style; the pane is redrawn with them.
	virtual void default_colours(const char *style) = 0;

	// Renaming the window (ESC k): whether allow-rename is on; an empty
	// name removes the window's own automatic-rename setting, any other
	// renames the window and turns automatic-rename off.
	virtual bool allow_rename() = 0;
	virtual void rename_window(const char *name) = 0;

	// The clipboard (OSC 52): whether set-clipboard is on; the newest paste
	// buffer (false when there is none); new clipboard contents, which
	// raise pane-set-clipboard and become an automatic paste buffer.
	virtual bool clipboard_allowed() = 0;
	virtual bool paste_top(std::string *data) = 0;
	virtual void clipboard_set(const u_char *data, size_t len) = 0;
};
