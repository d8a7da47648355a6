// Window sizing: which clients decide a window's size, the size of a new
// window, and fitting windows and their layouts to their clients.
//
// A window has one size however many clients show it. Its window-size
// option picks the largest or smallest of the clients that show it, the
// client that used it last, or none ("manual", the size stays as set by
// hand and new windows take the session's default-size); with
// aggressive-resize only clients whose session currently shows the window
// count. Sizes are recomputed for every window (recalculate_sizes) after
// anything that may change them, and the layout follows the window
// (resize_window). A window is never smaller than 1 x 1 nor larger than
// 10000 x 10000 cells; its size is never smaller than its layout.
#pragma once

#include <sys/types.h>

struct client;
struct session;
struct window;

// Values of the window-size option.
constexpr int WINDOW_SIZE_LARGEST = 0;
constexpr int WINDOW_SIZE_SMALLEST = 1;
constexpr int WINDOW_SIZE_MANUAL = 2;
constexpr int WINDOW_SIZE_LATEST = 3;

constexpr u_int WINDOW_MINIMUM = 1;
constexpr u_int WINDOW_MAXIMUM = 10000;

// Whether a client is left out of size decisions.
bool ignore_client_size(client *c);
// The size and cell pixel size for window w, or, with w null, for a window
// about to be made for session s; type -1 is the global window-size.
void default_window_size(client *c, session *s, window *w, u_int *sx,
    u_int *sy, u_int *xpixel, u_int *ypixel, int type);
void recalculate_size(window *w);
// Recounts attached clients, refreshes their status-off flags and
// recomputes every window.
void recalculate_sizes();
// Sets a window's size (pixel sizes: 0 the default, -1 unchanged) and fits
// its layout to it.
void resize_window(window *w, u_int sx, u_int sy, int xpixel, int ypixel);
