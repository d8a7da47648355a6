/*
 * Runs shell commands as child processes, each joined to the server by a socket pair that a
 * bufferevent watches. A job ends in two independent events, the close of its stream and the death
 * of its process, and they may come in either order. The first is only recorded in the job's
 * state; the second runs the completion callback and frees the job. A job pointer is therefore
 * dead once its completion callback has returned, or after job_free.
 */
#include "server/job.h"

#include "commands/cfg.h"
#include "commands/cmd_queue.h"
#include "server/environ.h"
#include "server/ferl.h"
#include "server/log.h"
#include "server/proc.h"
#include "server/server.h"

#include <bsd/unistd.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

// Allocated and never destroyed, so destructors that run at exit can still use the list. The
// newest job is at the front.
std::list<job *> &all_jobs = *new std::list<job *>;

static void job_read_callback(bufferevent *, void *);
static void job_write_callback(bufferevent *, void *);
static void job_error_callback(bufferevent *, short, void *);

// In the child: the working directory, else home, else "/".
static void
job_child_chdir(const char *cwd)
{
	if (cwd != nullptr && chdir(cwd) == 0)
		return;
	const char *home = find_home();
	if (home != nullptr && chdir(home) == 0)
		return;
	if (chdir("/") != 0)
		fatal("chdir failed");
}

[[noreturn]] static void
job_child(const char *cmd, const char *cwd, environment *env, int out[2],
    const sigset_t *oldset)
{
	// Comes before the mask is restored, because a signal sent to the child since the fork is
	// delivered as soon as it is unblocked.
	proc_clear_signals(server_proc, 1);
	sigprocmask(SIG_SETMASK, oldset, nullptr);

	job_child_chdir(cwd);
	environ_push(env);
	environ_free(env);

	// One socket end serves as both input and output; error output goes to /dev/null below.
	if (dup2(out[1], STDIN_FILENO) == -1)
		fatal("dup2 failed");
	if (dup2(out[1], STDOUT_FILENO) == -1)
		fatal("dup2 failed");
	if (out[1] > STDOUT_FILENO)
		close(out[1]);
	close(out[0]);

	int nullfd = open("/dev/null", O_RDWR);
	if (nullfd == -1)
		fatal("open failed");
	if (dup2(nullfd, STDERR_FILENO) == -1)
		fatal("dup2 failed");
	if (nullfd != STDERR_FILENO)
		close(nullfd);
	closefrom(STDERR_FILENO + 1);

	execl("/bin/sh", "sh", "-c", cmd, (char *)nullptr);
	fatal("execl failed");
}

// On failure this returns null and calls none of the callbacks, so data is still the caller's to
// release.
job *
job_run(const char *cmd, session *s, const char *cwd, job_update_cb updatecb,
    job_complete_cb completecb, job_free_cb freecb, void *data, int flags,
    environment *extra)
{
	int out[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out) != 0)
		return nullptr;
	// The command may carry secrets: the log has its length only.
	log_debug("%s: cmd (%zu bytes), cwd=%s", __func__, strlen(cmd),
	    cwd == nullptr ? "" : cwd);

	// While the configuration loads, TERM is not yet what it will be.
	environment *env = environ_for_session(s, !cfg_finished);
	if (extra != nullptr)
		environ_copy(extra, env);

	// Signals stay blocked across the fork so that no server handler runs in the child; each side
	// then restores the old mask itself.
	sigset_t set, oldset;
	sigfillset(&set);
	sigprocmask(SIG_BLOCK, &set, &oldset);
	pid_t pid = fork();
	if (pid == 0)
		job_child(cmd, cwd, env, out, &oldset);
	sigprocmask(SIG_SETMASK, &oldset, nullptr);
	environ_free(env);
	// While the server held this end open, it would never see the end of the job's output.
	close(out[1]);
	if (pid == -1) {
		close(out[0]);
		return nullptr;
	}

	auto *j = new job;
	j->flags = flags;
	j->cmd = cmd;
	j->pid = pid;
	j->fd.reset(out[0]);
	j->updatecb = updatecb;
	j->completecb = completecb;
	j->freecb = freecb;
	j->data = data;
	j->entry = all_jobs.insert(all_jobs.begin(), j);

	setblocking(j->fd.get(), 0);
	j->event.reset(bufferevent_socket_new(proc_event_base(), j->fd.get(),
	    0));
	if (j->event == nullptr)
		fatalx("out of memory");
	bufferevent_setcb(j->event.get(), job_read_callback, job_write_callback,
	    job_error_callback, j);
	bufferevent_enable(j->event.get(), EV_READ | EV_WRITE);

	log_debug("run job %p: pid %ld", j, (long)j->pid);
	return j;
}

// Also ends a job early: the completion callback is not called, and a process not yet reaped gets
// SIGTERM. Its later death finds no job in job_died and is ignored.
void
job_free(job *j)
{
	log_debug("free job %p", j);
	all_jobs.erase(j->entry);

	if (j->freecb != nullptr && j->data != nullptr)
		j->freecb(j->data);
	if (j->pid != -1)
		kill(j->pid, SIGTERM);
	delete j;
}

static void
job_read_callback(bufferevent *, void *arg)
{
	auto *j = static_cast<job *>(arg);
	if (j->updatecb != nullptr)
		j->updatecb(j);
}

// What was written to the job has gone: its input ends there.
static void
job_write_callback(bufferevent *, void *arg)
{
	auto *j = static_cast<job *>(arg);
	size_t len = evbuffer_get_length(bufferevent_get_output(j->event.get()));

	log_debug("job write %p: pid %ld, output left %zu", j, (long)j->pid,
	    len);
	// Only the sending half is shut, so the command reads end of file while its output can still
	// arrive. Input must be queued before the buffer first drains.
	if (len == 0) {
		shutdown(j->fd.get(), SHUT_WR);
		bufferevent_disable(j->event.get(), EV_WRITE);
	}
}

// The job completes when the second of its two ends arrives.
static void
job_complete(job *j)
{
	// The callback runs before the free, so it can still read the job's status, data and remaining
	// output.
	if (j->completecb != nullptr)
		j->completecb(j);
	job_free(j);
}

// If a command prints "hi" and exits, and job_died comes first, the state is JOB_DEAD and the
// stream stays open: "hi" is still read, and the end of the stream then completes the job here. If
// the stream ends first, the job waits as JOB_CLOSED for job_died.
static void
job_error_callback(bufferevent *, short, void *arg)
{
	auto *j = static_cast<job *>(arg);

	log_debug("job error %p: pid %ld", j, (long)j->pid);
	if (j->state == JOB_DEAD) {
		job_complete(j);
		return;
	}
	bufferevent_disable(j->event.get(), EV_READ);
	j->state = JOB_CLOSED;
}

void
job_died(pid_t pid, int status)
{
	job *found = nullptr;
	for (job *j : all_jobs) {
		if (j->pid == pid) {
			found = j;
			break;
		}
	}
	if (found == nullptr)
		return;
	log_debug("job died %p: pid %ld", found, (long)pid);

	// Reaped: the process id may soon be someone else's.
	found->status = status;
	// With -1 here, job_free and job_kill_all send no signal.
	found->pid = -1;
	if (found->state == JOB_CLOSED)
		job_complete(found);
	else
		found->state = JOB_DEAD;
}

int
job_get_status(job *j)
{
	return j->status;
}

void *
job_get_data(job *j)
{
	return j->data;
}

bufferevent *
job_get_event(job *j)
{
	return j->event.get();
}

// Only signals: the jobs stay listed until their two ends arrive.
void
job_kill_all()
{
	for (job *j : all_jobs) {
		if (j->pid != -1)
			kill(j->pid, SIGTERM);
	}
}

// A job whose stream has closed no longer counts, even if its process is alive.
bool
job_still_running()
{
	for (job *j : all_jobs) {
		if ((~j->flags & JOB_NOWAIT) && j->state == JOB_RUNNING)
			return true;
	}
	return false;
}

void
job_print_summary(cmdq_item *item, bool blank)
{
	u_int n = 0;
	for (job *j : all_jobs) {
		// The blank line is printed only ahead of a first job, so an empty list prints nothing.
		if (blank) {
			cmdq_print(item, "%s", "");
			blank = false;
		}
		cmdq_print(item, "Job %u: %s [fd=%d, pid=%ld, status=%d]", n,
		    j->cmd.c_str(), j->fd.get(), (long)j->pid, j->status);
		n++;
	}
}
