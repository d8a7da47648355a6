// "#()" in formats: the placeholder, the newest line, re-runs, tags, the
// rule that what a command prints can never start another command, and
// values from pane programs reaching commands only as text. The
// clock the jobs read is the test's.
#include "job_wait.h"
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
#include <utility>
#include <vector>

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

	// Every job started so far, run to its end.
	static void
	finish_jobs()
	{
		ASSERT_TRUE(test_finish_jobs());
	}

	static std::string
	expand(const char *fmt, uint32_t tag = FORMAT_TAG_NONE, int flags = 0)
	{
		format_tree *ft = format_create(nullptr, nullptr, tag, flags);
		std::string s = format_expand(ft, fmt);
		format_free(ft);
		return s;
	}

	// Runs fmt's jobs against a tree holding values, to the end, and
	// returns what it shows then.
	static std::string
	run(const std::string &fmt,
	    const std::vector<std::pair<const char *, std::string>> &values)
	{
		auto expand = [&] {
			format_tree *ft = format_create(nullptr, nullptr,
			    FORMAT_TAG_NONE, 0);
			for (const auto &[key, value] : values)
				format_add_text(ft, key, value);
			std::string s = format_expand(ft, fmt);
			format_free(ft);
			return s;
		};
		expand();
		finish_jobs();
		return expand();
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
	ASSERT_EQ(all_jobs.size(), 1u);
	std::string first = all_jobs.front()->cmd;
	options_set_string(global_s_options, "@value", false, "three");
	expand(slow);
	// The freed job's address may come back for the new one: tell the
	// runs apart by their commands.
	ASSERT_EQ(all_jobs.size(), 1u);
	EXPECT_NE(all_jobs.front()->cmd, first);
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

// What a pane's program chose (a title, a path, a window name) reaches a
// command only as text: nothing in it runs, and it arrives whole inside
// either quotes or with "q", and split into words where it is unquoted.
// What the user wrote stays command text.
TEST_F(FormatJobs, ProgramValuesAreNeverCommandText)
{
	char dir[] = "/tmp/format-job-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::string marker = std::string(dir) + "/ran";
	std::string title = "a  $(touch " + marker + ") `touch " + marker +
	    "`; touch " + marker + " 'q' \"d\" \\ ${HOME} |";
	std::string name = "x  $(touch " + marker + ") ;y";
	std::vector<std::pair<const char *, std::string>> values = {
		{ "pane_title", title },
		{ "window_name", name },
		{ "pane_current_path", dir },
	};
	options_set_string(global_s_options, "@word", false, "1-2");
	options_set_string(global_s_options, "@cmd", false,
	    "printf a; printf b");

	struct {
		std::string fmt;
		std::string want;
	} cases[] = {
		{ "#(printf %s \"#{pane_title}\")", title },
		{ "#(printf %s '#{pane_title}')", title },
		{ "#(printf %s #{q:pane_title}\"#{q:pane_title}\")",
		    title + title },
		{ "#(printf %s \"[#T]\"'[#T]')",
		    "[" + title + "][" + title + "]" },
		{ "#(printf '<%s>' #{window_name})",
		    "<x><$(touch><" + marker + ")><;y>" },
		// Derived by modifiers, or chosen by a condition.
		{ "#(printf %s \"#{=1:pane_title}#{b:pane_current_path}\")",
		    "a" + std::string(dir).substr(5) },
		{ "#(printf %s \"#{?pane_title,<#{window_name}>,none}\")",
		    "<" + name + ">" },
		{ "#(printf %s \"#{s/-/#{window_name}/:@word}\")",
		    "1" + name + "2" },
		{ "#(printf %s #{==:#{pane_title},x}#{m:*HOME*,#{pane_title}})",
		    "01" },
		// The user's own text and the common idioms.
		{ "#(#{@cmd})", "ab" },
		{ "#(cd #{pane_current_path}; pwd)", dir },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(run(c.fmt, values), c.want) << c.fmt;
	}
	struct stat sb;
	EXPECT_NE(stat(marker.c_str(), &sb), 0);
	rmdir(dir);
}

// The command text stays ${FERL_FORMAT_1} whatever the title, so new values
// must start it again as a changed command does.
TEST_F(FormatJobs, NewProgramValuesRunAgain)
{
	auto expand = [](const char *title) {
		format_tree *ft = format_create(nullptr, nullptr,
		    FORMAT_TAG_NONE, 0);
		format_add_text(ft, "pane_title", title);
		format_expand(ft, "#(sleep 5; printf %s \"#{pane_title}\")");
		format_free(ft);
	};
	expand("one");
	ASSERT_EQ(all_jobs.size(), 1u);
	// The command text is the same: the process tells the runs apart (a
	// freed job's address may come back for the new one).
	pid_t first = all_jobs.front()->pid;
	expand("one");
	EXPECT_EQ(all_jobs.front()->pid, first);
	expand("two");
	ASSERT_EQ(all_jobs.size(), 1u);
	EXPECT_NE(all_jobs.front()->pid, first);
	EXPECT_EQ(all_jobs.front()->cmd.find("two"), std::string::npos);
	job_kill_all();
	finish_jobs();
}

} // namespace
