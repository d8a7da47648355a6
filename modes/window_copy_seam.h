// What copy mode needs from client terminals, which land later: the text
// that draws a line-drawing letter. One narrow call that becomes the real
// one (tty_acs_get with no terminal) when its piece lands.
#pragma once

#include <sys/types.h>

// The UTF-8 text of line-drawing letter ch, or null to copy the letter.
const char *window_copy_seam_acs(u_char ch);

