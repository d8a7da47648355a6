#include "server/server.h"

#include "commands/cmd_queue.h"
#include "commands/cmd_wait_for.h"
#include "commands/key_bindings.h"
#include "server/ferl.h"
#include "server/job.h"
#include "server/log.h"
#include "server/msg.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"
#include "terminal/status_prompt.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

proc *server_proc;
int server_fd = -1;
int server_exit;
timeval start_time;

static unique_event server_ev_accept;

int
server_create_socket(std::string *cause)
{
	sockaddr_un sa;
	memset(&sa, 0, sizeof sa);
	sa.sun_family = AF_UNIX;

	int fd = -1;
	if (socket_path.size() >= sizeof sa.sun_path) {
		errno = ENAMETOOLONG;
		goto fail;
	}
	memcpy(sa.sun_path, socket_path.c_str(), socket_path.size() + 1);
	unlink(sa.sun_path);

	fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd == -1)
		goto fail;

	{
		// The socket file is made 0660; its execute bits later say
		// whether anyone is attached.
		mode_t mask = umask(S_IXUSR | S_IXGRP | S_IRWXO);
		int bound = bind(fd, (sockaddr *)&sa, sizeof sa);
		int saved_errno = errno;
		umask(mask);
		errno = saved_errno;
		if (bound == -1)
			goto fail;
	}
	if (listen(fd, 128) == -1)
		goto fail;
	setblocking(fd, 0);
	return fd;

fail:
	int saved_errno = errno;
	if (fd != -1)
		close(fd);
	errno = saved_errno;
	if (cause != nullptr) {
		*cause = xstrformat("error creating %s (%s)", socket_path.c_str(),
		    strerror(errno));
	}
	return -1;
}

// Whether any session has attached clients.
static bool
server_any_session_attached()
{
	for (const auto &[name, s] : sessions) {
		if (s->attached != 0)
			return true;
	}
	return false;
}

void
server_update_socket()
{
	static int last = -1;

	int attached = server_any_session_attached() ? 1 : 0;
	if (attached == last)
		return;
	last = attached;

	struct stat sb;
	if (stat(socket_path.c_str(), &sb) != 0)
		return;
	mode_t mode = sb.st_mode & ACCESSPERMS;
	if (attached) {
		if (mode & S_IRUSR)
			mode |= S_IXUSR;
		if (mode & S_IRGRP)
			mode |= S_IXGRP;
		if (mode & S_IROTH)
			mode |= S_IXOTH;
	} else
		mode &= ~(S_IXUSR | S_IXGRP | S_IXOTH);
	chmod(socket_path.c_str(), mode);
}

// Only the server's own user and root may talk to it: a client can run
// commands as the server's user.
static bool
server_accept_peer(int fd)
{
	ucred cred;
	socklen_t len = sizeof cred;
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
		log_debug("%s: no peer credentials: %s", __func__,
		    strerror(errno));
		return false;
	}
	if (cred.uid != getuid() && cred.uid != 0) {
		log_debug("%s: refused uid %ld", __func__, (long)cred.uid);
		return false;
	}
	return true;
}

// Connections that have not identified yet: past this many, new ones wait in
// the listen queue until one identifies or goes.
static constexpr size_t SERVER_MAX_UNIDENTIFIED = 100;

static size_t
server_unidentified()
{
	size_t n = 0;
	for (client *c : clients) {
		if (~c->flags & CLIENT_IDENTIFIED)
			n++;
	}
	return n;
}

static void
server_accept(evutil_socket_t fd, short events, void *)
{
	if (!(events & EV_READ) ||
	    server_unidentified() >= SERVER_MAX_UNIDENTIFIED) {
		server_add_accept(0);
		return;
	}

	sockaddr_storage sa;
	socklen_t slen = sizeof sa;
	int newfd = accept4(fd, (sockaddr *)&sa, &slen, SOCK_CLOEXEC);
	if (newfd == -1) {
		switch (errno) {
		case EAGAIN:
		case EINTR:
		case ECONNABORTED:
			server_add_accept(0);
			return;
		case ENFILE:
		case EMFILE:
			// Try again in a second, or as soon as a client goes;
			// the connections already open are still read.
			server_add_accept(1);
			return;
		}
		fatal("accept failed");
	}
	if (server_exit || !server_accept_peer(newfd))
		close(newfd);
	else
		server_client_create(newfd);
	server_add_accept(0);
}

void
server_add_accept(int timeout)
{
	if (server_fd == -1)
		return;

	// Identifying, or leaving, re-arms the event.
	if (timeout == 0 && server_unidentified() >= SERVER_MAX_UNIDENTIFIED) {
		server_ev_accept.reset();
		return;
	}

	if (timeout == 0) {
		server_ev_accept.reset(event_new(proc_event_base(), server_fd,
		    EV_READ, server_accept, nullptr));
		if (server_ev_accept == nullptr)
			fatalx("event_new failed");
		event_add(server_ev_accept.get(), nullptr);
	} else {
		server_ev_accept.reset(event_new(proc_event_base(), -1,
		    EV_TIMEOUT, server_accept, nullptr));
		if (server_ev_accept == nullptr)
			fatalx("event_new failed");
		timeval tv = {timeout, 0};
		event_add(server_ev_accept.get(), &tv);
	}
}

// SIGTERM: no more connections; every client is told to go and every
// session is destroyed. The loop ends once the clients have gone.
static void
server_send_exit()
{
	cmd_wait_for_flush();

	// Losing a client takes it out of the list: step past it first.
	for (auto it = clients.begin(); it != clients.end();) {
		client *c = *it++;
		if (c->flags & CLIENT_SUSPENDED)
			server_client_lost(c);
		else {
			if (c->flags & CLIENT_ATTACHED)
				notify_client("client-detached", c);
			proc_send(c->peer, MSG_SHUTDOWN, -1, nullptr, 0);
		}
		c->session = nullptr;
	}
	for (session *s : session_list())
		session_destroy(s, 1, __func__);
}

// A child stopped by something other than SIGTTIN or SIGTTOU: the process
// group of every pane it runs continues.
static void
server_child_stopped(pid_t pid)
{
	for (const auto &[id, wp] : all_window_panes) {
		if (wp->pid != pid)
			continue;
		if (killpg(pid, SIGCONT) != 0)
			kill(pid, SIGCONT);
	}
}

// A child exited or was killed: every pane it ran is marked exited with its
// status, and destroyed when ready.
static void
server_child_exited(pid_t pid, int status)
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

static void
server_child_signal()
{
	for (;;) {
		int status;
		pid_t pid = waitpid(WAIT_ANY, &status, WNOHANG | WUNTRACED);
		if (pid == 0)
			return;
		if (pid == -1) {
			if (errno == ECHILD)
				return;
			fatal("waitpid failed");
		}
		if (WIFSTOPPED(status)) {
			int sig = WSTOPSIG(status);
			if (sig != SIGTTIN && sig != SIGTTOU)
				server_child_stopped(pid);
			continue;
		}
		if (WIFEXITED(status) || WIFSIGNALED(status)) {
			server_child_exited(pid, status);
			job_died(pid, status);
		}
	}
}

void
server_signal(int signo)
{
	log_debug("%s: %s", __func__, strsignal(signo));
	switch (signo) {
	case SIGTERM:
		server_exit = 1;
		server_send_exit();
		break;
	case SIGCHLD:
		server_child_signal();
		break;
	case SIGUSR1: {
		// Makes the socket again, for a socket file that was removed.
		server_ev_accept.reset();
		int fd = server_create_socket(nullptr);
		if (fd != -1) {
			if (server_fd != -1)
				close(server_fd);
			server_fd = fd;
			server_update_socket();
		}
		server_add_accept(0);
		break;
	}
	case SIGUSR2:
		proc_toggle_log(server_proc);
		break;
	}
}

// Whether a client has connected and waits to be accepted: ending now would
// drop it, and its command, with "server exited unexpectedly".
static bool
server_connection_waiting()
{
	if (server_fd == -1 || server_exit)
		return false;
	pollfd pfd = {server_fd, POLLIN, 0};
	return poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLIN);
}

int
server_loop()
{
	u_int items;
	do {
		items = cmdq_next(nullptr);
		for (client *c : clients) {
			if (c->flags & CLIENT_IDENTIFIED)
				items += cmdq_next(c);
		}
	} while (items != 0);

	server_client_loop();

	if (!options_get_number(global_options, "exit-empty") && !server_exit)
		return 0;
	if (!options_get_number(global_options, "exit-unattached") &&
	    !sessions.empty())
		return 0;
	for (client *c : clients) {
		if (c->session != nullptr)
			return 0;
	}

	// No one can release a wait channel now.
	cmd_wait_for_flush();
	if (!clients.empty())
		return 0;
	if (job_still_running())
		return 0;
	if (server_connection_waiting())
		return 0;

	// From here a client that connects finds no server and starts one,
	// rather than waiting on a socket that is going away.
	server_ev_accept.reset();
	if (server_fd != -1) {
		close(server_fd);
		server_fd = -1;
	}
	return 1;
}

int
server_start(proc *clientp, event_base *base, int lockfd, const char *lockfile)
{
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
		fatal("socketpair failed");

	sigset_t set, oldset;
	sigfillset(&set);
	sigprocmask(SIG_BLOCK, &set, &oldset);
	switch (fork()) {
	case -1:
		fatal("fork failed");
	case 0:
		break;
	default:
		sigprocmask(SIG_SETMASK, &oldset, nullptr);
		close(pair[1]);
		return pair[0];
	}
	close(pair[0]);
	if (daemon(1, 0) != 0)
		fatal("daemon failed");
	proc_clear_signals(clientp, 0);
	if (event_reinit(base) != 0)
		fatalx("event_reinit failed");
	server_proc = proc_start("server");
	proc_set_signals(server_proc, server_signal);
	proc_raise_nofile();
	sigprocmask(SIG_SETMASK, &oldset, nullptr);

	if (log_get_level() > 1)
		tty_create_log();

	key_bindings_init();
	gettimeofday(&start_time, nullptr);

	std::string cause;
	server_fd = server_create_socket(&cause);
	if (server_fd != -1)
		server_update_socket();
	else
		server_start_without_socket(cause);
	client *c = server_client_create(pair[1]);

	if (lockfd >= 0) {
		unlink(lockfile);
		close(lockfd);
	}

	// Without a socket the first client is told why and leaves; the
	// server ends once it has gone.
	if (server_fd == -1) {
		cmdq_append(c, cmdq_get_error(cause.c_str()));
		c->flags |= CLIENT_EXIT;
	}

	server_add_accept(0);
	proc_loop(server_proc, server_loop);

	job_kill_all();
	status_prompt_save_history();
	exit(0);
}
