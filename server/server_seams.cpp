#include "server/server_seams.h"

#include "commands/cfg.h"
#include "commands/format.h"
#include "server/log.h"
#include "server/names.h"
#include "server/options.h"
#include "server/resize.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <signal.h>

#include <cstring>
#include <vector>

#include <unistd.h>

// ---- Sessions, windows and panes ----

bool
server_seam_sessions_exist()
{
	return !sessions.empty();
}

bool
server_seam_any_session_attached()
{
	for (const auto &[name, s] : sessions) {
		if (s->attached != 0)
			return true;
	}
	return false;
}

void
server_seam_destroy_sessions()
{
	for (session *s : session_list())
		session_destroy(s, 1, "server_send_exit");
}

void
server_seam_check_unattached()
{
	server_check_unattached();
}

void
server_seam_child_stopped(pid_t pid)
{
	for (const auto &[id, wp] : all_window_panes) {
		if (wp->pid != pid)
			continue;
		if (killpg(pid, SIGCONT) != 0)
			kill(pid, SIGCONT);
	}
}

void
server_seam_child_exited(pid_t pid, int status)
{
	// Destroying a pane can take others with its window: walk a copy.
	std::vector<u_int> ids;
	for (const auto &[id, wp] : all_window_panes) {
		if (wp->pid == pid)
			ids.push_back(id);
	}
	for (u_int id : ids) {
		window_pane *wp = window_pane_find_by_id(id);
		if (wp == nullptr)
			continue;
		wp->status = status;
		wp->flags |= (PANE_STATUSREADY | PANE_EXITED);
		log_debug("%%%u exited", wp->id);
		if (window_pane_destroy_ready(wp))
			server_destroy_pane(wp, 1);
	}
}

bool
server_seam_pane_has_tty(const char *ttyname)
{
	for (const auto &[id, wp] : all_window_panes) {
		if (wp->fd != -1 && strcmp(wp->tty, ttyname) == 0)
			return true;
	}
	return false;
}

const char *
server_seam_session_name(session *s)
{
	return s->name.c_str();
}

const char *
server_seam_session_cwd(session *s)
{
	return s->cwd.c_str();
}

options *
server_seam_session_options(session *s)
{
	return s->options;
}

void
server_seam_session_update_activity(session *s, const timeval *tv)
{
	session_update_activity(s, tv);
}

void
server_seam_session_add_ref(session *s, const char *from)
{
	session_add_ref(s, from);
}

void
server_seam_session_remove_ref(session *s, const char *from)
{
	session_remove_ref(s, from);
}

bool
server_seam_session_alive(session *s)
{
	return session_alive(s);
}

u_int
server_seam_session_id(session *s)
{
	return s->id;
}

void
server_seam_window_add_ref(window *w, const char *from)
{
	window_add_ref(w, from);
}

void
server_seam_window_remove_ref(window *w, const char *from)
{
	window_remove_ref(w, from);
}

u_int
server_seam_window_id(window *w)
{
	return w->id;
}

const char *
server_seam_window_name(window *w)
{
	return w->name.c_str();
}

session *
server_seam_winlink_session(winlink *wl)
{
	return wl->session;
}

window *
server_seam_winlink_window(winlink *wl)
{
	return wl->window;
}

int
server_seam_pane_id(window_pane *wp)
{
	return (int)wp->id;
}

void
server_seam_update_latest(client *c)
{
	if (c->session->curw == nullptr)
		return;
	window *w = c->session->curw->window;
	if (w->latest == c)
		return;
	w->latest = c;
	if (options_get_number(w->options, "window-size") == 3)	// latest
		server_seam_recalculate_sizes();
}

void
server_seam_recalculate_sizes()
{
	recalculate_sizes();
}

// ---- Client terminals: the descriptor is kept on the client ----

bool
server_seam_tty_init(client *, int fd, const char *)
{
	// Standard input that is not a terminal gives the client none.
	return isatty(fd);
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
	for (const auto &[id, w] : windows)
		check_window_name(w);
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
