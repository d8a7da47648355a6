// The three character conversions that the command language needs from the
// UTF-8 module (terminal/utf8.h), which lands separately: each is one small
// function here, to be replaced by utf8_split, utf8_open/utf8_append with
// utf8_combine, and utf8_stravis once that module exists. All three follow
// the process's UTF-8 character type locale.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 bytes of one character; false (nothing appended) when
// the locale cannot encode it.
bool utf8_seam_encode(wchar_t wc, std::string *out);

// The character that the whole of s encodes: s must be one complete, valid
// multi-byte character (two bytes or more) and nothing else.
bool utf8_seam_decode(std::string_view s, wchar_t *wc);

// Vis-encodes s with the given vis flags: complete characters are copied,
// every other byte is encoded, and a '$' that could start a variable name
// is written as "\$".
std::string utf8_seam_stravis(std::string_view s, int flags);
