// Processes and their message connections.
//
// Each ferl process (the client, the server) has one proc: a name, one event
// loop, and its signals turned into calls of a callback between events (never
// in signal context). A peer is one message connection of a proc: a socket
// with its framing state and one event, read always and write while messages
// wait. A peer's dispatch callback is called with each received message, or
// with no message once the connection is over; the owner then removes the
// peer with proc_remove_peer. A peer that speaks another protocol version is
// answered with MSG_VERSION, marked bad, and reported gone once that answer
// has been written.
//
// The proc and the event base live for the life of the process. A peer lives
// until its owner removes it; its socket is owned by the peer from
// proc_add_peer on.
#pragma once

#include "server/event_owner.h"
#include "server/imsg.h"

#include <sys/types.h>
#include <termios.h>

#include <string>

struct winsize;

constexpr int PEER_BAD = 0x1;
constexpr int PEER_PAUSED = 0x2;	// not read until resumed

struct proc {
	std::string name;
	int exit = 0;
	void (*signalcb)(int) = nullptr;

	unique_event ev_sighup;
	unique_event ev_sigchld;
	unique_event ev_sigcont;
	unique_event ev_sigterm;
	unique_event ev_sigusr1;
	unique_event ev_sigusr2;
	unique_event ev_sigwinch;
};

struct peer {
	proc *parent = nullptr;
	imsgbuf ibuf;
	unique_event event;
	int flags = 0;
	void (*dispatchcb)(imsg *, void *) = nullptr;
	void *arg = nullptr;
};

proc *proc_start(const char *name);
void proc_loop(proc *p, int (*loopcb)());
void proc_exit(proc *p);
void proc_set_signals(proc *p, void (*signalcb)(int));
void proc_clear_signals(proc *p, int defaults);

// The server raises its soft descriptor limit to the hard one: many panes
// and clients each hold descriptors. A child about to run another program
// gets the limit the process started with back (proc_clear_signals with
// defaults does so).
void proc_raise_nofile();
void proc_restore_nofile();
// Sets one signal's handler (SIG_IGN, SIG_DFL or a function) directly,
// with SA_RESTART, outside the proc's own signal events.
void proc_set_disposition(int signo, void (*handler)(int));
peer *proc_add_peer(proc *p, int fd, void (*dispatchcb)(imsg *, void *),
    void *arg);
void proc_remove_peer(peer *pr);
void proc_kill_peer(peer *pr);
// Stops (or starts again) reading the peer's messages; writing goes on.
void proc_pause_peer(peer *pr, bool pause);
// The descriptor (-1 for none) belongs to the framing layer from here on,
// even when sending fails.
int proc_send(peer *pr, uint32_t type, int fd, const void *data, size_t len);
void proc_toggle_log(proc *p);

// The process's one event base, made by osdep_event_init.
event_base *proc_event_base();
// Calls cb(-1, EV_TIMEOUT, arg) once on the next loop turn.
void proc_defer(event_callback_fn cb, void *arg);

// Foreground process name and directory of a terminal; empty when unknown.
std::string osdep_get_name(int fd, const char *tty);
std::string osdep_get_cwd(int fd);
event_base *osdep_event_init();
int getptmfd();
pid_t fdforkpty(int ptmfd, int *master, char *name, termios *tio,
    winsize *ws);
