// Start-up of ferl and the process-wide values it sets.
//
// ferl_main checks the locale, reads the command line, builds the global
// environment and option sets, chooses the socket path and runs the client;
// the server is forked from a client later and inherits all of this. The
// small helpers beside it (socket directory, shell checks, working and home
// directory, blocking mode) are used by both processes.
#pragma once

#include <string>

extern std::string socket_path;
extern const char *shell_command; // the -c command, or null
extern int ptm_fd;

int ferl_main(int argc, char **argv);

[[noreturn]] void usage();
const char *getversion();
// The program's short invocation name, as started.
const char *ferl_progname();

// The socket path for a label (null for "default"); empty with *cause set
// when the per-user directory cannot be made or is not safe.
std::string make_socket_path(const char *label, std::string *cause);
// The per-user socket directory, as named before it is resolved.
std::string socket_dir_name();
// Makes the socket directory when missing and checks that it is a
// directory of the user's own that others cannot enter: 0 or an errno.
int socket_dir_check(const char *dir);

bool areshell(const char *shell);
bool checkshell(const char *shell);
void setblocking(int fd, int state);
// The current directory, preferring PWD when it names the same place; null
// when unknown. Points into a buffer that the next call overwrites.
const char *find_cwd();
// The home directory, or null.
const char *find_home();

// The key choice from VISUAL (or EDITOR when VISUAL is unset): 1 for vi
// when the program's name contains "vi", else 0 for emacs; -1 when neither
// is set.
int ferl_editor_keys();
// SHELL when it is a usable shell, else the user's login shell when that
// is, else "/bin/sh".
const char *ferl_default_shell();

// The process-wide values: the global environment from the process
// environment (PWD set to cwd when not null) and the three global option
// sets from the table, with default-shell set to shell and status-keys and
// mode-keys to keys (1 vi, 0 emacs; -1 keeps the table's default).
void ferl_build_globals(const char *cwd, const char *shell, int keys);
// Frees them again: the client process keeps none of what a server needs.
void ferl_free_globals();
