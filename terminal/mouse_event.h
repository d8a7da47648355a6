// The mouse data that comes with a mouse key.
//
// The terminal reader fills the position and button bytes (this report's
// and the one before), key handling fills the rest once it has classified
// the event: where the status line is, the view offset of the window, and
// the session, window and pane under the mouse. Command lists run for a
// mouse key keep a copy (cmdq_shared), so commands can act on the object
// the mouse was over ("{mouse}" targets, resize-pane -M).
#pragma once

#include "commands/key_code.h"

#include <sys/types.h>

struct mouse_event {
	int valid = 0;
	key_code key = KEYCODE_NONE;

	int statusat = 0;	// row of the status line, -1 for none
	u_int statuslines = 0;

	u_int x = 0;
	u_int y = 0;
	u_int b = 0;

	u_int lx = 0;
	u_int ly = 0;
	u_int lb = 0;

	u_int ox = 0;		// view offset of a window larger than the terminal
	u_int oy = 0;

	int s = -1;		// ids; -1 for none
	int w = -1;
	int wp = -1;

	u_int sgr_type = ' ';
	u_int sgr_b = 0;
};

// Parts of a button value (b, lb, sgr_b) in a mouse report.
constexpr u_int MOUSE_MASK_BUTTONS = 3;	// 3 in the low bits: no button held
constexpr u_int MOUSE_MASK_SHIFT = 4;
constexpr u_int MOUSE_MASK_META = 8;
constexpr u_int MOUSE_MASK_CTRL = 16;
constexpr u_int MOUSE_MASK_DRAG = 32;
constexpr u_int MOUSE_MASK_WHEEL = 64;
