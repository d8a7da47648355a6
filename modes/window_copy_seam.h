// What copy mode needs from client terminals, which land later: the text
// that draws a line-drawing letter. One narrow call that becomes the real
// one (tty_acs_get with no terminal) when its piece lands.
#pragma once

#include <sys/types.h>

// The UTF-8 text of line-drawing letter ch, or null to copy the letter.
const char *window_copy_seam_acs(u_char ch);

struct mouse_event;
struct window_pane;

// Key handling's view of a mouse event (landing with key tables): where it
// lies in the pane (its last position with last set), 0 or -1 outside;
// whether it is a wheel event.
int window_copy_seam_mouse_at(window_pane *wp, const mouse_event *m,
    u_int *xp, u_int *yp, bool last);
bool window_copy_seam_mouse_wheel(const mouse_event *m);
