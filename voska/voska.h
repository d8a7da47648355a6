// voska runs one command inside a directory tree (the target) as its new
// root, always in new mount, IPC and process-id namespaces, and on request
// in new user, network and host-name namespaces too.
//
// main fills one voska_config from the command line and hands it to the
// parent. The parent clones the child with a shared descriptor table, writes
// the pid file and the id maps, then releases the child by closing the
// pipe's write end and waits for it. The child makes its mounts, host name,
// root and identity and executes the command. Text fields point into argv,
// which outlives both. Every message goes to standard error; nothing throws
// out of these functions. voska is its own program: it does not link the
// multiplexer, and at run time it needs only the C library.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

struct voska_config {
	int pipe_fd[2] = { -1, -1 };	// read end for the child, write end
	bool new_user_ns = false;
	bool new_network_ns = false;
	uid_t uid = (uid_t)-1;		// -1: keep
	gid_t gid = (gid_t)-1;		// -1: keep
	const char *fstab = nullptr;
	const char *hostname = nullptr;
	const char *target = nullptr;
	char **command = nullptr;	// null-terminated, at least one word
	const char *uid_map = nullptr;	// map lines separated by commas
	const char *gid_map = nullptr;
	const char *pid_file = nullptr;
	const char *directory = nullptr;	// inside the new root
};

// One word of an fstab option text that sets or clears a mount flag.
struct mount_opt {
	const char *word;
	bool clear;
	unsigned long flag;
};

// Writes the formatted text and a newline to standard error; "%m" in fmt is
// the text of errno.
void voska_warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Fills cfg from the command line, writing the message (and the usage where
// the command line is at fault) on failure. False means exit status 1.
bool voska_parse_args(int argc, char **argv, voska_config *cfg);

// Splits an fstab option text at commas: words of the option table (whole
// words only) set or clear flags, the others are joined with commas into the
// data string handed to the file system.
void voska_mount_options(std::string_view options, unsigned long *flags,
    std::string *data);

// Mounts every entry of cfg->fstab under cfg->target. False after a message.
bool voska_mount_fstab(const voska_config *cfg);

// The clone entry point: waits for the parent, prepares the new root and
// executes the command. Returns the child's exit status on failure.
int voska_child(void *arg);

// Creates the child, writes the pid file and id maps, releases and waits for
// the child. Returns voska's exit status.
int voska_parent(voska_config *cfg);
