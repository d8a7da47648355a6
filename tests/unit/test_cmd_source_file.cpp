// source-file through the command queue: the order the commands of several
// files (and of a file sourced from one of them) run in, and what -q and -n
// change.
#include "command_world.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct SourceFile : CommandWorld {
	std::string dir;

	void
	SetUp() override
	{
		CommandWorld::SetUp();
		char tmpl[] = "/tmp/source-file-test-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
		file("a.conf", "set -ga @seq a1\nset -ga @seq a2\n");
		file("b.conf", "set -ga @seq b1\n");
		file("n.conf", "set -ga @seq n1\nsource-file " + dir +
		    "/b.conf\nset -ga @seq n2\n");
		file("bad.conf", "set -ga @seq bad\nnosuch-command\n");
		file("empty.conf", "");
	}

	void
	TearDown() override
	{
		cfg_causes.clear();
		std::string cmd = "rm -rf " + dir;
		ASSERT_EQ(system(cmd.c_str()), 0);
		CommandWorld::TearDown();
	}

	void
	file(const char *name, const std::string &text)
	{
		std::ofstream(dir + "/" + name) << text;
	}

	// The text with every "@" replaced by the test's directory. (Command
	// errors with no client are causes under the command's place, here
	// ":0:".)
	std::string
	paths(const char *text)
	{
		std::string out;
		for (const char *p = text; *p != '\0'; p++) {
			if (*p == '@')
				out += dir;
			else
				out += *p;
		}
		return out;
	}
};

TEST_F(SourceFile, FilesRunInOrder)
{
	struct {
		const char *args;
		const char *seq;	// @seq afterwards
		std::vector<const char *> causes;
	} cases[] = {
		{ "@/a.conf @/b.conf", "a1a2b1", {} },
		{ "@/b.conf @/a.conf", "b1a1a2", {} },
		// A glob's matches in order: a, b, bad (not run), empty, n.
		{ "@/?.conf @/empty.conf", "a1a2b1n1b1n2", {} },
		{ "@/n.conf @/a.conf", "n1b1n2a1a2", {} },
		{ "@/a.conf @/b.conf @/a.conf", "a1a2b1a1a2", {} },
		{ "@/no*.conf @/b.conf", "b1",
		    { ":0: @/no*.conf: No such file or directory" } },
		{ "-q @/no*.conf @/b.conf", "b1", {} },
		// -q does not hide a file that cannot be parsed.
		{ "-q @/bad.conf @/b.conf", "b1",
		    { "@/bad.conf:2: unknown command: nosuch-command" } },
		{ "-n @/a.conf @/n.conf", "", {} },
		{ "-n @/bad.conf", "",
		    { "@/bad.conf:2: unknown command: nosuch-command" } },
		{ "-qn @/no*.conf @/a.conf", "", {} },
		{ "@/empty.conf", "", {} },
		{ "@/a.conf -", "a1a2", { ":0: -: Bad file descriptor" } },
	};

	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.args);
		cfg_causes.clear();
		if (options_entry *o = options_get_only(global_s_options,
		    "@seq"); o != nullptr)
			options_remove(o);

		std::string line = "source-file " + paths(tc.args);
		run(nullptr, line.c_str());

		options_entry *o = options_get_only(global_s_options, "@seq");
		EXPECT_EQ(o == nullptr ? "" : options_tostring(o, -1, false),
		    tc.seq);
		std::vector<std::string> want;
		for (const char *cause : tc.causes)
			want.push_back(paths(cause));
		EXPECT_EQ(cfg_causes, want);
	}
}

} // namespace
