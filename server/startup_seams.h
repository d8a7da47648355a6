// Where start-up and the client process meet pieces that live elsewhere.
//
// Each function here is one narrow call into another module (configuration,
// option sets, environment, command table, the server process). Until that
// module exists the function does the least that keeps ferl correct; when it
// lands, the body becomes the real call.
#pragma once

#include <string>

struct event_base;
struct proc;

// The -f file for the configuration loader.
void startup_set_cfg_file(const char *path);

// The global environment (from the process environment, with PWD set to cwd
// when not null) and the three global option sets from the option table.
void startup_build_globals(const char *cwd);
// default-shell in the global session options.
void startup_set_default_shell(const char *shell);
// status-keys and mode-keys: 1 for vi, 0 for emacs.
void startup_set_mode_keys(int vi);
// The client process keeps none of the globals a server needs.
void startup_free_globals();

// Whether the command line names a command that may start the server. A
// command line that does not parse starts nothing (the server will report
// the error).
bool startup_command_may_start_server(int argc, char **argv);
// Packs the arguments for MSG_COMMAND, each with its NUL; false when they do
// not fit in size bytes.
bool startup_pack_command(int argc, char **argv, std::string *out,
    size_t size);

// Forks the server; returns the client's end of the first connection, or -1
// with *cause set when no server can be started.
int startup_server_start(proc *client, event_base *base, int lockfd,
    const char *lockfile, std::string *cause);
