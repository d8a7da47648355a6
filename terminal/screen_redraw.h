// Repainting a client's terminal from the current state: the panes of its
// window, the borders between them with their line-drawing characters, the
// pane status lines, the status rows and an overlay. Everything is drawn in
// terminal coordinates through the client's view of its window.
#pragma once

#include "server/layout.h"	// PANE_STATUS_*

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct client;
struct grid_cell;
struct screen_write_ctx;
struct window;
struct window_pane;

// Where things go on the client's terminal for one redraw; also what an
// overlay's draw callback is given to place itself.
struct screen_redraw_ctx {
	client *c = nullptr;

	u_int statuslines = 0;
	int statustop = 0;

	int pane_status = PANE_STATUS_OFF;

	u_int sx = 0;
	u_int sy = 0;
	u_int ox = 0;
	u_int oy = 0;
};

// What a window position is in the picture of borders: the kinds are the
// order of their line-drawing letters.
enum class screen_redraw_cell : u_char {
	inside,
	leftright,	// vertical: neighbours above and below
	topbottom,	// horizontal: neighbours left and right
	topleft,
	topright,
	bottomleft,
	bottomright,
	toptee,
	bottomtee,
	lefttee,
	righttee,
	cross,
	outside,
};

// The line-drawing letter of a cell kind (a space for inside).
char screen_redraw_cell_letter(screen_redraw_cell kind);

// Which positions of a window are on a pane's border (the window and one
// column and row past it), worked out once for a redraw of the borders:
// the kind of each cell looks at its neighbours.
struct screen_redraw_borders {
	window *w = nullptr;
	int pane_status = PANE_STATUS_OFF;
	std::vector<window_pane *> panes;	// the visible ones, in order
	u_int stride = 0;
	// Bytes rather than bits: every cell of every redraw reads them.
	std::vector<uint8_t> border;
	std::vector<uint8_t> status_text;	// under a pane status line's text
	// The first visible pane whose box (with its border) holds each
	// position, as an index into panes plus one; 0 for none.
	std::vector<u_short> owner;

	bool at(u_int px, u_int py) const;
};
void screen_redraw_borders_make(screen_redraw_borders *b, window *w,
    int pane_status);

// The kind of window position (px, py) and, for a border, the pane it was
// found on (*wpp, null when none).
screen_redraw_cell screen_redraw_check_cell(const screen_redraw_borders &b,
    u_int px, u_int py, window_pane **wpp);
// Whether (px, py) of kind belongs to the border of wantwp as drawn: with
// two panes, each takes half of the border they share.
bool screen_redraw_check_is(u_int px, u_int py, screen_redraw_cell kind,
    int pane_status, window *w, window_pane *wantwp, window_pane *wp);

void screen_redraw_set_context(client *c, screen_redraw_ctx *ctx);

// What a build adds to the picture (nothing in the current build,
// screen_redraw_current.cpp): drawn with the borders, in the terminal area
// a smaller window leaves uncovered; and over each visible pane once its
// contents are drawn.
void screen_redraw_draw_window_size(screen_redraw_ctx *ctx);
void screen_redraw_draw_pane_number(screen_redraw_ctx *ctx, window_pane *wp);
// Writes a pane status line's expanded text, with its style directives,
// over width columns from the cursor in style gc: each build has its own
// markup (format drawing in the current one).
void screen_redraw_draw_pane_status_text(screen_write_ctx *ctx,
    const grid_cell *gc, u_int width, const std::string &text);
// Repaints what the client's redraw flags ask for; the caller clears them.
void screen_redraw_screen(client *c);
// Repaints one pane (not while an overlay is up).
void screen_redraw_pane(client *c, window_pane *wp);
