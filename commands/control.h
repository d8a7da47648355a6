// Control mode: a client that serves a program instead of a person.
//
// The program writes commands, one per line, to the client's standard input;
// the server runs each line on the client's queue, in groups marked as sent
// by the control client, so the queue frames their output with "%begin",
// "%end" and "%error" guard lines. Everything else the server tells the
// program is one line each on the client's standard output: pane output as
// "%output" lines and notices about sessions and windows.
//
// Nothing here is owned: the lines go to the client's standard output
// stream (a client_file, which holds what the connection has not taken
// yet). A program that stops reading cannot make that grow without bound:
// past CONTROL_BUFFER_MAX unsent bytes, the unsent output is dropped, the
// client is told to exit and "%exit too far behind" is the last line it
// gets.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct client;
struct evbuffer;
struct session;
struct window;
struct window_pane;

// Unsent output a control client may leave waiting in the server.
constexpr size_t CONTROL_BUFFER_MAX = 64 * 1024 * 1024;

// Called once the client has identified: reads its standard input.
void control_start(client *c);
// The formatted text and a newline on the client's standard output.
void control_write(client *c, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
// Called by the server loop for every control client: passes on the output
// the connection can take, and drops a client that is too far behind.
void control_flush(client *c);
// Drops the unsent output in evb but for the end of a line already begun,
// adds "%exit too far behind" and tells the client to exit.
void control_discard(client *c, evbuffer *evb);

// Pane output, called at once from the pane's input path (notify_input).
void control_notify_input(client *c, window_pane *wp, const u_char *buf,
    size_t len);
// The "%output" line for len bytes of a pane's output, newline included,
// written to out, which has room for control_output_line_max(len) bytes;
// returns its length.
constexpr size_t CONTROL_OUTPUT_HEADER_MAX = sizeof "%output %4294967295 ";
constexpr size_t
control_output_line_max(size_t len)
{
	// Four bytes at most for each byte, and three beyond the last, which
	// the writer may touch.
	return CONTROL_OUTPUT_HEADER_MAX + 4 * len + 4;
}
size_t control_output_line(char *out, u_int pane, const u_char *buf,
    size_t len);
// Called by the notification dispatcher, from its queue callback.
void control_notify_pane_mode_changed(int pane);
void control_notify_window_layout_changed(window *w);
void control_notify_window_pane_changed(window *w);
void control_notify_window_unlinked(session *s, window *w);
void control_notify_window_linked(session *s, window *w);
void control_notify_window_renamed(window *w);
void control_notify_client_session_changed(client *c);
void control_notify_session_renamed(session *s);
void control_notify_session_created(session *s);
void control_notify_session_closed(session *s);
void control_notify_session_window_changed(session *s);
