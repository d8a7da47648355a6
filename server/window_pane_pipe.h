// A pane's pipe (pipe-pane): a shell command on the other end of a socket
// pair that receives what the pane's program writes, and whose own output
// can be typed into the pane.
//
// The pane owns the pipe (its descriptor, event and offset are fields of
// window_pane) and closes it when it is destroyed. A pane whose program has
// exited stays until what was queued for the pipe has been written; the
// pipe's callbacks destroy it then. A reader that falls more than
// WINDOW_PANE_PIPE_MAX bytes behind loses its pipe, so a stalled command
// never makes the server hold the pane's output without bound.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct environment;
struct window_pane;

// How far a pipe's reader may fall behind before the pipe is closed.
constexpr size_t WINDOW_PANE_PIPE_MAX = 8 * 1024 * 1024;

// Starts command (for /bin/sh -c, with env over the server's environment)
// as the pane's pipe: out sends it the pane's output from now on, in types
// its output into the pane. Returns 0, or -1 with *cause set.
int window_pane_pipe_open(window_pane *wp, const char *command,
    environment *env, bool in, bool out, std::string *cause);
// Closes the pane's pipe, if any.
void window_pane_pipe_close(window_pane *wp);
// The pane's program wrote data: a copy goes to the pipe. Called by the
// pane's read path only while a pipe is open.
void window_pane_pipe_output(window_pane *wp, const u_char *data,
    size_t len);
