#include "server/window_pane_pipe.h"

#include "server/environ.h"
#include "server/ferl.h"
#include "server/log.h"
#include "server/proc.h"
#include "server/server.h"
#include "server/server_fn.h"
#include "server/window_pane.h"

#include <bsd/unistd.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

void
window_pane_pipe_close(window_pane *wp)
{
	if (wp->pipe_fd == -1)
		return;
	wp->pipe_event.reset();
	close(wp->pipe_fd);
	wp->pipe_fd = -1;
}

// A pane whose program has gone and whose pipe has nothing left to write
// goes now.
static void
window_pane_pipe_check_destroy(window_pane *wp)
{
	if (window_pane_destroy_ready(wp))
		server_destroy_pane(wp, 1);
}

// What the command writes is typed into the pane.
static void
window_pane_pipe_read(bufferevent *, void *data)
{
	auto *wp = static_cast<window_pane *>(data);
	evbuffer *in = bufferevent_get_input(wp->pipe_event.get());
	size_t size = evbuffer_get_length(in);

	log_debug("%%%u pipe read %zu", wp->id, size);
	if (wp->fd != -1 && wp->event != nullptr)
		bufferevent_write(wp->event.get(), evbuffer_pullup(in, -1), size);
	evbuffer_drain(in, size);
}

static void
window_pane_pipe_write(bufferevent *, void *data)
{
	auto *wp = static_cast<window_pane *>(data);

	log_debug("%%%u pipe empty", wp->id);
	window_pane_pipe_check_destroy(wp);
}

static void
window_pane_pipe_error(bufferevent *, short, void *data)
{
	auto *wp = static_cast<window_pane *>(data);

	log_debug("%%%u pipe error", wp->id);
	window_pane_pipe_close(wp);
	window_pane_pipe_check_destroy(wp);
}

void
window_pane_pipe_output(window_pane *wp, const u_char *data, size_t len)
{
	// A command that only types into the pane (-I) is sent nothing: the
	// output would pile up unread until the bound cut its pipe.
	if (~bufferevent_get_enabled(wp->pipe_event.get()) & EV_WRITE)
		return;

	evbuffer *out = bufferevent_get_output(wp->pipe_event.get());
	size_t queued = evbuffer_get_length(out);
	if (queued + len > WINDOW_PANE_PIPE_MAX) {
		log_debug("%%%u pipe too far behind (%zu bytes queued), closed",
		    wp->id, queued);
		window_pane_pipe_close(wp);
		return;
	}
	bufferevent_write(wp->pipe_event.get(), data, len);
}

// The child: the socket as standard input (out) or output (in), the null
// device for the rest, then the shell.
[[noreturn]] static void
window_pane_pipe_child(const char *command, environment *env, int fd,
    bool in, bool out, const sigset_t *oldset)
{
	proc_clear_signals(server_proc, 1);
	sigprocmask(SIG_SETMASK, oldset, nullptr);

	// A command that reads without -O gets the end of its input at once.
	int null_in = open("/dev/null", O_RDONLY);
	int null_out = open("/dev/null", O_WRONLY);
	if (null_in == -1 || null_out == -1)
		_exit(1);
	if (dup2(out ? fd : null_in, STDIN_FILENO) == -1)
		_exit(1);
	if (dup2(in ? fd : null_out, STDOUT_FILENO) == -1)
		_exit(1);
	if (dup2(null_out, STDERR_FILENO) == -1)
		_exit(1);
	closefrom(STDERR_FILENO + 1);

	for (environ_entry *envent = environ_first(env); envent != nullptr;
	    envent = environ_next(envent)) {
		if (envent->value.has_value())
			setenv(envent->name.c_str(), envent->value->c_str(), 1);
	}

	execl("/bin/sh", "sh", "-c", command, (char *)nullptr);
	_exit(1);
}

int
window_pane_pipe_open(window_pane *wp, const char *command, environment *env,
    bool in, bool out, std::string *cause)
{
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
		*cause = std::string("socketpair error: ") + strerror(errno);
		return -1;
	}

	sigset_t set, oldset;
	sigfillset(&set);
	sigprocmask(SIG_BLOCK, &set, &oldset);
	pid_t pid = fork();
	if (pid == 0) {
		close(pair[0]);
		window_pane_pipe_child(command, env, pair[1], in, out, &oldset);
	}
	int saved = errno;
	sigprocmask(SIG_SETMASK, &oldset, nullptr);
	close(pair[1]);
	if (pid == -1) {
		close(pair[0]);
		*cause = std::string("fork error: ") + strerror(saved);
		return -1;
	}

	wp->pipe_fd = pair[0];
	// Only what the program writes from now on is piped.
	wp->pipe_offset = 0;
	if (wp->fd != -1 && wp->event != nullptr)
		wp->pipe_offset = wp->event.len;

	setblocking(wp->pipe_fd, 0);
	wp->pipe_event.reset(bufferevent_socket_new(proc_event_base(),
	    wp->pipe_fd, 0));
	if (wp->pipe_event == nullptr)
		fatalx("out of memory");
	bufferevent_setcb(wp->pipe_event.get(), window_pane_pipe_read,
	    window_pane_pipe_write, window_pane_pipe_error, wp);
	// A new buffered event starts with writing enabled: only the
	// directions asked for are left on.
	bufferevent_disable(wp->pipe_event.get(), EV_READ | EV_WRITE);
	short events = 0;
	if (out)
		events |= EV_WRITE;
	if (in)
		events |= EV_READ;
	bufferevent_enable(wp->pipe_event.get(), events);
	return 0;
}
