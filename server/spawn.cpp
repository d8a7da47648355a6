/*
 * Starts programs on pseudo-terminals and places them in panes, windows and sessions. spawn_window
 * readies a window, either by adding a winlink and window or by cutting a respawned one down to a
 * single pane, and then calls spawn_pane. spawn_pane makes or reuses the pane, settles its
 * directory, command, shell and environment, and forks; the child half ends in spawn_child, which
 * replaces the process. The two functions share one spawn_context and write to it (wl, wp0,
 * flags), so it no longer holds just what the caller put in once spawn_window has run.
 */
#include "commands/cmd_queue.h"
#include "server/build_texts.h"
#include "server/spawn.h"

#include "commands/cmd.h"
#include "commands/format.h"
#include "server/environ.h"
#include "server/ferl.h"
#include "server/layout.h"
#include "server/log.h"
#include "server/names.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/resize.h"
#include "server/server.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"
#include "terminal/input.h"

#include <bsd/unistd.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

// Called on entry to spawn_window and again by spawn_pane, so a window spawn logs the context
// twice, the second time with the winlink and flags spawn_window filled in. sc->s must be set; the
// other pointers may be null.
static void
spawn_log(const char *from, spawn_context *sc)
{
	session *s = sc->s;
	const char *name = sc->item == nullptr ? "none" : sc->item->name.c_str();

	log_debug("%s: %s, flags=%#x", from, name, sc->flags);

	char tmp[128];
	if (sc->wl != nullptr && sc->wp0 != nullptr)
		snprintf(tmp, sizeof tmp, "wl=%d wp0=%%%u", sc->wl->idx,
		    sc->wp0->id);
	else if (sc->wl != nullptr)
		snprintf(tmp, sizeof tmp, "wl=%d wp0=none", sc->wl->idx);
	else if (sc->wp0 != nullptr)
		snprintf(tmp, sizeof tmp, "wl=none wp0=%%%u", sc->wp0->id);
	else
		snprintf(tmp, sizeof tmp, "wl=none wp0=none");
	log_debug("%s: s=$%u %s idx=%d", from, s->id, tmp, sc->idx);
	log_debug("%s: name=%s", from, sc->name == nullptr ? "none" :
	    sc->name);
}

// After a failed spawn of a new window: the session's current window must
// not point at the winlink that went, and a session whose only window was
// replaced (SPAWN_KILL) must not be left with none.
static void
spawn_window_failed(session *s, winlink *wl, bool replaced)
{
	// winlink_remove deletes wl, so the stack and curw must let go of it first.
	winlink_stack_remove(&s->lastw, wl);
	if (s->curw == wl)
		s->curw = nullptr;
	winlink_remove(&s->windows, wl);

	// The most recently left window takes over, or the lowest index when the stack is empty. It
	// leaves the stack because it is now the current window.
	if (s->curw == nullptr && !s->windows.empty()) {
		if (!s->lastw.empty()) {
			s->curw = s->lastw.front();
			s->lastw.erase(s->lastw.begin());
		} else
			s->curw = s->windows.begin()->second;
	}
	// A session that is empty without a replacement had no window before this spawn either; it is
	// left alive for the caller to deal with.
	if (s->windows.empty() && replaced) {
		server_destroy_session(s);
		session_destroy(s, 1, __func__);
	}
}

// Respawning a window: keep its first pane, drop the others and the
// layout, and give the kept pane the whole window.
static void
spawn_window_reset(spawn_context *sc, window *w)
{
	// The kept pane is out of the list while window_destroy_panes runs, which is what spares it.
	sc->wp0 = w->panes.front();
	w->panes.erase(w->panes.begin());

	if (w->layout_root != nullptr)
		layout_free_cell(w->layout_root);
	w->layout_root = nullptr;

	// The panes going are neither the last nor the marked pane any more.
	for (window_pane *wp : w->panes) {
		if (server_check_marked() && marked_pane.wp == wp)
			server_clear_marked();
	}
	// Clearing active also matters for the kept pane: window_set_active_pane returns early when
	// the pane is already active, and would then skip its updates.
	w->active = w->last = nullptr;
	window_destroy_panes(w);

	w->panes.push_back(sc->wp0);
	window_pane_resize(sc->wp0, w->sx, w->sy);
	layout_init(w, sc->wp0);
	window_set_active_pane(w, sc->wp0, 0);
}

// Adds or respawns a window in sc->s and returns its winlink. Checks that can refuse come before
// the changes they guard, and a new window that gets no program is taken out again by
// spawn_window_failed.
winlink *
spawn_window(spawn_context *sc, std::string *cause)
{
	session *s = sc->s;
	window *w;
	int idx = sc->idx;
	bool replaced = false;

	spawn_log(__func__, sc);

	// Without SPAWN_KILL one pane with an open descriptor is enough to refuse, and nothing has
	// been touched by then.
	if (sc->flags & SPAWN_RESPAWN) {
		w = sc->wl->window;
		if (!(sc->flags & SPAWN_KILL)) {
			for (window_pane *wp : w->panes) {
				if (wp->fd == -1)
					continue;
				*cause = xstrformat(build_text.respawn_window_active,
				    s->name.c_str(), sc->wl->idx);
				return nullptr;
			}
		}
		spawn_window_reset(sc, w);
	}

	// Only -1 may be negative, meaning any free index. Other negative values must stop here:
	// winlink_find_by_index treats them as fatal and winlink_add would read them as a place to
	// start searching.
	if (!(sc->flags & SPAWN_RESPAWN) && idx < -1) {
		*cause = xstrformat("invalid index: %d", idx);
		return nullptr;
	}

	if (!(sc->flags & SPAWN_RESPAWN) && idx != -1) {
		winlink *wl = winlink_find_by_index(&s->windows, idx);
		if (wl != nullptr && !(sc->flags & SPAWN_KILL)) {
			*cause = xstrformat("index %d in use", idx);
			return nullptr;
		}
		if (wl != nullptr) {
			// Not session_detach: an emptied session must live on
			// for the window that replaces this one.
			wl->flags &= ~WINLINK_ALERTFLAGS;
			notify_session_window("window-unlinked", s,
			    wl->window);
			winlink_stack_remove(&s->lastw, wl);
			if (s->curw == wl) {
				s->curw = nullptr;
				// The window being replaced was the current one, so its successor is selected
				// below even if the caller asked for a detached window.
				sc->flags &= ~SPAWN_DETACHED;
			}
			winlink_remove(&s->windows, wl);
			replaced = true;
		}
	}

	if (!(sc->flags & SPAWN_RESPAWN)) {
		// winlink_add takes a negative index as a search start, coded as -1 - start. With
		// base-index 1 this gives -2, and the search begins at -(-2) - 1 = 1.
		if (idx == -1)
			idx = -1 - (int)options_get_number(s->options,
			    "base-index");
		if ((sc->wl = winlink_add(&s->windows, idx)) == nullptr) {
			*cause = xstrformat("couldn't add window %d", idx);
			return nullptr;
		}
		u_int sx, sy, xpixel, ypixel;
		default_window_size(sc->tc, s, nullptr, &sx, &sy, &xpixel,
		    &ypixel, -1);
		w = window_create(sx, sy, xpixel, ypixel);
		// A session with no current window gets this one before the program starts;
		// spawn_window_failed takes it back if the spawn fails.
		if (s->curw == nullptr)
			s->curw = sc->wl;
		sc->wl->session = s;
		w->latest = sc->tc;
		winlink_set_window(sc->wl, w);
	} else
		w = sc->wl->window;
	// Keeps spawn_pane from announcing a layout change; a new window is announced below as
	// window-linked, once it has its name.
	sc->flags |= SPAWN_NONOTIFY;

	if (spawn_pane(sc, cause) == nullptr) {
		if (!(sc->flags & SPAWN_RESPAWN))
			spawn_window_failed(s, sc->wl, replaced);
		return nullptr;
	}

	if (!(sc->flags & SPAWN_RESPAWN)) {
		if (sc->name != nullptr) {
			client *c = sc->item == nullptr ? nullptr : cmdq_get_client(sc->item);
			w->name = format_single(sc->item, sc->name, c, s,
			    nullptr, nullptr);
			// A name given by the caller would otherwise be open to automatic renaming.
			options_set_number(w->options, "automatic-rename", 0);
		} else
			w->name = default_window_name(w);
	}

	if (!(sc->flags & SPAWN_DETACHED))
		session_select(s, sc->wl->idx);

	if (!(sc->flags & SPAWN_RESPAWN))
		notify_session_window("window-linked", s, w);

	// Comes last, so that the other sessions of a group copy the finished set of winlinks.
	session_group_synchronize_from(s);
	return sc->wl;
}

// The program's environment: the session's, the context's extra entries,
// FERL_PANE, a PATH and SHELL.
static environment *
spawn_environment(spawn_context *sc, client *c, window_pane *wp)
{
	// Later settings replace earlier ones, so the order is the precedence: the context's entries
	// override the session's, while FERL_PANE and SHELL override both. The caller frees the
	// result.
	environment *child = environ_for_session(sc->s, false);
	if (sc->environ != nullptr)
		environ_copy(sc->environ, child);
	// The format yields a percent sign and the id, so pane 3 gets "%3".
	environ_set(child, "FERL_PANE", "%%%u", wp->id);

	// A client not attached to a session runs in its own PATH.
	if (c != nullptr && c->session == nullptr) {
		environ_entry *ee = c->environ == nullptr ? nullptr :
		    environ_find(c->environ, "PATH");
		if (ee != nullptr && ee->value.has_value())
			environ_set(child, "PATH", "%s", ee->value->c_str());
	}
	environ_entry *ee = environ_find(child, "PATH");
	if (ee == nullptr || !ee->value.has_value())
		environ_set(child, "PATH", "%s", "/usr/bin:/bin");

	environ_set(child, "SHELL", "%s", wp->shell.c_str());
	return child;
}

// Logs the program and the names (never the values) of its environment.
static void
spawn_log_program(window_pane *wp, environment *child)
{
	// Leaves early so that the list of names is not built for nothing.
	if (!log_enabled())
		return;
	log_debug("%s: shell=%s", __func__, wp->shell.c_str());
	if (!wp->cwd.empty())
		log_debug("%s: cwd=%s", __func__, wp->cwd.c_str());
	cmd_log_argv(wp->argv, "%s", __func__);
	std::string names;
	for (environ_entry *ee = environ_first(child); ee != nullptr;
	    ee = environ_next(ee)) {
		if (!names.empty())
			names += ' ';
		names += ee->name;
	}
	log_debug("%s: environment %s", __func__, names.c_str());
}

// The shell's name for argument zero: the part after the last "/" (the
// whole path when nothing follows one).
static const char *
spawn_shell_name(const char *shell)
{
	// "/bin/sh" gives "sh". The result points into shell and lives only as long as that string.
	const char *slash = strrchr(shell, '/');
	if (slash != nullptr && slash[1] != '\0')
		return slash + 1;
	return shell;
}

// In the child: set up the terminal and replace the process. Never
// returns.
[[noreturn]] static void
spawn_child(spawn_context *sc, window_pane *wp, environment *child,
    const sigset_t *oldset)
{
	session *s = sc->s;

	// Tries the pane's directory, then the home directory, then "/"; a directory that has since
	// been removed does not stop the program from starting.
	if (wp->cwd.empty() || chdir(wp->cwd.c_str()) != 0) {
		const char *home = find_home();
		if (home == nullptr || chdir(home) != 0) {
			if (chdir("/") != 0)
				_exit(1);
		}
	}

	termios now;
	if (tcgetattr(STDIN_FILENO, &now) != 0)
		_exit(1);
	// Only the control characters come from the session's saved terminal settings; the modes and
	// speeds stay as the new terminal has them.
	if (s->tio != nullptr)
		memcpy(now.c_cc, s->tio->c_cc, sizeof now.c_cc);
	long long key = options_get_number(global_options, "backspace");
	// Values from 0x7f up all become 0x7f, while a lower one such as 0x08 is used as it is.
	now.c_cc[VERASE] = key >= 0x7f ? 0x7f : (cc_t)key;
	if (tcsetattr(STDIN_FILENO, TCSANOW, &now) != 0)
		_exit(1);

	// The program must not inherit the server's sockets or the terminals of other panes.
	closefrom(STDERR_FILENO + 1);
	if (server_proc != nullptr)
		proc_clear_signals(server_proc, 1);
	// Signals are let in only after the server's handlers are gone; one that became pending since
	// the fork would otherwise run server code in the child.
	sigprocmask(SIG_SETMASK, oldset, nullptr);
	log_close();
	// Must precede the exec calls: they pass on the process environment, and execvp searches the
	// PATH found there.
	environ_push(child);

	const char *shell = wp->shell.c_str();
	const char *argv0 = spawn_shell_name(shell);
	// Two or more arguments run directly with no shell parsing. A single one is a command line for
	// the shell's -c, and none starts the shell alone.
	if (wp->argv.size() >= 2) {
		std::vector<char *> argv;
		for (std::string &arg : wp->argv)
			argv.push_back(arg.data());
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
	} else if (wp->argv.size() == 1) {
		execl(shell, argv0, "-c", wp->argv[0].c_str(), (char *)nullptr);
	} else {
		// A leading dash in argument zero is how a shell is told to be a login shell: /bin/sh is
		// started as "-sh".
		std::string login = xstrformat("-%s", argv0);
		execl(shell, login.c_str(), (char *)nullptr);
	}
	// Reached only when exec failed. _exit skips the exit handlers and the stdio buffers copied
	// from the server.
	_exit(1);
}

// Needs sc->wl with its window set. For a new pane sc->lc chooses the place: null means the
// window's first pane, otherwise the pane fills that layout cell.
window_pane *
spawn_pane(spawn_context *sc, std::string *cause)
{
	cmdq_item *item = sc->item;
	client *c = item == nullptr ? nullptr : cmdq_get_client(item);
	session *s = sc->s;
	window *w = sc->wl->window;
	window_pane *new_wp;

	spawn_log(__func__, sc);

	// Stays false only for a respawn without a directory, and the pane then keeps the one it had.
	bool have_cwd = false;
	std::string new_cwd;
	if (sc->cwd != nullptr) {
		new_cwd = format_single(item, sc->cwd, c, s, nullptr, nullptr);
		have_cwd = true;
	} else if (!(sc->flags & SPAWN_RESPAWN)) {
		new_cwd = server_client_get_cwd(c, s);
		have_cwd = true;
	}

	u_int hlimit = (u_int)options_get_number(s->options, "history-limit");

	if (sc->flags & SPAWN_RESPAWN) {
		new_wp = sc->wp0;
		if (new_wp->fd != -1 && !(sc->flags & SPAWN_KILL)) {
			u_int idx;
			window_pane_index(new_wp, &idx);
			*cause = xstrformat(build_text.respawn_pane_active,
			    s->name.c_str(), sc->wl->idx, idx);
			return nullptr;
		}
		if (new_wp->fd != -1) {
			// The event goes before the descriptor, so that the event loop never watches a number
			// that is closed or already reused.
			new_wp->event.reset();
			close(new_wp->fd);
			new_wp->fd = -1;
		}
		window_pane_reset_mode_all(new_wp);
		screen_reinit(&new_wp->base);
		// A fresh parser, so that an escape sequence the old program left half written cannot
		// swallow the new one's first output.
		input_free(new_wp->ictx);
		new_wp->ictx = input_init(new_wp->input_owner.get());
		new_wp->flags &= ~(PANE_STATUSREADY | PANE_STATUSDRAWN);
	} else if (sc->lc == nullptr) {
		new_wp = window_add_pane(w, nullptr, hlimit, sc->flags);
		layout_init(w, new_wp);
	} else {
		new_wp = window_add_pane(w, sc->wp0, hlimit, sc->flags);
		layout_assign_pane(sc->lc, new_wp);
	}

	std::vector<std::string> argv;
	// default-command is for new panes only. A respawn with no arguments leaves argv empty, and
	// the test below then lets the pane run its previous command again.
	if (sc->argv.empty() && !(sc->flags & SPAWN_RESPAWN)) {
		const char *cmd = options_get_string(s->options,
		    "default-command");
		if (cmd != nullptr && *cmd != '\0')
			argv.emplace_back(cmd);
	} else
		argv = sc->argv;
	if (have_cwd)
		new_wp->cwd = new_cwd;
	if (!argv.empty())
		new_wp->argv = argv;

	// A respawned pane keeps the shell it was made with, even if default-shell has changed. The
	// shell must be settled before spawn_environment reads it for SHELL.
	if (!(sc->flags & SPAWN_RESPAWN)) {
		const char *shell = options_get_string(s->options,
		    "default-shell");
		if (*shell == '\0' || areshell(shell))
			shell = "/bin/sh";
		new_wp->shell = shell;
	}

	environment *child = spawn_environment(sc, c, new_wp);
	spawn_log_program(new_wp, child);

	winsize ws = {};
	ws.ws_col = (unsigned short)screen_size_x(&new_wp->base);
	ws.ws_row = (unsigned short)screen_size_y(&new_wp->base);
	// The window holds the pixel size of one cell and winsize wants the whole area: 80 columns of
	// 8 pixels make 640.
	ws.ws_xpixel = (unsigned short)(w->xpixel * ws.ws_col);
	ws.ws_ypixel = (unsigned short)(w->ypixel * ws.ws_row);

	// No server handler may run in the child before it resets them.
	sigset_t set, oldset;
	// Each way on from here has to put oldset back: the failure branch, the normal path and
	// spawn_child.
	sigfillset(&set);
	sigprocmask(SIG_BLOCK, &set, &oldset);

	if (sc->flags & SPAWN_EMPTY) {
		// No program: text fed from a client's standard input starts
		// each line at the left edge.
		new_wp->flags |= PANE_EMPTY;
		new_wp->base.mode &= ~MODE_CURSOR;
		new_wp->base.mode |= MODE_LF_ADDS_CR;
	} else {
		new_wp->pid = fdforkpty(ptm_fd, &new_wp->fd, new_wp->tty,
		    nullptr, &ws);
		// The message is made first, while errno still belongs to the fork. A new pane is then
		// taken out of the layout and the window, but a respawned one stays, without a program.
		if (new_wp->pid == -1) {
			*cause = xstrformat("fork failed: %s", strerror(errno));
			new_wp->fd = -1;
			if (!(sc->flags & SPAWN_RESPAWN)) {
				layout_close_pane(new_wp);
				window_remove_pane(w, new_wp);
			}
			sigprocmask(SIG_SETMASK, &oldset, nullptr);
			environ_free(child);
			return nullptr;
		}
		// spawn_child does not return, so everything below runs in the server alone.
		if (new_wp->pid == 0)
			spawn_child(sc, new_wp, child, &oldset);
	}

	new_wp->pipe_offset = 0;
	new_wp->flags &= ~PANE_EXITED;
	sigprocmask(SIG_SETMASK, &oldset, nullptr);

	// For one rename interval the window keeps its name: until the program
	// has started, the forked child or a shell in between would name it,
	// and a program that writes nothing would never rename it again.
	gettimeofday(&w->name_time, nullptr);
	window_pane_set_event(new_wp);
	// The child works on its own copy of this memory since the fork.
	environ_free(child);

	if (sc->flags & SPAWN_RESPAWN)
		return new_wp;
	// A window without an active pane gets this one even when detached, as happens with each new
	// window.
	if (!(sc->flags & SPAWN_DETACHED) || w->active == nullptr) {
		window_set_active_pane(w, new_wp,
		    !(sc->flags & SPAWN_NONOTIFY));
	}
	if (!(sc->flags & SPAWN_NONOTIFY))
		notify_window("window-layout-changed", w);
	return new_wp;
}
