// Base64 in the standard alphabet, for the clipboard sequences that carry
// their text that way (to and from pane programs and client terminals).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

std::string base64_encode(const u_char *data, size_t len);

// Decodes text (white space ignored, "=" padding at the end) into out,
// which holds outlen bytes. Returns the length decoded, or -1 for text that
// is not base64 or does not fit.
ssize_t base64_decode(std::string_view text, u_char *out, size_t outlen);
