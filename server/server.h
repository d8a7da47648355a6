// The server process: its start, its listening socket, its signals and its
// main loop.
//
// The server is forked (and daemonised) from the first client that finds no
// server; that client's end of a socket pair becomes the server's first
// connection. The server owns the listening socket, every client record,
// session, window and pane, and every child process. After each event-loop
// turn it runs the command queues until nothing more runs, services the
// clients, and decides whether it may end: it keeps running while exit-empty
// is off and it has not been sent SIGTERM, while exit-unattached is off and
// sessions exist, or while any client has a session; otherwise it ends once
// no client remains and no job it waits for is running.
//
// Connections are accepted only from the server's own user or root.
#pragma once

#include <sys/time.h>

#include <string>

struct event_base;
struct proc;

extern proc *server_proc;
extern int server_fd;	// the listening socket, -1 when there is none
extern int server_exit;	// set by SIGTERM
extern timeval start_time;

// Forks the server; returns, in the calling client, the client's end of its
// first connection. Never returns in the server. The lock file (when lockfd
// is not negative) is removed once the server's socket exists.
int server_start(proc *clientp, event_base *base, int lockfd,
    const char *lockfile);

// The listening socket at socket_path: its descriptor, or -1 with *cause set
// (when cause is not null).
int server_create_socket(std::string *cause);
// Called when the server cannot make its listening socket as it starts:
// returns when it goes on without one (its first client is told why and
// leaves), else it does not return.
void server_start_without_socket(const std::string &cause);
// Sets the socket file's execute bits when whether any session has attached
// clients changed since the last call.
void server_update_socket();
// (Re)arms accepting: with 0 a read event on the socket, with a number of
// seconds a timer instead (while descriptors are short).
void server_add_accept(int timeout);
void server_signal(int signo);
// The loop callback: non-zero when the server should end.
int server_loop();
