// The older build's line splitter, command-list builder and configuration
// loader.
#include "../unit/values_globals.h"

#include "commands/cfg.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "older/cmd_string.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each test gets fresh global values with a fixed HOME and V, so expansions have known results.
// CLEARED is cleared rather than left unset, so the splitter meets both kinds of missing variable.
struct CmdString : ValuesGlobalsTest {
	void
	SetUp() override
	{
		ValuesGlobalsTest::SetUp();
		cfg_causes.clear();
		environ_set(global_environ, "HOME", "%s", "/home/me");
		environ_set(global_environ, "V", "%s", "val");
		environ_clear(global_environ, "CLEARED");
	}

	void
	TearDown() override
	{
		// Commands a test left queued must run while the global options still exist: the base
		// class frees them next.
		while (cmdq_next(nullptr) != 0)
			;
		cfg_causes.clear();
		ValuesGlobalsTest::TearDown();
	}

	// No value means the split failed; an empty vector means the line held no words. A successful
	// split also writes the line's leading assignments to global_environ.
	static std::optional<std::vector<std::string>>
	split(const char *s)
	{
		std::vector<std::string> argv;
		if (cmd_string_split(s, &argv) != 0)
			return std::nullopt;
		return argv;
	}

	static bool
	env_has(const char *name)
	{
		return environ_find(global_environ, name) != nullptr;
	}
};

using words = std::vector<std::string>;

TEST_F(CmdString, SplitsWords)
{
	// The home directory of uid 0 differs between hosts, so the ~root case takes its expected
	// result from the password database.
	struct passwd *pw = getpwuid(0);
	ASSERT_NE(pw, nullptr);
	std::string root = pw->pw_dir;

	// Quotes make a word even with nothing in them: two empty pairs give two empty words, an empty
	// line gives none. Touching pieces join, so 'c d'x is the one word "c dx", and a missing
	// variable adds nothing to its word.
	struct {
		const char *in;
		words out;
	} cases[] = {
		{ "a b\t c ", { "a", "b", "c" } },
		{ "", {} },
		{ "\"a b\" 'c d'x", { "a b", "c dx" } },
		{ "\"\" ''", { "", "" } },
		// Escapes only inside double quotes.
		{ "\"x\\ey\\n\\r\\t\\\"\\q\"", { "x\033y\n\r\t\"q" } },
		{ "'a\\eb' a\\b", { "a\\eb", "a\\b" } },
		// Variables, unquoted and in double quotes, never in single.
		{ "$V ${V}x $V-x x$UNSET x$CLEARED", { "val", "valx", "val-x",
		    "x", "x" } },
		{ "\"[$V]\" '$V'", { "[val]", "$V" } },
		{ "$1 a$ b", { "$1", "a$ b" } },
		// '#' outside quotes ends the line, even inside a word.
		{ "a#b c", { "a" } },
		{ "\"a#b\" # c", { "a#b" } },
		// '~' starts a word only.
		{ "~ b", { "/home/me", "b" } },
		{ "~/x a~", { "/home/me/x", "a~" } },
		{ "~root/y", { root + "/y" } },
		// ';' is an ordinary byte here: commands are cut later.
		{ "a; b \\;", { "a;", "b", "\\;" } },
	};
	for (const auto &tc : cases) {
		auto got = split(tc.in);
		// Must stop the test here, as the next line dereferences the result.
		ASSERT_TRUE(got.has_value()) << tc.in;
		EXPECT_EQ(*got, tc.out) << tc.in;
	}
}

TEST_F(CmdString, SplitErrorsStoreAndApplyNothing)
{
	// The last entry puts a good assignment before an unclosed quote: E must stay unset, so
	// assignments may be applied only once the whole line has split.
	const char *bad[] = {
		"a \"open", "a 'open", "\"a\\", "a $", "${1}", "${V", "${V-x}",
		"\"$\"", "~no_such_user_here", "E=1 \"open",
	};
	for (const char *s : bad)
		EXPECT_FALSE(split(s).has_value()) << s;
	EXPECT_FALSE(env_has("E"));

	// A word may not grow past the largest size.
	std::string big(CMD_STRING_WORD_MAX, 'x');
	// The bound is inclusive: exactly CMD_STRING_WORD_MAX bytes pass, one more fails.
	EXPECT_TRUE(split(big.c_str()).has_value());
	EXPECT_FALSE(split((big + "x").c_str()).has_value());
	// Expanded text counts too: "a" and the value of BIG come to one byte over the bound.
	environ_set(global_environ, "BIG", "%s", big.c_str());
	EXPECT_FALSE(split("a$BIG").has_value());
}

TEST_F(CmdString, LeadingAssignmentsGoToTheEnvironment)
{
	// The first word that is not an assignment ends the run, so C=2 after cmd is an argument.
	// Quotes in a value are removed as in any word.
	EXPECT_EQ(split("A=1 B='x y' cmd C=2"), (words{ "cmd", "C=2" }));
	EXPECT_STREQ(environ_find(global_environ, "A")->value->c_str(), "1");
	EXPECT_STREQ(environ_find(global_environ, "B")->value->c_str(), "x y");
	EXPECT_FALSE(env_has("C"));

	// A space before the '=' makes it a plain word.
	EXPECT_EQ(split("'D E=1' x"), (words{ "D E=1", "x" }));
	EXPECT_FALSE(env_has("D E"));

	// Only assignments: all applied, nothing left to run.
	std::string cause;
	// A null list with an empty cause means there was nothing to run; a failed parse returns null
	// with a cause.
	EXPECT_EQ(cmd_string_parse("F=1 G=2", nullptr, 0, &cause), nullptr);
	EXPECT_EQ(cause, "");
	EXPECT_TRUE(env_has("F") && env_has("G"));
}

TEST_F(CmdString, CommandsAreCutAtSemicolons)
{
	// A ';' may end the line, but one with no command before it is an error, at the start as well
	// as between two commands.
	struct {
		const char *in;
		const char *printed;	// or the cause
		bool ok;
	} cases[] = {
		{ "new-window ; kill-pane", "new-window ; kill-pane", true },
		{ "new-window; kill-pane;", "new-window ; kill-pane", true },
		{ "display-message a\\;", "display-message \"a;\"", true },
		{ "new-window ; ; kill-pane", "no command", false },
		{ "; kill-pane", "no command", false },
		{ "no-such-thing", "unknown command: no-such-thing", false },
		{ "new-window \"open", "invalid or unknown command: "
		    "new-window \"open", false },
	};
	for (const auto &tc : cases) {
		std::string cause;
		// The cause comes back without the file and line given here, while the commands of a good
		// list carry the line.
		cmd_list *list = cmd_string_parse(tc.in, "f", 3, &cause);
		if (!tc.ok) {
			EXPECT_EQ(list, nullptr) << tc.in;
			EXPECT_EQ(cause, tc.printed) << tc.in;
			continue;
		}
		ASSERT_NE(list, nullptr) << tc.in << ": " << cause;
		EXPECT_EQ(cmd_list_print(list, true), tc.printed) << tc.in;
		// One line is one group.
		for (const auto &c : list->commands) {
			EXPECT_EQ(c->group, list->commands[0]->group);
			EXPECT_EQ(c->line, 3u);
		}
		cmd_list_free(list);
	}

	std::string cause;
	EXPECT_EQ(cmd_string_parse("new-window -Z", nullptr, 0, &cause),
	    nullptr);
	// Searching backwards from position 0 can match only at the start, so this checks the prefix
	// and leaves the rest of the usage text open.
	EXPECT_EQ(cause.rfind("usage: new-window [", 0), 0u) << cause;

	// "\;" at the end of a word is a literal ';' and does not cut.
	cmd_list *list = cmd_string_parse("set -g a\\; \\;", nullptr, 0,
	    &cause);
	ASSERT_NE(list, nullptr) << cause;
	ASSERT_EQ(list->commands.size(), 1u);
	EXPECT_EQ(list->commands[0]->args->argv, (words{ "a;", ";" }));
	cmd_list_free(list);
}

TEST_F(CmdString, EntryPointsSplitLineByLine)
{
	// The blank line adds no command. All three commands share one list, but the group changes
	// with the line: the first stands alone and the other two belong together.
	cmd_parse_result pr = cmd_parse_from_string(
	    "new-window\n\nkill-pane ; kill-window", nullptr);
	ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
	ASSERT_EQ(pr.cmdlist->commands.size(), 3u);
	EXPECT_NE(pr.cmdlist->commands[0]->group,
	    pr.cmdlist->commands[1]->group);
	EXPECT_EQ(pr.cmdlist->commands[1]->group,
	    pr.cmdlist->commands[2]->group);
	cmd_list_free(pr.cmdlist);

	EXPECT_EQ(cmd_parse_from_string("# nothing\n", nullptr).status,
	    CMD_PARSE_EMPTY);
	// One bad line fails the whole text, even though the line before it is good.
	pr = cmd_parse_from_string("new-window\nnope", nullptr);
	EXPECT_EQ(pr.status, CMD_PARSE_ERROR);
	EXPECT_EQ(pr.error, "unknown command: nope");

	// A ';' cuts as an argument of its own or as the last byte of one, so "-d;" ends new-window's
	// arguments. Two in a row leave an empty command between them.
	pr = cmd_parse_from_arguments({ "new-window", ";", ";" }, nullptr);
	EXPECT_EQ(pr.status, CMD_PARSE_ERROR);
	EXPECT_EQ(pr.error, "no command");
	pr = cmd_parse_from_arguments({ "new-window", "-d;", "kill-pane" },
	    nullptr);
	ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
	EXPECT_EQ(cmd_list_print(pr.cmdlist, false), "new-window -d ; kill-pane");
	cmd_list_free(pr.cmdlist);
}

// Aliases are expanded by the server only, for names it does not know,
// once, into exactly one command.
TEST_F(CmdString, AliasesReplaceUnknownNamesOnce)
{
	// One alias for each rule: zz brings arguments of its own, new-window hides behind a real
	// command, aa leads to another alias and empty holds no command.
	const char *items[] = {
		"set -s command-alias[100] 'zz=set -g @z'",
		"set -s command-alias[101] 'new-window=kill-server'",
		"set -s command-alias[102] 'aa=zz'",
		"set -s command-alias[103] 'empty='",
	};
	for (const char *line : items) {
		cmd_parse_result pr = cmd_parse_from_string(line, nullptr);
		ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		cmdq_append(nullptr, cmdq_get_command(pr.cmdlist, nullptr,
		    nullptr, 0));
		// The list is given up before the queue runs, so the queued items must not depend on this
		// reference.
		cmd_list_free(pr.cmdlist);
	}
	while (cmdq_next(nullptr) != 0)
		;
	// The message is evaluated only on failure, so cfg_causes[0] is not touched when the vector is
	// empty.
	ASSERT_TRUE(cfg_causes.empty()) << cfg_causes[0];

	// Gives the error or the printed commands as one string, so each case below is a single
	// comparison.
	auto parse = [](const char *line) {
		cmd_parse_result pr = cmd_parse_from_string(line, nullptr);
		if (pr.status != CMD_PARSE_SUCCESS)
			return pr.error;
		std::string s = cmd_list_print(pr.cmdlist, false);
		cmd_list_free(pr.cmdlist);
		return s;
	};
	// Not in the server: no alias.
	EXPECT_EQ(parse("zz 1"), "unknown command: zz");

	proc fake;
	// A non-null server_proc is what turns aliases on. It points at a local, so it has to be reset
	// before the test returns.
	server_proc = &fake;
	EXPECT_EQ(parse("zz 1"), "set-option -g @z 1");
	EXPECT_EQ(parse("new-window"), "new-window");
	// aa becomes "zz 1" and is not expanded again, so the error names zz. An alias without a
	// command leaves the name as typed in the error.
	EXPECT_EQ(parse("aa 1"), "unknown command: zz");
	EXPECT_EQ(parse("empty"), "unknown command: empty");
	server_proc = nullptr;
}

// The older loader: its own %if, lines joined by a final backslash, and a
// cause naming the file and line for each line that fails.
TEST_F(CmdString, ConfigurationLoaderConditionsAndCauses)
{
	const char *text =
	    "set -g @a yes\n"			// 1
	    "%if #{==:x,x}\n"			// 2
	    "  set -g @b yes  \n"		// 3
	    "%endif\n"				// 4
	    "%if 0\n"				// 5
	    "set -g @c yes\n"			// 6
	    "%if 1\n"				// 7
	    "%endif\n"				// 8
	    "set -g \\\n"			// 9
	    "  @d joined\n"			// 10
	    "no-such-command\n"			// 11
	    "%else\n"				// 12
	    "set -g @e 'open\n";		// 13
	cmdq_item *last = nullptr;
	// Failing lines do not stop the load: it returns -1, yet the good lines are queued and take
	// effect when the queue runs below.
	EXPECT_EQ(load_cfg_from_buffer(text, "t.conf", nullptr, nullptr, 0,
	    &last), -1);
	EXPECT_NE(last, nullptr);
	while (cmdq_next(nullptr) != 0)
		;

	EXPECT_STREQ(options_get_string(global_s_options, "@a"), "yes");
	EXPECT_STREQ(options_get_string(global_s_options, "@b"), "yes");
	EXPECT_EQ(options_get_only(global_s_options, "@c"), nullptr);
	EXPECT_STREQ(options_get_string(global_s_options, "@d"), "joined");
	EXPECT_EQ(cfg_causes, (std::vector<std::string>{
	    "t.conf:7: nested %if",
	    "t.conf:11: unknown command: no-such-command",
	    "t.conf:12: unknown command: %else",
	    "t.conf:13: invalid or unknown command: set -g @e 'open",
	}));

	// Parse only: nothing queued, no assignment made.
	cfg_causes.clear();
	EXPECT_EQ(load_cfg_from_buffer("H=1\nset -g @f 1\n", "n.conf", nullptr,
	    nullptr, CMD_PARSE_NOEXEC, nullptr), 0);
	EXPECT_EQ(cmdq_next(nullptr), 0u);
	EXPECT_FALSE(env_has("H"));
}

} // namespace
