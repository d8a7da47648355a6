// The child: runs in the new namespaces, prepares the new root and becomes
// the command. Each step goes on only when the one before succeeded.

#include "voska/voska.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Blocks until the parent has written the id maps and closed the write end
// of the pipe, then takes a descriptor table of its own.
static bool
voska_child_wait(const voska_config *cfg)
{
	char c;
	ssize_t n;
	do
		n = read(cfg->pipe_fd[0], &c, 1);
	while (n == -1 && errno == EINTR);
	if (n != 0) {
		voska_warn("unable to synchronize with parent: %m");
		return false;
	}

	close(cfg->pipe_fd[0]);
	if (unshare(CLONE_FILES) != 0) {
		voska_warn("unable to unshare file descriptors: %m");
		return false;
	}
	return true;
}

// Making "/" private comes before any mount: where the host's "/" is a
// shared mount, mounts made here would otherwise propagate back to the host
// and outlive the command.
static bool
voska_child_private(void)
{
	if (mount(nullptr, "/", nullptr, MS_PRIVATE | MS_REC, nullptr) != 0) {
		voska_warn("unable to make current root private: %m");
		return false;
	}
	return true;
}

static void
voska_child_hostname(const voska_config *cfg)
{
	if (cfg->hostname == nullptr)
		return;
	if (sethostname(cfg->hostname, strlen(cfg->hostname)) != 0) {
		voska_warn("unable to change hostname to '%s': %m",
		    cfg->hostname);
	}
}

static bool
voska_child_root(const voska_config *cfg)
{
	if (mount(cfg->target, cfg->target, nullptr, MS_BIND | MS_REC,
	    nullptr) != 0) {
		voska_warn("unable to turn new root into mountpoint: %m");
		return false;
	}
	if (chroot(cfg->target) != 0) {
		voska_warn("unable to chroot to %s: %m", cfg->target);
		return false;
	}
	if (chdir("/") != 0) {
		voska_warn("unable to go into chroot: %m");
		return false;
	}
	return true;
}

static bool
voska_child_identity(const voska_config *cfg)
{
	if (cfg->gid != (gid_t)-1 && setgid(cfg->gid) != 0) {
		voska_warn("unable to change to GID %d: %m", (int)cfg->gid);
		return false;
	}
	// Without a group map a new user namespace refuses setgroups.
	if (setgroups(0, nullptr) != 0 && !cfg->new_user_ns) {
		voska_warn("unable to drop additional groups: %m");
		return false;
	}
	if (cfg->uid != (uid_t)-1 && setuid(cfg->uid) != 0) {
		voska_warn("unable to change to UID %d: %m", (int)cfg->uid);
		return false;
	}
	if (cfg->uid != (uid_t)-1 || cfg->gid != (gid_t)-1) {
		if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
			voska_warn("unable to set no-new-privileges: %m");
			return false;
		}
	}
	return true;
}

// Returns only on failure, with errno's value as the child's status.
static int
voska_child_exec(const voska_config *cfg)
{
	if (cfg->directory != nullptr && chdir(cfg->directory) != 0) {
		voska_warn("unable to change directory: %m");
		return 1;
	}

	execvp(cfg->command[0], cfg->command);
	int error = errno;

	std::string line = cfg->command[0];
	for (char **word = cfg->command + 1; *word != nullptr; word++) {
		line += ' ';
		line += *word;
	}
	voska_warn("unable to execute '%s': %s", line.c_str(), strerror(error));
	return error;
}

int
voska_child(void *arg)
{
	const voska_config *cfg = static_cast<const voska_config *>(arg);

	if (!voska_child_wait(cfg) || !voska_child_private())
		return 1;
	if (cfg->fstab != nullptr && !voska_mount_fstab(cfg))
		return 1;
	voska_child_hostname(cfg);
	if (!voska_child_root(cfg) || !voska_child_identity(cfg))
		return 1;
	return voska_child_exec(cfg);
}
