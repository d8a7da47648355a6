// The status line of a client, and the messages shown on it.
//
// Each attached client shows up to five status lines, drawn from the
// session's "status-format" array into the client's status screen with
// format drawing; each line keeps its last expanded text (a line whose
// text did not change is not drawn again) and its clickable ranges. A
// timer asks for a redraw every "status-interval" seconds. A message or
// the prompt covers the status lines by pushing a screen of their own,
// which becomes the active screen until the last push is popped.
//
// Drawing here only fills the client's screens; putting the active screen
// on the terminal, and when, is the redraw's business: the timer and the
// messages only set the client's redraw flags.
//
// The status state lives in the client from status_init (client creation)
// to status_free (client lost) and owns its screens, texts and timer.
#pragma once

#include "server/event_owner.h"
#include "terminal/screen.h"
#include "terminal/style.h"

#include <memory>
#include <optional>
#include <string>

struct client;
struct mouse_event;
struct session;
enum class key_mouse_place : unsigned;

constexpr u_int STATUS_LINES_LIMIT = 5;

struct status_line_entry {
	std::optional<std::string> expanded;	// last text drawn, if any
	style_ranges ranges;
};

struct status_line {
	unique_event timer;

	struct screen screen;	// terminal width by the status lines
	struct screen *active = nullptr;	// screen, or the pushed one
	std::unique_ptr<struct screen> pushed;
	int references = 0;		// pushes not yet popped

	grid_cell style = grid_default_cell;	// "status-style" last drawn
	status_line_entry entries[STATUS_LINES_LIMIT];
};

void status_init(client *c);
void status_free(client *c);
// Lines from first on keep no text or ranges.
void status_forget_lines(status_line *sl, u_int first);

// Caches the session's status line count and position from its options.
void status_update_saved(session *s);
// The status lines the client shows: 0 with the status line off, for a
// control client and for one that asked for none.
u_int status_line_size(client *c);
// The first terminal row of the status area, -1 when there is none.
int status_at_line(client *c);

void status_timer_start(client *c);
void status_timer_start_all();

// Each build draws its own status line (status_current.cpp, and the
// older build's single line) and says what a click on it hits.
//
// Draws the status lines into the status screen; whether it changed.
bool status_redraw(client *c);
// What column x of status line `line` is for the mouse: false when a
// click there makes no key; otherwise the place, and in m->w the window
// it names, if any.
bool status_mouse_place(client *c, mouse_event *m, u_int x, u_int line,
    key_mouse_place *where);
// The current build's lines keep their clickable ranges: the range at
// column x of status line y, or null.
style_range *status_get_range(client *c, u_int x, u_int y);
void status_push_screen(client *c);
void status_pop_screen(client *c);

void status_message_set(client *c, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
void status_message_clear(client *c);
// While a message or a prompt is up the terminal hides its cursor and pane
// output does not draw over the status area. An overlay keeps both when
// they go: pane output must not draw over a menu either.
void status_freeze(client *c, bool on);
// Draws the message into the active screen; whether that changed it.
bool status_message_redraw(client *c);
