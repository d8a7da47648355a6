// Where the server process, its client records, jobs and notifications meet
// pieces that land later: sessions, windows and panes; client terminals;
// status lines and the prompt; key tables; window sizing; configuration
// loading; control mode; format jobs; wait channels; the per-loop redraw.
//
// Each function is one narrow call. Until its piece lands it does the least
// that keeps the server correct (there are no sessions, no terminals, no
// key tables); when the piece lands, the body becomes the real call and the
// callers stay as they are.
#pragma once

#include <sys/time.h>
#include <sys/types.h>

#include <string>

struct client;
struct key_table;
struct options;
struct session;
struct window;
struct window_pane;
struct winlink;

// ---- Sessions, windows and panes ----

// Whether any session exists; whether any has attached clients.
bool server_seam_sessions_exist();
bool server_seam_any_session_attached();
// Destroys every session in name order, as at server exit.
void server_seam_destroy_sessions();
// Destroys sessions left unattached that have destroy-unattached on.
void server_seam_check_unattached();
// A child process stopped by something other than SIGTTIN or SIGTTOU:
// continues the process group of every pane it runs.
void server_seam_child_stopped(pid_t pid);
// A child process exited or was killed: every pane it ran is marked exited
// with its status, and destroyed when ready.
void server_seam_child_exited(pid_t pid, int status);
// Whether some pane's terminal is named ttyname.
bool server_seam_pane_has_tty(const char *ttyname);
// A session's name, working directory (empty for none), options, and
// activity.
const char *server_seam_session_name(session *s);
const char *server_seam_session_cwd(session *s);
options *server_seam_session_options(session *s);
void server_seam_session_update_activity(session *s, const timeval *tv);
// What notifications hold and tell hooks: references on sessions and
// windows (from names the holder for the log), whether a session is still
// alive, ids and names, and what a winlink links.
void server_seam_session_add_ref(session *s, const char *from);
void server_seam_session_remove_ref(session *s, const char *from);
bool server_seam_session_alive(session *s);
u_int server_seam_session_id(session *s);
void server_seam_window_add_ref(window *w, const char *from);
void server_seam_window_remove_ref(window *w, const char *from);
u_int server_seam_window_id(window *w);
const char *server_seam_window_name(window *w);
session *server_seam_winlink_session(winlink *wl);
window *server_seam_winlink_window(winlink *wl);
int server_seam_pane_id(window_pane *wp);
// The client became the latest of its current window; the window's size is
// recalculated when its window-size is "latest".
void server_seam_update_latest(client *c);
void server_seam_recalculate_sizes();

// ---- Client terminals, status line, prompt and overlay ----

// Sets up the client's terminal on fd; false when it cannot be used.
bool server_seam_tty_init(client *c, int fd, const char *term);
// Its size is read; redraws after a size change or a wake-up.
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
// the pass over windows and panes (focus, pane resizes, names).
void server_seam_loop_client(client *c);
void server_seam_loop_windows();

// ---- Key tables ----

void server_seam_key_bindings_init();
// The named table, created when missing, with one reference taken for the
// caller; null until key tables exist.
key_table *server_seam_key_table_get(const char *name);
void server_seam_key_table_unref(key_table *table);

// ---- Configuration, control mode, format jobs, wait channels ----

// Whether configuration loading has finished; the client it loads for.
bool server_seam_cfg_finished();
client *server_seam_cfg_client();
// Starts loading the configuration for the first client.
void server_seam_start_cfg(client *c);
void server_seam_control_start(client *c);
void server_seam_format_lost_client(client *c);
// Releases and frees every wait channel.
void server_seam_wait_for_flush();
