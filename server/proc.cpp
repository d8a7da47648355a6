/*
 * Runs the event loop, signal callbacks and message sockets of a process on one libevent base,
 * proc_base, which osdep_event_init has to make before the rest uses it. proc_send only queues a
 * message and has proc_update_event arm the socket for writing; proc_event_cb then reads,
 * dispatches and writes. The event is not persistent, so proc_event_cb arms it again unless it has
 * reported the connection over. The osdep lookups find what runs in a terminal through /proc.
 */
#include "server/proc.h"

#include "server/ferl.h"
#include "server/log.h"
#include "server/msg.h"
#include "server/xmalloc.h"

#include <bsd/unistd.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static event_base *proc_base;

event_base *
proc_event_base()
{
	return proc_base;
}

void
proc_defer(event_callback_fn cb, void *arg)
{
	// A zero timeout runs cb from the loop, not from here, so arg has to stay valid after the
	// caller returns.
	timeval tv = {0, 0};
	if (event_base_once(proc_base, -1, EV_TIMEOUT, cb, arg, &tv) != 0)
		fatalx("event_base_once failed");
}

static void proc_event_cb(evutil_socket_t, short, void *);

static void
proc_update_event(peer *pr)
{
	short events = (pr->flags & PEER_PAUSED) ? 0 : EV_READ;
	if (pr->ibuf.w.queued() > 0)
		events |= EV_WRITE;

	event *ev = pr->event.get();
	// libevent forbids event_assign on a pending event, so it is deleted first.
	event_del(ev);
	event_assign(ev, proc_base, pr->ibuf.fd, events, proc_event_cb, pr);
	event_add(ev, nullptr);
}

// The socket event of a peer: read and dispatch whole messages, write what is
// queued. A dispatch with no message tells the owner the connection is over;
// the owner may then remove the peer, so nothing here touches it afterwards.
static void
proc_event_cb(evutil_socket_t, short events, void *arg)
{
	auto *pr = static_cast<peer *>(arg);

	if (!(pr->flags & PEER_BAD) && (events & EV_READ)) {
		ssize_t n = imsg_read(&pr->ibuf);
		if ((n == -1 && errno != EAGAIN) || n == 0) {
			pr->dispatchcb(nullptr, pr->arg);
			return;
		}
		for (;;) {
			imsg msg;
			n = imsg_get(&pr->ibuf, &msg);
			if (n == -1) {
				pr->dispatchcb(nullptr, pr->arg);
				return;
			}
			// Zero means no whole message yet; the rest waits in ibuf for the next read.
			if (n == 0)
				break;
			log_debug("peer %p message %u", pr, msg.hdr.type);

			// MSG_VERSION passes whatever its version, so that the other end's refusal can reach
			// the owner.
			if (msg.hdr.type != MSG_VERSION &&
			    (msg.hdr.peerid & 0xff) != PROTOCOL_VERSION) {
				log_debug("peer %p bad version %u", pr,
				    msg.hdr.peerid & 0xff);
				// Sent before PEER_BAD is set, as proc_send refuses a bad peer.
				proc_send(pr, MSG_VERSION, -1, nullptr, 0);
				pr->flags |= PEER_BAD;
				imsg_free(&msg);
				break;
			}
			pr->dispatchcb(&msg, pr->arg);
			imsg_free(&msg);
		}
	}

	if (events & EV_WRITE) {
		if (msgbuf_write(&pr->ibuf.w) <= 0 && errno != EAGAIN) {
			pr->dispatchcb(nullptr, pr->arg);
			return;
		}
	}

	// A bad peer is kept until its queue has drained, which lets the MSG_VERSION answer out.
	if ((pr->flags & PEER_BAD) && pr->ibuf.w.queued() == 0) {
		pr->dispatchcb(nullptr, pr->arg);
		return;
	}
	proc_update_event(pr);
}

static void
proc_signal_cb(evutil_socket_t signo, short, void *arg)
{
	auto *p = static_cast<proc *>(arg);
	if (p->signalcb != nullptr)
		p->signalcb((int)signo);
}

int
proc_send(peer *pr, uint32_t type, int fd, const void *data, size_t len)
{
	if (pr->flags & PEER_BAD) {
		if (fd != -1)
			close(fd);
		return -1;
	}
	log_debug("sending message %u to peer %p (%zu bytes)", type, pr, len);

	// The version travels in the peerid field, where the receiving proc_event_cb compares its low
	// byte.
	if (imsg_compose(&pr->ibuf, type, PROTOCOL_VERSION, (pid_t)-1, fd, data,
	    len) != 1)
		return -1;
	proc_update_event(pr);
	return 0;
}

proc *
proc_start(const char *name)
{
	log_open(name);
	setproctitle("%s (%s)", name, socket_path.c_str());

	utsname u;
	if (uname(&u) < 0)
		memset(&u, 0, sizeof u);

	log_debug("%s started (%ld): version %s, socket %s, protocol %d", name,
	    (long)getpid(), getversion(), socket_path.c_str(),
	    PROTOCOL_VERSION);
	log_debug("on %s %s %s; libevent %s (%s)", u.sysname, u.release,
	    u.version, event_get_version(),
	    proc_base != nullptr ? event_base_get_method(proc_base) : "none");

	auto *p = new proc;
	p->name = name;
	return p;
}

void
proc_loop(proc *p, int (*loopcb)())
{
	log_debug("%s loop enter", p->name.c_str());
	// EVLOOP_ONCE waits for events and runs those that are ready, so loopcb comes after each
	// batch, but not once exit is set.
	do
		event_base_loop(proc_base, EVLOOP_ONCE);
	while (!p->exit && (loopcb == nullptr || !loopcb()));
	log_debug("%s loop exit", p->name.c_str());
}

void
proc_exit(proc *p)
{
	p->exit = 1;
}

// Index i here goes with the i-th event from ev_sighup on, so the order is that of the members of
// proc: SIGCONT, at 2, pairs with ev_sigcont.
static constexpr int proc_signals[] = {
	SIGHUP, SIGCHLD, SIGCONT, SIGTERM, SIGUSR1, SIGUSR2, SIGWINCH
};

static unique_event *
proc_signal_events(proc *p)
{
	static_assert(sizeof proc_signals / sizeof proc_signals[0] == 7);
	return &p->ev_sighup;
}

void
proc_set_disposition(int signo, void (*handler)(int))
{
	struct sigaction sa;
	memset(&sa, 0, sizeof sa);
	sigemptyset(&sa.sa_mask);
	sa.sa_flags = SA_RESTART;
	sa.sa_handler = handler;
	sigaction(signo, &sa, nullptr);
}

void
proc_set_signals(proc *p, void (*signalcb)(int))
{
	p->signalcb = signalcb;

	proc_set_disposition(SIGINT, SIG_IGN);
	proc_set_disposition(SIGPIPE, SIG_IGN);
	proc_set_disposition(SIGTSTP, SIG_IGN);

	unique_event *evs = proc_signal_events(p);
	for (int i = 0; i < 7; i++) {
		evs[i].reset(evsignal_new(proc_base, proc_signals[i],
		    proc_signal_cb, p));
		if (evs[i] == nullptr)
			fatalx("evsignal_new failed");
		evsignal_add(evs[i].get(), nullptr);
	}
}

void
proc_clear_signals(proc *p, int defaults)
{
	// An ignored signal stays ignored across exec, so these three go back to default whatever the
	// argument says.
	proc_set_disposition(SIGINT, SIG_DFL);
	proc_set_disposition(SIGPIPE, SIG_DFL);
	proc_set_disposition(SIGTSTP, SIG_DFL);

	unique_event *evs = proc_signal_events(p);
	for (int i = 0; i < 7; i++) {
		// The event goes first: libevent then puts back the earlier handler, which would otherwise
		// overwrite SIG_DFL.
		evs[i].reset();
		if (defaults)
			proc_set_disposition(proc_signals[i], SIG_DFL);
	}
	if (defaults)
		proc_restore_nofile();
}

// The descriptor limit the process started with, once it has been raised.
static rlimit proc_nofile;
static bool proc_nofile_raised;

void
proc_raise_nofile()
{
	rlimit rl;
	if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == rl.rlim_max)
		return;
	proc_nofile = rl;
	rl.rlim_cur = rl.rlim_max;
	if (setrlimit(RLIMIT_NOFILE, &rl) == 0) {
		proc_nofile_raised = true;
		log_debug("descriptor limit raised from %llu to %llu",
		    (unsigned long long)proc_nofile.rlim_cur,
		    (unsigned long long)rl.rlim_cur);
	}
}

void
proc_restore_nofile()
{
	// Without a successful raise proc_nofile may still be all zero, and setting it would allow no
	// new descriptors.
	if (proc_nofile_raised)
		setrlimit(RLIMIT_NOFILE, &proc_nofile);
}

peer *
proc_add_peer(proc *p, int fd, void (*dispatchcb)(imsg *, void *), void *arg)
{
	auto *pr = new peer;
	pr->parent = p;
	pr->dispatchcb = dispatchcb;
	pr->arg = arg;
	imsg_init(&pr->ibuf, fd);

	// A blank event, not yet added, gives proc_update_event something to delete and assign.
	pr->event.reset(event_new(proc_base, -1, 0, nullptr, nullptr));
	if (pr->event == nullptr)
		fatalx("event_new failed");
	log_debug("add peer %p: %d (%p)", pr, fd, arg);
	proc_update_event(pr);
	return pr;
}

void
proc_remove_peer(peer *pr)
{
	log_debug("remove peer %p", pr);
	// The event goes before the close, so the loop does not watch a closed or reused descriptor.
	pr->event.reset();
	imsg_clear(&pr->ibuf);
	close(pr->ibuf.fd);
	delete pr;
}

void
proc_kill_peer(peer *pr)
{
	// Sets the flag alone: proc_event_cb tells the owner at the next socket event that leaves
	// nothing to write.
	pr->flags |= PEER_BAD;
}

void
proc_pause_peer(peer *pr, bool pause)
{
	if (pause == ((pr->flags & PEER_PAUSED) != 0))
		return;
	log_debug("%s peer %p", pause ? "pause" : "resume", pr);
	if (pause)
		pr->flags |= PEER_PAUSED;
	else
		pr->flags &= ~PEER_PAUSED;
	proc_update_event(pr);
}

void
proc_toggle_log(proc *p)
{
	log_toggle(p->name.c_str());
}

// The whole command line of a process (every string with its NUL), or
// nothing when it cannot be read.
static std::string
osdep_read_cmdline(const char *path)
{
	FILE *f = fopen(path, "r");
	if (f == nullptr)
		return "";
	std::string line;
	char buf[512];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, f)) > 0)
		line.append(buf, n);
	fclose(f);
	return line;
}

std::string
osdep_get_name(int fd, const char *)
{
	pid_t pgrp = tcgetpgrp(fd);
	if (pgrp == -1)
		return "";

	char path[64];
	snprintf(path, sizeof path, "/proc/%lld/cmdline", (long long)pgrp);
	std::string line = osdep_read_cmdline(path);

	// A child forked for a pane that has not run its program yet still
	// carries this process's own title: it has no name of its own yet.
	if (!line.empty() && line == osdep_read_cmdline("/proc/self/cmdline"))
		return "";
	// Keeps the first argument: vim, NUL, notes, NUL gives vim. Without a NUL the whole line
	// stays.
	return line.substr(0, line.find('\0'));
}

static std::string
osdep_readlink_cwd(long long pid)
{
	char path[64], target[4097];
	snprintf(path, sizeof path, "/proc/%lld/cwd", pid);
	ssize_t n = readlink(path, target, sizeof target - 1);
	if (n <= 0)
		return "";
	return std::string(target, (size_t)n);
}

std::string
osdep_get_cwd(int fd)
{
	pid_t pgrp = tcgetpgrp(fd);
	if (pgrp == -1)
		return "";

	std::string cwd = osdep_readlink_cwd(pgrp);
	if (!cwd.empty())
		return cwd;

	// The group leader may be gone or unreadable, so the session leader, often the shell, is tried
	// next.
	pid_t sid;
	if (ioctl(fd, TIOCGSID, &sid) == -1)
		return "";
	return osdep_readlink_cwd(sid);
}

event_base *
osdep_event_init()
{
	// The poll back end, not epoll: epoll refuses regular files and the
	// null device, which client file streams may be.
	setenv("EVENT_NOEPOLL", "1", 1);
	proc_base = event_base_new();
	// libevent reads the variable while making the base; removing it keeps it from programs
	// started later.
	unsetenv("EVENT_NOEPOLL");
	if (proc_base == nullptr)
		fatalx("event_base_new failed");
	return proc_base;
}

int
getptmfd()
{
	// Not a real descriptor: fdforkpty ignores its first argument and forkpty opens the terminal
	// itself.
	return INT_MAX;
}

pid_t
fdforkpty(int, int *master, char *name, termios *tio, winsize *ws)
{
	return forkpty(master, name, tio, ws);
}
