// Test helper: runs the event loop and reaps children, as the server's
// SIGCHLD handling does, until every job has completed (or the time of
// test_loop_until has run out); true when none is left.
#pragma once

#include "raw_peer.h"

#include "server/job.h"

#include <sys/wait.h>

inline bool
test_finish_jobs()
{
	return test_loop_until([] {
		pid_t pid;
		int status;
		while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
			job_died(pid, status);
		return all_jobs.empty();
	});
}
