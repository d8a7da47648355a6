// "#()" in formats: the placeholder, the newest line, re-runs, tags, and the
// rule that what a command prints can never start another command. The
// clock the jobs read is the test's.
#include "raw_peer.h"
#include "values_globals.h"

#include "commands/format.h"
#include "server/job.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

time_t format_job_test_now = 1000;

time_t
format_job_test_clock()
{
	return format_job_test_now;
}

struct FormatJobs : ValuesGlobalsTest {
	void
	SetUp() override
	{
		ValuesGlobalsTest::SetUp();
		test_event_base();
		server_proc = proc_start("server");
		format_job_set_clock(format_job_test_clock);
		format_job_test_now += 10;
	}

	void
	TearDown() override
	{
		finish_jobs();
		format_job_set_clock(nullptr);
		delete server_proc;
		server_proc = nullptr;
		ValuesGlobalsTest::TearDown();
	}

	// Runs the loop and reaps children until every job has completed.
	static void
	finish_jobs()
	{
		for (int i = 0; i < 1000 && !all_jobs.empty(); i++) {
			pid_t pid;
			int status;
			while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
				job_died(pid, status);
			test_loop_turns(1);
			usleep(1000);
		}
		ASSERT_TRUE(all_jobs.empty());
	}

	static std::string
	expand(const char *fmt, uint32_t tag = FORMAT_TAG_NONE, int flags = 0)
	{
		format_tree *ft = format_create(nullptr, nullptr, tag, flags);
		std::string s = format_expand(ft, fmt);
		format_free(ft);
		return s;
	}
};

TEST_F(FormatJobs, PlaceholderThenNewestLine)
{
	EXPECT_EQ(expand("[#(echo first)]"), "[<'echo first' not ready>]");
	finish_jobs();
	EXPECT_EQ(expand("[#(echo first)]"), "[first]");

	// Several lines: the last complete one, then an unterminated end.
	expand("#(printf 'a\\nb\\nc')");
	finish_jobs();
	EXPECT_EQ(expand("#(printf 'a\\nb\\nc')"), "c");
	expand("#(printf 'a\\nb\\n')");
	finish_jobs();
	EXPECT_EQ(expand("#(printf 'a\\nb\\n')"), "b");

	// A command that ends having printed nothing at all shows nothing.
	expand("#(true)");
	finish_jobs();
	EXPECT_EQ(expand("#(true)"), "");

	EXPECT_EQ(expand("#(echo x)", FORMAT_TAG_NONE, FORMAT_NOJOBS), "");
	EXPECT_TRUE(all_jobs.empty());
}

TEST_F(FormatJobs, OutputIsNeverRunAsACommand)
{
	char dir[] = "/tmp/format-job-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::string marker = std::string(dir) + "/ran";
	std::string fmt = "#(printf '\\043{version}\\043(touch " + marker +
	    ")\\043[fg=red]')";

	expand(fmt.c_str());
	finish_jobs();
	EXPECT_EQ(expand(fmt.c_str()), "3.1c#[fg=red]");
	finish_jobs();
	struct stat sb;
	EXPECT_NE(stat(marker.c_str(), &sb), 0);
	rmdir(dir);
}

TEST_F(FormatJobs, RerunsOnlyWhenDueOrChanged)
{
	const char *fmt = "#(echo #{@value})";
	options_set_string(global_s_options, "@value", false, "one");
	expand(fmt);
	finish_jobs();
	EXPECT_EQ(expand(fmt), "one");

	// Finished, but asked again in the same second: not started again.
	EXPECT_TRUE(all_jobs.empty());

	// A later second starts it again, and only once while it runs.
	format_job_test_now++;
	expand(fmt);
	EXPECT_EQ(all_jobs.size(), 1u);
	format_job_test_now++;
	expand(fmt);
	EXPECT_EQ(all_jobs.size(), 1u);
	finish_jobs();

	// A changed command is started at once, ending the running one.
	options_set_string(global_s_options, "@value", false, "two");
	const char *slow = "#(sleep 5; echo #{@value})";
	expand(slow);
	job *first = all_jobs.front();
	options_set_string(global_s_options, "@value", false, "three");
	expand(slow);
	ASSERT_EQ(all_jobs.size(), 1u);
	EXPECT_NE(all_jobs.front(), first);
	EXPECT_NE(all_jobs.front()->cmd.find("three"), std::string::npos);
	job_kill_all();
	finish_jobs();
}

TEST_F(FormatJobs, TagsKeepLoopBodiesApart)
{
	expand("#(echo tagged)", FORMAT_TAG_WINDOW | 1);
	expand("#(echo tagged)", FORMAT_TAG_WINDOW | 2);
	expand("#(echo tagged)", FORMAT_TAG_WINDOW | 2);
	EXPECT_EQ(all_jobs.size(), 2u);
	finish_jobs();
	EXPECT_EQ(expand("#(echo tagged)", FORMAT_TAG_WINDOW | 1), "tagged");
	EXPECT_EQ(expand("#(echo tagged)", FORMAT_TAG_PANE | 1),
	    "<'echo tagged' not ready>");
}

} // namespace
