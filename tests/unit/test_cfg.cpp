// Loading one configuration file: what is queued, what is applied at once,
// and the causes kept for files that cannot be read or parsed.
#include "values_globals.h"

#include "commands/cfg.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/environ.h"
#include "server/options.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// Gives each test its own scratch directory and an empty cfg_causes, a global that would otherwise
// carry messages from one test to the next.
struct CfgLoad : ValuesGlobalsTest {
	std::string dir;

	void
	SetUp() override
	{
		ValuesGlobalsTest::SetUp();
		cfg_causes.clear();
		// mkdtemp writes the chosen name over the X's, so this must be a writable array, not a
		// pointer to a literal.
		char tmpl[] = "/tmp/cfg-test-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}

	void
	TearDown() override
	{
		// Runs whatever a test left queued while the globals still exist; the base TearDown has to
		// come last.
		while (cmdq_next(nullptr) != 0)
			;
		cfg_causes.clear();
		std::string cmd = "rm -rf " + dir;
		ASSERT_EQ(system(cmd.c_str()), 0);
		ValuesGlobalsTest::TearDown();
	}

	std::string
	file(const char *name, const char *text)
	{
		std::string path = dir + "/" + name;
		// The temporary stream closes at the end of the statement, so the text is on disk before
		// the path is loaded.
		std::ofstream(path) << text;
		return path;
	}
};

TEST_F(CfgLoad, QueuesCommandsOrOnlyParses)
{
	std::string path = file("a.conf", "A=1\nset -g @x y\n");

	EXPECT_EQ(load_cfg(path.c_str(), nullptr, nullptr, CMD_PARSE_NOEXEC,
	    nullptr), 0);
	EXPECT_EQ(environ_find(global_environ, "A"), nullptr);
	EXPECT_EQ(cmdq_next(nullptr), 0u);

	cmdq_item *last = nullptr;
	EXPECT_EQ(load_cfg(path.c_str(), nullptr, nullptr, 0, &last), 0);
	EXPECT_NE(last, nullptr);
	// The assignment is already visible before the queue runs, while the set command waits as the
	// single queued item.
	ASSERT_NE(environ_find(global_environ, "A"), nullptr);
	EXPECT_EQ(cmdq_next(nullptr), 1u);
	EXPECT_STREQ(options_get_string(global_s_options, "@x"), "y");
	EXPECT_TRUE(cfg_causes.empty());

	// A command that fails with no client leaves a cause with its line.
	path = file("b.conf", "\nset -g nosuch 1\n");
	EXPECT_EQ(load_cfg(path.c_str(), nullptr, nullptr, 0, nullptr), 0);
	cmdq_next(nullptr);
	EXPECT_EQ(cfg_causes, std::vector<std::string>{
	    path + ":2: invalid option: nosuch" });
}

TEST_F(CfgLoad, UnreadableOrBadFilesAreCauses)
{
	std::string missing = dir + "/missing.conf";
	EXPECT_EQ(load_cfg(missing.c_str(), nullptr, nullptr, CMD_PARSE_QUIET,
	    nullptr), 0);
	EXPECT_TRUE(cfg_causes.empty());
	EXPECT_EQ(load_cfg(missing.c_str(), nullptr, nullptr, 0, nullptr), -1);

	std::string bad = file("bad.conf", "set -g @a 1\nset -g @b 'open\n");
	EXPECT_EQ(load_cfg(bad.c_str(), nullptr, nullptr, 0, nullptr), -1);
	EXPECT_EQ(cmdq_next(nullptr), 0u);
	ASSERT_EQ(cfg_causes.size(), 2u);
	EXPECT_EQ(cfg_causes[0], missing + ": No such file or directory");
	// Searching backwards from position 0 can match only at the start, which leaves the parser's
	// wording open.
	EXPECT_EQ(cfg_causes[1].rfind(bad + ":2: ", 0), 0u) << cfg_causes[1];

	EXPECT_EQ(load_cfg_from_buffer("set -g @c 3\n", "buffer", nullptr,
	    nullptr, 0, nullptr), 0);
	EXPECT_EQ(cmdq_next(nullptr), 1u);
	EXPECT_STREQ(options_get_string(global_s_options, "@c"), "3");
}

} // namespace
