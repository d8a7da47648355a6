// Jobs: a job completes exactly once, when both its child has been reaped
// and its output has closed, whichever comes first.
#include "log_capture.h"
#include "raw_peer.h"
#include "values_globals.h"

#include "server/ferl.h"
#include "server/job.h"
#include "server/server.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct job_result {
	int completions = 0;
	int status = -1;
	pid_t pid_at_completion = 0;
	std::string output;
};

void
job_test_complete(job *j)
{
	auto *r = static_cast<job_result *>(job_get_data(j));
	evbuffer *in = bufferevent_get_input(job_get_event(j));
	size_t len = evbuffer_get_length(in);
	r->output.assign(len, '\0');
	evbuffer_remove(in, r->output.data(), len);
	r->status = job_get_status(j);
	r->pid_at_completion = j->pid;
	r->completions++;
}

struct Jobs : ValuesGlobalsTest {
	void
	SetUp() override
	{
		ValuesGlobalsTest::SetUp();
		test_event_base();
		server_proc = proc_start("server");
	}

	void
	TearDown() override
	{
		while (!all_jobs.empty())
			job_free(all_jobs.front());
		reap();
		delete server_proc;
		server_proc = nullptr;
		ValuesGlobalsTest::TearDown();
	}

	// Reaps a job's child (waiting for it) and tells the job, as the
	// server's SIGCHLD handling does.
	static void
	reap(job *j)
	{
		pid_t pid = j->pid;
		int status;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
		job_died(pid, status);
	}

	static void
	reap()
	{
		while (waitpid(-1, nullptr, WNOHANG) > 0)
			;
	}

	// Runs the loop until the job's output has closed.
	static void
	until_closed(job *j)
	{
		ASSERT_TRUE(test_loop_until([j] {
			return j->state == JOB_CLOSED;
		}));
	}

	static void
	until_done(const job_result &r)
	{
		ASSERT_TRUE(test_loop_until([&r] {
			return r.completions != 0;
		}));
	}

	static job *
	run(const char *cmd, job_result *r, const char *cwd = nullptr,
	    int flags = 0)
	{
		return job_run(cmd, nullptr, cwd, nullptr, job_test_complete,
		    nullptr, r, flags);
	}
};

TEST_F(Jobs, ImmediateExitCompletesOnceEitherWay)
{
	// Reaped before the output closes.
	job_result first;
	job *j = run("printf out; exit 3", &first);
	ASSERT_NE(j, nullptr);
	reap(j);
	EXPECT_EQ(j->state, JOB_DEAD);
	EXPECT_EQ(first.completions, 0);
	until_done(first);
	EXPECT_EQ(first.completions, 1);
	EXPECT_EQ(first.output, "out");
	EXPECT_EQ(WEXITSTATUS(first.status), 3);

	// The output closes before the child is reaped; a reaped child is
	// never signalled, so it is marked gone before the job is freed.
	job_result second;
	j = run("printf out; exit 4", &second);
	until_closed(j);
	EXPECT_EQ(second.completions, 0);
	reap(j);
	EXPECT_EQ(second.completions, 1);
	EXPECT_EQ(second.pid_at_completion, -1);
	EXPECT_EQ(WEXITSTATUS(second.status), 4);
	EXPECT_TRUE(all_jobs.empty());
	test_loop_turns();
	EXPECT_EQ(first.completions + second.completions, 2);
}

TEST_F(Jobs, ClosingOutputEarlyCompletesOnExit)
{
	job_result r;
	job *j = run("exec >&-; sleep 0.2; exit 5", &r);
	until_closed(j);
	EXPECT_TRUE(job_still_running() == false);
	EXPECT_EQ(r.completions, 0);
	reap(j);
	EXPECT_EQ(r.completions, 1);
	EXPECT_EQ(WEXITSTATUS(r.status), 5);
}

TEST_F(Jobs, InputEndsSoTheChildCanFinish)
{
	// Nothing is written to the job: cat sees the end of its input.
	job_result r;
	job *j = run("cat; echo done", &r);
	until_closed(j);
	reap(j);
	EXPECT_EQ(r.output, "done\n");
}

TEST_F(Jobs, WorkingDirectoryFallsBack)
{
	char tmpl[] = "/tmp/ferl-job-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	std::string dir = tmpl;

	job_result r;
	job *j = run("pwd", &r, dir.c_str());
	until_closed(j);
	reap(j);
	EXPECT_EQ(r.output, dir + "\n");
	rmdir(dir.c_str());

	// A directory that cannot be used: home. Each case runs in a process
	// of its own, since the home directory is looked up once.
	auto fallback = [](const char *home) {
		setenv("HOME", home, 1);
		job_result out;
		job *jj = run("pwd", &out, "/no/such/dir");
		until_closed(jj);
		reap(jj);
		std::string want = std::string(find_home()) + "\n";
		if (access(home, X_OK) != 0)
			want = "/\n";
		_exit(out.output == want ? 0 : 1);
	};
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_EXIT(fallback("/tmp"), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(fallback("/no/such/home"), testing::ExitedWithCode(0), "");
}

TEST_F(Jobs, FreedEarlyTheChildIsTerminatedAndNoWaitJobsDoNotHoldTheServer)
{
	job_result r;
	job *nowait = run("sleep 10", &r, nullptr, JOB_NOWAIT);
	EXPECT_FALSE(job_still_running());
	job *waited = run("sleep 10", &r);
	EXPECT_TRUE(job_still_running());

	pid_t pid = waited->pid;
	job_free(waited);
	int status;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(WTERMSIG(status), SIGTERM);
	EXPECT_FALSE(job_still_running());

	pid = nowait->pid;
	job_kill_all();
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_EQ(WTERMSIG(status), SIGTERM);
	job_died(pid, status);
	EXPECT_EQ(r.completions, 0);
}

TEST_F(Jobs, LogHasTheCommandOnlyAsItsLength)
{
	std::string text = log_capture("job", [&] {
		job_result r;
		job *j = run("echo job-secret-1 >/dev/null", &r);
		ASSERT_NE(j, nullptr);
		until_closed(j);
		reap(j);
	});
	EXPECT_NE(text.find("cmd (28 bytes)"), std::string::npos);
	EXPECT_EQ(text.find("job-secret-1"), std::string::npos);
}

} // namespace
