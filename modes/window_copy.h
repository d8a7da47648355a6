// Copy mode and view mode: a cursor over a screen and its history, with
// selections, copying into paste buffers and searching.
//
// Copy mode looks at the pane's own base screen (and holds back the pane's
// output while it is on the pane's stack); view mode looks at a screen of
// its own, to which command output is appended (window_copy_add). Both are
// window_mode records sharing every operation but init. Keys reach them
// through the "copy-mode" and "copy-mode-vi" key tables, whose bindings run
// the mode's named commands (send-keys -X) through its command operation.
//
// The mode owns its data, its screen and (view mode) its backing screen;
// the pane owns the mode entry.
#pragma once

#include <sys/types.h>

#include <cstdarg>

struct client;
struct mouse_event;
struct window_mode;
struct window_pane;

extern const window_mode window_copy_mode;
extern const window_mode window_view_mode;

// Puts the pane in view mode unless that is already its top mode.
void window_copy_view(window_pane *wp);

// Appends a formatted line to the view mode on top of the pane (nothing
// when the top mode is not view mode).
void window_copy_add(window_pane *wp, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
void window_copy_vadd(window_pane *wp, const char *fmt, va_list ap)
    __attribute__((format(printf, 2, 0)));

// One page (or half a page) up in the pane's top mode.
void window_copy_pageup(window_pane *wp, bool half);

// Starts a mouse selection for the client at the mouse event's position
// over a pane in copy or view mode.
void window_copy_start_drag(client *c, mouse_event *m);
