// Where the server process and its client records meet pieces that land
// later: client terminals; status lines, the prompt and overlays; the
// per-loop redraw; control mode.
//
// Each function is one narrow call. Until its piece lands it does the least
// that keeps the server correct (there are no terminals to draw on); when
// the piece lands, the body becomes the real call and the callers stay as
// they are.
#pragma once

#include <string>

struct client;

// ---- Client terminals, status line, prompt and overlay ----

// Sets up the client's terminal on fd; false when it cannot be used.
bool server_seam_tty_init(client *c, int fd, const char *term);
// Its size is read; redraws after a size change or a wake-up. (Until
// terminals keep their size, window sizing reads it from the terminal
// itself: resize_seam_tty_size.)
void server_seam_tty_resize(client *c);
int server_seam_tty_open(client *c, std::string *cause);
void server_seam_tty_start(client *c);
void server_seam_tty_stop(client *c);
void server_seam_tty_close(client *c);
void server_seam_tty_free(client *c);
// Writes smcup, clear and E3 to the terminal directly, before a lock.
void server_seam_tty_lock_screen(client *c);
// The terminal output log, when the log level is above 1.
void server_seam_tty_create_log();
// The client's status line and prompt state.
void server_seam_status_init(client *c);
void server_seam_status_free(client *c);
void server_seam_status_clear(client *c);
void server_seam_clear_overlay(client *c);
void server_seam_prompt_save_history();
// The per-loop redraw and terminal state of one client with a session, and
// the pass over windows and panes (focus, pane resizes, names). Until the
// client loop lands, the pass sends each changed pane size at once and
// checks automatic names.
void server_seam_loop_client(client *c);
void server_seam_loop_windows();

// ---- Control mode ----

void server_seam_control_start(client *c);
