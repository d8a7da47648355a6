// xterm's modified-key sequences: ESC [ 1 ; 5 A for C-Up, ESC [ 27 ; 5 ; 44 ~
// for C-, and so on. One table serves both directions: the terminal reader
// recognises the sequences a client's terminal sends, and the pane key
// encoder writes them for a program when the window's xterm-keys option is
// on. The '_' of a template stands for the modifier number.
#pragma once

#include "commands/key_code.h"

#include <cstddef>
#include <string>

// Matches the start of buf against the templates in order: 0 with the key
// (its modifiers and KEYCODE_XTERM added) and the bytes used, 1 when buf is
// only the start of a sequence, -1 when it is none.
int xterm_keys_find(const char *buf, size_t len, size_t *size, key_code *key);

// The sequence for a modified key, or empty when it has none (no
// modifiers, Meta without KEYCODE_XTERM, or a key not in the table).
std::string xterm_keys_lookup(key_code key);
