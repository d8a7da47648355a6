// The parent: creates the child in its namespaces, writes what only the
// parent can (the pid file and the id maps), releases the child and passes
// on its exit status.

#include "voska/voska.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

// The child runs getmntent, the name-service and exec paths of the C library
// on this stack; untouched pages cost nothing. A guard page below it turns
// an overflow into a fault rather than corruption.
static constexpr size_t voska_stack_size = 8 * 1024 * 1024;

// Owns the child's stack in the parent (the child has its own copy).
class voska_stack {
public:
	voska_stack()
	{
		size_t page = (size_t)sysconf(_SC_PAGESIZE);
		size_ = voska_stack_size + page;
		void *p = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
		    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
		    -1, 0);
		if (p == MAP_FAILED)
			return;
		if (mprotect(p, page, PROT_NONE) != 0) {
			munmap(p, size_);
			return;
		}
		base_ = static_cast<char *>(p);
	}
	~voska_stack()
	{
		if (base_ != nullptr)
			munmap(base_, size_);
	}
	voska_stack(const voska_stack &) = delete;
	voska_stack &operator=(const voska_stack &) = delete;

	// The stack grows down: the child starts at the highest address.
	void *top() const { return base_ == nullptr ? nullptr : base_ + size_; }

private:
	char *base_ = nullptr;
	size_t size_ = 0;
};

// A child that the parent gave up on would wait for the pipe forever: the
// write end lives on in the descriptor table they share.
static int
voska_parent_abandon(pid_t pid)
{
	kill(pid, SIGKILL);
	while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR)
		;
	return 1;
}

static bool
voska_parent_write_pid(FILE *f, const char *path, pid_t pid)
{
	bool ok = fprintf(f, "%u", (unsigned int)pid) > 0 && fflush(f) == 0;
	int error = errno;
	if (fclose(f) != 0 && ok) {
		error = errno;
		ok = false;
	}
	if (!ok) {
		errno = error;
		voska_warn("failed to write PID (%u) to file %s: %m",
		    (unsigned int)pid, path);
	}
	return ok;
}

// Writes one id map, its commas turned into newlines, in a single write as
// the kernel requires.
static bool
voska_parent_write_map(pid_t pid, const char *file, const char *map)
{
	char path[64];
	snprintf(path, sizeof path, "/proc/%ld/%s", (long)pid, file);

	std::string text = map;
	std::replace(text.begin(), text.end(), ',', '\n');

	int fd = open(path, O_RDWR | O_CLOEXEC);
	if (fd == -1) {
		voska_warn("unable to open %s: %m", path);
		return false;
	}
	ssize_t n = write(fd, text.data(), text.size());
	if (n != (ssize_t)text.size()) {
		if (n >= 0)
			errno = EIO;
		voska_warn("unable to write to %s: %m", path);
		close(fd);
		return false;
	}
	close(fd);
	return true;
}

static int
voska_parent_wait(pid_t pid)
{
	int status;
	pid_t r;
	do
		r = waitpid(pid, &status, 0);
	while (r == -1 && errno == EINTR);
	if (r == -1 || !WIFEXITED(status))
		return 1;
	return WEXITSTATUS(status);
}

int
voska_parent(voska_config *cfg)
{
	if (pipe(cfg->pipe_fd) != 0) {
		voska_warn("failed to create a pipe: %m");
		return 1;
	}

	FILE *pid_file = nullptr;
	if (cfg->pid_file != nullptr) {
		pid_file = fopen(cfg->pid_file, "we");
		if (pid_file == nullptr) {
			voska_warn("failed to open pid file %s for writing: %m",
			    cfg->pid_file);
			return 1;
		}
	}

	int flags = CLONE_NEWNS | CLONE_NEWIPC | CLONE_NEWPID | CLONE_FILES |
	    SIGCHLD;
	if (cfg->hostname != nullptr)
		flags |= CLONE_NEWUTS;
	if (cfg->new_user_ns)
		flags |= CLONE_NEWUSER;
	if (cfg->new_network_ns)
		flags |= CLONE_NEWNET;

	voska_stack stack;
	pid_t pid = -1;
	if (stack.top() == nullptr)
		errno = ENOMEM;
	else
		pid = clone(voska_child, stack.top(), flags, cfg);
	if (pid == -1) {
		voska_warn("failed to clone: %m");
		if (pid_file != nullptr)
			fclose(pid_file);
		return 1;
	}

	if (pid_file != nullptr &&
	    !voska_parent_write_pid(pid_file, cfg->pid_file, pid))
		return voska_parent_abandon(pid);
	if (cfg->uid_map != nullptr &&
	    !voska_parent_write_map(pid, "uid_map", cfg->uid_map))
		return voska_parent_abandon(pid);
	if (cfg->gid_map != nullptr &&
	    !voska_parent_write_map(pid, "gid_map", cfg->gid_map))
		return voska_parent_abandon(pid);

	// The table is shared: this closes the child's only write end too.
	close(cfg->pipe_fd[1]);

	return voska_parent_wait(pid);
}
