// Key names: the conversions between key codes and the names people write
// in bindings, send-keys and options ("C-a", "M-S-Up", "F12", "User3",
// "MouseDown1Pane", a UTF-8 character).
//
// Names are matched without regard to case where the table has them; a key
// that has several names prints as the first. Both functions are pure: the
// name of a key is returned as a new string.
#pragma once

#include "commands/key_code.h"

#include <string>

// The key a name denotes, or KEYCODE_UNKNOWN.
key_code key_string_lookup_string(const char *string);

// The name of a key.
std::string key_string_lookup_key(key_code key);
