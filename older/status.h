// The older build's single status line and the pieces it is made with.
//
// The line is status-left, the list of windows and status-right, drawn by
// status_redraw (older/status.cpp) into the client's one-line status
// screen. Text with inline style markup ("#[" a style "]") is measured by
// screen_write_cstrlen and written by screen_write_cnputs, which apply the
// markup themselves. A window list wider than its room scrolls to keep the
// current window in view, with '<' and '>' where it is cut; the client's
// wlmouse maps a status column back to the list for the mouse.
//
// utf8_trimcstr and utf8_rtrimcstr keep the first or last columns of a text
// by display width, never splitting a character; they make the older "=N"
// format modifier, for which markup is plain text.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

struct client;
struct grid_cell;
struct options;
struct screen_write_ctx;
struct window;
struct winlink;

// fmt expanded (after strftime at time t) for the client and, when given,
// a window of its session; empty for a null fmt.
std::string status_replace(client *c, winlink *wl, const char *fmt, time_t t);
// The window under column x of the client's status line, or null.
window *status_get_window_at(client *c, u_int x);
// The style option name of oo over gc: its colours where they are not the
// default, its attributes added.
void style_apply_update(grid_cell *gc, options *oo, const char *name);

// The display width of the text with its style markup taken out; a "#["
// without its "]" takes out the rest.
size_t screen_write_cstrlen(const char *fmt, ...)
    __attribute__((format(printf, 1, 2)));
// Writes the text at the cursor in style gc, applying its markup over gc,
// in at most maxlen columns (-1: no limit). A "#[" without its "]" ends
// the text there.
void screen_write_cnputs(screen_write_ctx *ctx, ssize_t maxlen,
    const grid_cell *gc, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

// The longest leading (trailing) part of s at most width columns wide.
std::string utf8_trimcstr(std::string_view s, u_int width);
std::string utf8_rtrimcstr(std::string_view s, u_int width);
