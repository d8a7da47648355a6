// Jobs: shell commands the server runs in a child process to collect their
// output (formats, run-shell, if-shell and the like).
//
// The child's standard input and output are one end of a socket pair; the
// server reads the output through a buffered event (job_get_event) and calls
// the job's update callback as it arrives. A job ends through two
// independent events, the child being reaped (job_died, from the server's
// SIGCHLD handling) and its output closing; the complete callback runs once,
// when the second arrives, with all the output in the event's input buffer
// and the final status. The job is then freed.
//
// Every job is in all_jobs (newest first) until freed; it owns its command,
// its socket and its event. A user who frees a job early (job_free) kills
// its child with SIGTERM; a child already reaped is never signalled.
#pragma once

#include "server/event_owner.h"
#include "server/unique_fd.h"

#include <sys/types.h>

#include <list>
#include <string>

struct cmdq_item;
struct environment;
struct job;
struct session;

enum job_state {
	JOB_RUNNING = 0,
	JOB_DEAD = 1,	// child reaped, output still open
	JOB_CLOSED = 2,	// output closed, child not reaped yet
};

// The server does not wait for this job before it exits.
constexpr int JOB_NOWAIT = 0x1;

using job_update_cb = void (*)(job *j);
using job_complete_cb = void (*)(job *j);
using job_free_cb = void (*)(void *data);

struct job {
	job_state state = JOB_RUNNING;
	int flags = 0;

	std::string cmd;
	pid_t pid = -1;		// -1 once reaped
	int status = 0;

	// The event goes before the descriptor it reads.
	unique_fd fd;
	unique_bufferevent event;

	job_update_cb updatecb = nullptr;
	job_complete_cb completecb = nullptr;
	job_free_cb freecb = nullptr;
	void *data = nullptr;

	std::list<job *>::iterator entry;	// in all_jobs
};

// Never destroyed: the jobs still running when the server exits (their
// children have been sent SIGTERM) stay with it to the end.
extern std::list<job *> &all_jobs;

// Starts cmd with /bin/sh in cwd (home, then "/", when it is null or
// unusable) with the environment for session s and extra (when not null)
// over it; null when the socket pair or the fork fails.
job *job_run(const char *cmd, session *s, const char *cwd,
    job_update_cb updatecb, job_complete_cb completecb, job_free_cb freecb,
    void *data, int flags, environment *extra = nullptr);
void job_free(job *j);
// A child was reaped with status.
void job_died(pid_t pid, int status);

int job_get_status(job *j);
void *job_get_data(job *j);
bufferevent *job_get_event(job *j);

// SIGTERM to every job whose child has not been reaped.
void job_kill_all();
// Whether a job the server waits for (no JOB_NOWAIT) is still running.
bool job_still_running();
// One line per job, newest first, after a blank line when blank is set.
void job_print_summary(cmdq_item *item, bool blank);
