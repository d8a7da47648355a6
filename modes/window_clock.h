// Clock mode: the current time over a whole pane, in big block digits when
// the pane is big enough and as a line of text otherwise. Any key leaves.
// The screen is redrawn when the minute changes (checked every second).
#pragma once

#include "modes/window_mode.h"

#include <ctime>

struct screen;

extern const window_mode window_clock_mode;

// Glyphs 0-9, ':', 'A', 'P', 'M': five rows of five cells, 1 filled.
extern const char window_clock_table[14][5][5];

// Draws the clock for the current time into the entry's screen.
void window_clock_draw_screen(window_mode_entry *wme);
// What the timer does every second: redraws when the minute changed and
// the clock is the pane's top mode.
void window_clock_tick(window_mode_entry *wme);

// Where the clock reads the time; tests inject a fixed one. Returns the
// previous source.
using window_clock_source = time_t (*)();
window_clock_source window_clock_set_source(window_clock_source fn);
