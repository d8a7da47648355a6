// Pane key encoding: a key code, or a mouse event, turned into the bytes a
// program on a terminal expects, honouring the modes the program set on
// its screen (application cursor keys and keypad, mouse reporting and its
// encodings) and the window's xterm-keys option.
//
// The encoders are pure: they fill a string and touch no pane, so each
// mode's bytes can be checked on their own. input_key is the one caller
// that writes: it reads the pane's modes and options and puts the bytes on
// the pane's output stream (its terminal input). Typed text is never
// logged: a named key is logged by name, anything else by its length.
#pragma once

#include "commands/key_code.h"

#include <sys/types.h>

#include <string>

struct mouse_event;
struct window_pane;

// What the encoders read from the pane: its current screen's mode flags
// (MODE_*), the global backspace option's key and the window's xterm-keys
// option.
struct input_key_modes {
	int mode = 0;
	key_code backspace = 127;
	bool xterm_keys = false;
};

// The bytes for a key that is not a mouse key: 0 with *out set, -1 when
// the key has no encoding (out is then empty).
int input_key_encode(key_code key, const input_key_modes &modes,
    std::string *out);

// The mouse report for an event at pane-relative x and y, in the form the
// mode asks for; false (out empty) when the program gets nothing for it.
bool input_key_mouse_encode(int mode, const mouse_event &m, u_int x, u_int y,
    std::string *out);

// Writes the key to the pane's program: 0 when written or when there is
// nothing to write (a mouse key outside the pane or not asked for), -1 when
// the key cannot be encoded.
int input_key(window_pane *wp, key_code key, mouse_event *m);
