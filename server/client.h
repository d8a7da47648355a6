// The client process.
//
// Every ferl invocation ends up in client_main: it connects to the server
// (starting one under the lock file when nothing listens and the command may
// start it), identifies itself, sends its command, and then only reacts to
// server messages and signals until the server lets it go. It keeps its exit
// status and reason, the standard streams and files the server asked it to
// open, and (for control mode without echo) its terminal settings.
#pragma once

#include <cstdint>
#include <string>

struct event_base;
struct imsg;
struct peer;
struct proc;

enum client_exit_reason {
	CLIENT_EXIT_NONE,
	CLIENT_EXIT_DETACHED,
	CLIENT_EXIT_DETACHED_HUP,
	CLIENT_EXIT_LOST_TTY,
	CLIENT_EXIT_TERMINATED,
	CLIENT_EXIT_LOST_SERVER,
	CLIENT_EXIT_EXITED,
	CLIENT_EXIT_SERVER_EXITED,
};

extern proc *client_proc;
extern peer *client_peer;
extern uint32_t client_flags;
extern int client_attached;
extern int client_exitflag;
extern client_exit_reason client_exitreason;
extern int client_exitval;

int client_main(event_base *base, int argc, char **argv, uint32_t flags);
std::string client_exit_message();
[[noreturn]] void client_exec(const char *shell, const char *command);
void client_signal(int signo);
void client_dispatch(imsg *msg, void *arg);
void client_try_exit();
