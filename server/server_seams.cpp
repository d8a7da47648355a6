#include "server/server_seams.h"

#include "commands/cfg.h"
#include "commands/format.h"
#include "server/server_client.h"

#include <unistd.h>

// ---- Sessions, windows and panes: there are none yet ----

bool
server_seam_sessions_exist()
{
	return false;
}

bool
server_seam_any_session_attached()
{
	return false;
}

void
server_seam_destroy_sessions()
{
}

void
server_seam_check_unattached()
{
}

void
server_seam_child_stopped(pid_t)
{
}

void
server_seam_child_exited(pid_t, int)
{
}

bool
server_seam_pane_has_tty(const char *)
{
	return false;
}

const char *
server_seam_session_name(session *)
{
	return "";
}

const char *
server_seam_session_cwd(session *)
{
	return "";
}

options *
server_seam_session_options(session *)
{
	return nullptr;
}

void
server_seam_session_update_activity(session *, const timeval *)
{
}

void
server_seam_session_add_ref(session *, const char *)
{
}

void
server_seam_session_remove_ref(session *, const char *)
{
}

bool
server_seam_session_alive(session *)
{
	return false;
}

u_int
server_seam_session_id(session *)
{
	return 0;
}

void
server_seam_window_add_ref(window *, const char *)
{
}

void
server_seam_window_remove_ref(window *, const char *)
{
}

u_int
server_seam_window_id(window *)
{
	return 0;
}

const char *
server_seam_window_name(window *)
{
	return "";
}

session *
server_seam_winlink_session(winlink *)
{
	return nullptr;
}

window *
server_seam_winlink_window(winlink *)
{
	return nullptr;
}

int
server_seam_pane_id(window_pane *)
{
	return -1;
}

void
server_seam_update_latest(client *)
{
}

void
server_seam_recalculate_sizes()
{
}

// ---- Client terminals: the descriptor is kept on the client ----

bool
server_seam_tty_init(client *, int, const char *)
{
	return true;
}

void
server_seam_tty_resize(client *)
{
}

int
server_seam_tty_open(client *, std::string *)
{
	return 0;
}

void
server_seam_tty_start(client *)
{
}

void
server_seam_tty_stop(client *)
{
}

void
server_seam_tty_close(client *c)
{
	if (c->fd != -1) {
		close(c->fd);
		c->fd = -1;
	}
}

void
server_seam_tty_free(client *c)
{
	server_seam_tty_close(c);
}

void
server_seam_tty_lock_screen(client *)
{
}

void
server_seam_tty_create_log()
{
}

void
server_seam_status_init(client *)
{
}

void
server_seam_status_free(client *)
{
}

void
server_seam_status_clear(client *)
{
}

void
server_seam_clear_overlay(client *)
{
}

void
server_seam_prompt_save_history()
{
}

void
server_seam_loop_client(client *)
{
}

void
server_seam_loop_windows()
{
}

// ---- Key tables: none yet ----

void
server_seam_key_bindings_init()
{
}

key_table *
server_seam_key_table_get(const char *)
{
	return nullptr;
}

void
server_seam_key_table_unref(key_table *)
{
}

// ---- Configuration ----

bool
server_seam_cfg_finished()
{
	return cfg_finished;
}

client *
server_seam_cfg_client()
{
	return cfg_client;
}

void
server_seam_start_cfg(client *)
{
	start_cfg();
}

void
server_seam_control_start(client *)
{
}

void
server_seam_format_lost_client(client *c)
{
	format_lost_client(c);
}

void
server_seam_wait_for_flush()
{
}
