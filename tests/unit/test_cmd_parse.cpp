/*
 * Turns command text and argument vectors into command lists and compares a one-line description
 * of each result with the text expected. Text goes through parse, which calls the parser, has
 * describe flatten the result to a string and frees the list; check_cases adds a round trip
 * through the printer. The tests share global option and environment tables made once for the
 * suite, so a variable assigned in one test stays set for later ones, while aliases are emptied
 * after each test.
 */
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "values_globals.h"

#include <gtest/gtest.h>

#include <clocale>

// What a parse gave: "empty", "error: ..." or the commands printed, " ; "
// between commands of one group and " | " between groups.
static std::string
describe(const cmd_parse_result &pr)
{
	// The status decides before cmdlist is touched, because callers allow for a result whose
	// cmdlist is null.
	if (pr.status == CMD_PARSE_EMPTY)
		return "empty";
	if (pr.status == CMD_PARSE_ERROR)
		return "error: " + pr.error;
	std::string s;
	// Null only before the first command, so no separator leads the text. Groups 1, 1, 2 would
	// print as "a ; b | c".
	const cmd *last = nullptr;
	for (const auto &c : pr.cmdlist->commands) {
		if (last != nullptr)
			s += last->group == c->group ? " ; " : " | ";
		s += cmd_print(c.get());
		last = c.get();
	}
	return s;
}

static std::string
parse(const char *text, const char *file = "", int flags = 0)
{
	cmd_parse_input pi;
	pi.file = file;
	pi.line = 1;
	pi.flags = flags;
	cmd_parse_result pr = cmd_parse_from_string(text, &pi);
	std::string s = describe(pr);
	// The description is already a separate string, so the list can be freed here.
	if (pr.cmdlist != nullptr)
		cmd_list_free(pr.cmdlist);
	return s;
}

// A missing entry and an entry without a value both read as "(unset)", so the tables can compare
// plain strings.
static std::string
getenv_global(const char *name)
{
	environ_entry *envent = environ_find(global_environ, name);
	if (envent == nullptr || !envent->value)
		return "(unset)";
	return *envent->value;
}

// Replaces the command-alias server option with these elements.
static void
set_aliases(const std::vector<std::string> &aliases)
{
	options_entry *o = options_get(global_options, "command-alias");
	// Clearing first matters when the new list is shorter than the old: elements past its end
	// would otherwise survive. An empty vector therefore removes every alias.
	options_array_clear(o);
	for (size_t i = 0; i < aliases.size(); i++)
		options_array_set(o, i, aliases[i].c_str(), false, nullptr);
}

class CmdParse : public testing::Test {
protected:
	static void
	SetUpTestSuite()
	{
		setlocale(LC_CTYPE, "C.UTF-8");
		// This has to come before the environ_put calls, which write to the global environment.
		values_globals_create();
		// Fixed values make the expansions predictable: ~/x becomes /home/t/x and $X becomes 1,
		// whatever the environment of the person running the tests.
		environ_put(global_environ, "HOME=/home/t");
		environ_put(global_environ, "X=1");
	}
	static void TearDownTestSuite() { values_globals_free(); }
	// Aliases from one test would change how command names parse in the next. Variables are not
	// reset here.
	void TearDown() override { set_aliases({}); }
};

struct cmd_parse_case {
	const char *in, *out;
};

// Every accepted case also prints back to text that parses to the same.
static void
check_cases(const std::vector<cmd_parse_case> &cases)
{
	for (const auto &tc : cases) {
		std::string out = parse(tc.in);
		EXPECT_EQ(out, tc.out) << tc.in;
		// rfind with position 0 is a prefix test. Empty and error results have no commands to
		// print back.
		if (out == "empty" || out.rfind("error: ", 0) == 0)
			continue;

		// Parsed a second time because parse returns only text and has freed its list.
		cmd_parse_result pr = cmd_parse_from_string(tc.in, nullptr);
		ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << tc.in;
		// Commands are printed one at a time, so the text parsed again holds a single command and
		// commands[0] is the one to compare.
		for (const auto &c : pr.cmdlist->commands) {
			std::string printed = cmd_print(c.get());
			cmd_parse_result again =
			    cmd_parse_from_string(printed.c_str(), nullptr);
			ASSERT_EQ(again.status, CMD_PARSE_SUCCESS) << printed;
			EXPECT_EQ(cmd_print(again.cmdlist->commands[0].get()),
			    printed);
			EXPECT_EQ(again.cmdlist->commands[0]->argv, c->argv)
			    << printed;
			cmd_list_free(again.cmdlist);
		}
		cmd_list_free(pr.cmdlist);
	}
}

TEST_F(CmdParse, QuotingAndEscapes)
{
	// The right-hand column is the printer's own form, not the input's quoting. Single quotes keep
	// $X literal, so it prints escaped, while double quotes expand it. Octal \101 is 65, the
	// letter A; \777 is 511, too big for a byte, and \08 has a digit that is not octal. The
	// printer must keep -- before words such as -x, or they would be read back as flags.
	check_cases({
		{ "display-message \"a b\"", "display-message \"a b\"" },
		{ "display-message 'a $X'", "display-message \"a \\$X\"" },
		{ "display-message \"a$X\"b$X", "display-message a1b1" },
		{ "display-message c\\ d", "display-message \"c d\"" },
		{ "display-message 'it\"s'", "display-message \"it\\\"s\"" },
		{ "display-message \"it's\"", "display-message \"it's\"" },
		{ "display-message \\101\\u00e9\\t", "display-message A\xc3\xa9\\t" },
		{ "display-message \\U0001F600", "display-message \xf0\x9f\x98\x80" },
		{ "display-message \\e\\s", "display-message \"\\033 \"" },
		{ "display-message \\;", "display-message \\;" },
		{ "display-message \\777", "error: invalid octal escape" },
		{ "display-message \\08", "error: invalid octal escape" },
		{ "display-message \\u00zz", "error: invalid \\u argument" },
		{ "display-message \\UFFFFFFFF", "error: invalid \\U argument" },
		{ "display-message \"abc", "error: syntax error" },
		{ "display-message 'abc\ndef'", "error: syntax error" },
		{ "display-message \\", "error: syntax error" },
		// Words the lexer would read as directives or flags.
		{ "set-option status-left '%H:%M'",
		    "set-option status-left \"%H:%M\"" },
		{ "select-pane -T \\%else -t %1", "select-pane -T \"%else\" -t %1" },
		{ "display-message -- -x", "display-message -- -x" },
		{ "display-message -- --", "display-message -- --" },
		{ "send-keys -t %1 -- -X -Y", "send-keys -t %1 -- -X -Y" },
		{ "bind-key x send-keys -- -x",
		    "bind-key x send-keys -- -x" },
	});
}

TEST_F(CmdParse, Expansion)
{
	// An unset variable and ${} give an empty argument, printed as '', not a missing one. A tilde
	// expands at the start of a word or of a double-quoted part, so x"~" changes but a~b and '~'
	// do not. The ~root case needs a host where root's home is /root.
	check_cases({
		{ "display-message ${X}y", "display-message 1y" },
		{ "display-message $1", "display-message \"$1\"" },
		{ "display-message ${}", "display-message ''" },
		{ "display-message $NOSUCHVARIABLE", "display-message ''" },
		{ "display-message ${X-}", "error: invalid environment variable" },
		{ "display-message ${X", "error: invalid environment variable" },
		{ "select-window -t :$", "select-window -t \":$\"" },
		{ "display-message $", "display-message \\$" },
		{ "new-window -c ~/x", "new-window -c /home/t/x" },
		{ "display-message a~b", "display-message a~b" },
		{ "display-message '~'", "display-message \\~" },
		{ "display-message \"~\"", "display-message /home/t" },
		{ "display-message x\"~\"", "display-message x/home/t" },
		{ "display-message ~no-such-user-here", "error: syntax error" },
		{ "display-message ~root", "display-message /root" },
	});
	// A name of 1023 characters is already over the limit, both for variables and for users.
	std::string longname(1023, 'a');
	EXPECT_EQ(parse(("display-message $" + longname).c_str()),
	    "error: environment variable is too long");
	EXPECT_EQ(parse(("display-message ~" + longname).c_str()),
	    "error: user name is too long");
}

TEST_F(CmdParse, LinesAndComments)
{
	// Backslashes before a newline pair up: one joins the lines, two are a literal backslash and
	// the line ends, three are a literal backslash and a join. Repeated and trailing semicolons
	// are accepted but a leading one is not. %1 and %% are ordinary words, so "%1 %%" fails only
	// in the command's argument check, for having two messages, whereas %foo is already a syntax
	// error.
	check_cases({
		{ "display-message a\\\nb", "display-message ab" },
		{ "display-message a\\\\\nkill-server",
		    "display-message a\\\\ | kill-server" },
		{ "display-message a\\\\\\\nb", "display-message a\\\\b" },
		{ "display-message a#b # comment", "display-message \"a#b\"" },
		{ "# only\n  # comments\n\n", "empty" },
		{ "", "empty" },
		{ "   \t", "empty" },
		{ "kill-server", "kill-server" },
		{ "kill-server # comment \\\nstill comment", "kill-server" },
		// A comment ends a line: the next command is a group of its own.
		{ "display-message a # note\ndisplay-message b",
		    "display-message a | display-message b" },
		{ "display-message a ; ; kill-server ;",
		    "display-message a ; kill-server" },
		{ "display-message a;kill-server", "display-message a ; kill-server" },
		{ "; display-message a", "error: syntax error" },
		{ "bind-key x display-message \\; kill-server",
		    "bind-key x display-message \\; kill-server" },
		{ "display-message %1 %%", "error: usage: display-message "
		    "[-aIpv] [-c target-client] [-F format] [-t target-pane] "
		    "[message]" },
		{ "select-pane -t %1", "select-pane -t %1" },
		{ "%foo", "error: syntax error" },
	});
}

TEST_F(CmdParse, BraceStrings)
{
	// The text between braces becomes one argument, kept as written with its spaces, newlines and
	// comments. Inner pairs are counted, and a brace in quotes or in a comment does not close the
	// string. In {a#b}c} the # is inside a word and starts no comment, so the first } closes and
	// the last one is stray.
	check_cases({
		{ "bind-key x { display-message \"}\" ; kill-server }",
		    "bind-key x \" display-message \\\"}\\\" ; kill-server \"" },
		{ "bind-key x {\n  display-message '{'  # }\n}\nkill-server",
		    "bind-key x \"\\n  display-message '{'  # }\\n\" | "
		    "kill-server" },
		{ "bind-key x {a{b}c}", "bind-key x \"a{b}c\"" },
		{ "bind-key x {a\\}b}", "bind-key x \"a\\\\}b\"" },
		{ "bind-key x {a#b}c}", "error: syntax error" },
		{ "display-message }", "error: syntax error" },
		{ "display-message {abc", "error: unterminated brace string" },
	});
	// The lines inside a brace string count.
	EXPECT_EQ(parse("bind-key x {\n\n}\nnosuch", "f"),
	    "error: f:4: unknown command: nosuch");
	EXPECT_EQ(parse("kill-server\nbind-key x {\n\n", "f"),
	    "error: f:2: unterminated brace string");
}

TEST_F(CmdParse, Conditions)
{
	// Conditions are expanded as formats, so #{==:#{X},1} is true through the suite's X=1. In the
	// form spread over lines an empty body needs a blank line, and nothing may follow %endif; the
	// one-line form may go on with a semicolon. An unclosed #{x is an error as a condition, but at
	// the start of a body line it is just a comment.
	check_cases({
		{ "%if 1\ndisplay-message a\n%else\ndisplay-message b\n%endif",
		    "display-message a" },
		{ "%if 0\ndisplay-message a\n%elif 1\ndisplay-message b\n"
		    "%else\ndisplay-message c\n%endif", "display-message b" },
		{ "%if 0\ndisplay-message a\n%elif 0\ndisplay-message b\n"
		    "%else\ndisplay-message c\n%endif", "display-message c" },
		{ "%if ''\ndisplay-message a\n%endif", "empty" },
		{ "%if 0 display-message a %else display-message b %endif ; "
		    "kill-server", "display-message b ; kill-server" },
		{ "kill-server ; %if 1 display-message a ; %endif",
		    "kill-server ; display-message a" },
		{ "%if 1\n%if 0\ndisplay-message a\n%else\ndisplay-message b\n"
		    "%endif\n%endif", "display-message b" },
		{ "%if #{x y}\ndisplay-message a\n%endif", "empty" },
		{ "%if #{==:#{X},1}\ndisplay-message a\n%endif",
		    "display-message a" },
		{ "%if '#(echo 1)'\ndisplay-message a\n%endif", "empty" },
		{ "%if 1\n\n%endif", "empty" },
		{ "%if 1\n%endif", "error: syntax error" },
		{ "%if\n", "error: syntax error" },
		{ "%if 1 2\n%endif", "error: syntax error" },
		{ "%if 1 display-message a %endif x", "error: syntax error" },
		{ "%if 1 display-message a", "error: syntax error" },
		{ "%if 1\ndisplay-message a\n%endif ; kill-server",
		    "error: syntax error" },
		{ "%else\n", "error: syntax error" },
		{ "%if A=1\n\n%endif", "error: syntax error" },
		{ "%if #{x\n\n%endif", "error: syntax error" },
		{ "%if 1\n#{x\n%endif", "empty" },
	});

	// Deep nesting fails cleanly.
	std::string deep;
	// None of the 1500 conditions is closed, so getting "memory exhausted" instead of a syntax
	// error shows that the parser's stack limit was met before the end of the text.
	for (int i = 0; i < 1500; i++)
		deep += "%if 1\n";
	EXPECT_EQ(parse(deep.c_str()), "error: memory exhausted");
}

TEST_F(CmdParse, Assignments)
{
	// Each row has a variable name of its own, because the global environment outlives the row and
	// an earlier value would spoil an "(unset)" check.
	struct {
		const char *in, *out, *name, *value;
		int flags;
	} cases[] = {
		{ "A1=1", "empty", "A1", "1", 0 },
		{ "kill-server ; A2=2", "kill-server", "A2", "2", 0 },
		{ "A3=3 display-message $A3", "display-message 3", "A3", "3", 0 },
		{ "'A4'=\"4 4\"", "empty", "A4", "4 4", 0 },
		{ "display-message A5=5", "display-message A5=5", "A5",
		    "(unset)", 0 },
		{ "A6=1 A6=2", "error: syntax error", "A6", "1", 0 },
		{ "A7=7", "empty", "A7", "(unset)", CMD_PARSE_NOEXEC },
		{ "%if 0\nA8=8\n%endif", "empty", "A8", "(unset)", 0 },
		{ "%if 0 A9=9 %endif", "empty", "A9", "(unset)", 0 },
		// Only the branch taken has effect, and nothing inside a branch
		// that is not taken does.
		{ "%if 1\nB1=1\n%elif 1\nB1=2\n%else\nB1=3\n%endif", "empty",
		    "B1", "1", 0 },
		{ "%if 0\n%if 1\nB2=1\n%endif\n%endif", "empty", "B2",
		    "(unset)", 0 },
		{ "%if 0\nB3=0\n%elif 1\nB3=1\n%elif 1\nB3=2\n%endif", "empty",
		    "B3", "1", 0 },
		{ "B4=4\nnosuch", "error: unknown command: nosuch", "B4", "4", 0 },
	};
	for (const auto &tc : cases) {
		EXPECT_EQ(parse(tc.in, "", tc.flags), tc.out) << tc.in;
		// Assignments take effect while parsing, so this reads the variable after the parse. They
		// also survive a later failure: B4 stays 4 though the next line is an unknown command, and
		// A6 keeps 1 from before the syntax error.
		EXPECT_EQ(getenv_global(tc.name), tc.value) << tc.in;
	}
}

TEST_F(CmdParse, Aliases)
{
	// An alias is expanded once, so "loop" ends as an unknown command instead of recursing. An
	// element without = defines nothing, and an empty value makes the command vanish. Words after
	// the alias follow its own text: "sp -t 1" gives split-window -h -t 1.
	set_aliases({
		"two=kill-server ; display-message",
		"none=",
		"loop=loop",
		"bad=\"",
		"noeq",
		"sp=split-window -h",
	});
	check_cases({
		{ "two hello", "kill-server ; display-message hello" },
		{ "none ; kill-server", "kill-server" },
		{ "sp -t 1\nsp", "split-window -h -t 1 | split-window -h" },
		{ "loop", "error: unknown command: loop" },
		{ "bad", "error: syntax error" },
		{ "noeq", "error: unknown command: noeq" },
	});
}

TEST_F(CmdParse, ErrorsNameTheFileAndLine)
{
	struct {
		const char *in, *out;
	} cases[] = {
		{ "kill-server\n%foo", "error: f.conf:2: syntax error" },
		{ "kill-server\n\nnosuch", "error: f.conf:3: unknown command: nosuch" },
		{ "kill-server \\\n-a", "error: f.conf:1: usage: kill-server " },
		{ "display-message \\\n\\777", "error: f.conf:2: invalid octal escape" },
		{ "%if 1\n%endif", "error: f.conf:2: syntax error" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(parse(tc.in, "f.conf"), tc.out) << tc.in;
}

TEST_F(CmdParse, StatementsGiveGroups)
{
	cmd_parse_input pi;
	pi.line = 1;
	cmd_parse_result pr = cmd_parse_from_string("kill-server\n\n"
	    "set-option a \\\n b ; kill-server # x\nkill-server\n", &pi);
	ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS);
	const auto &cmds = pr.cmdlist->commands;
	std::vector<uint32_t> lines;
	for (const auto &c : cmds)
		lines.push_back(c->line);
	EXPECT_EQ(lines, (std::vector<uint32_t>{ 1, 3, 3, 5 }));
	EXPECT_NE(cmds[0]->group, cmds[1]->group);
	EXPECT_EQ(cmds[1]->group, cmds[2]->group);
	EXPECT_NE(cmds[2]->group, cmds[3]->group);
	cmd_list_free(pr.cmdlist);
}

TEST_F(CmdParse, FromArguments)
{
	// A semicolon separates commands as its own argument or at the end of one, while a\; keeps it
	// as a literal "a;". Unlike in text, a leading semicolon is accepted, and $X and ~ are not
	// expanded, so they print back as plain characters.
	struct {
		std::vector<std::string> argv;
		const char *out;
	} cases[] = {
		{ { "display-message", "a", ";", "kill-server" },
		    "display-message a ; kill-server" },
		{ { "display-message", "a;", "kill-server" },
		    "display-message a ; kill-server" },
		{ { "display-message", "a\\;" }, "display-message \"a;\"" },
		{ { ";", "kill-server", ";" }, "kill-server" },
		{ { "display-message", "$X ~" }, "display-message \"\\$X ~\"" },
		{ { "nosuch" }, "error: unknown command: nosuch" },
		{ {}, "empty" },
		{ { ";" }, "empty" },
	};
	for (const auto &tc : cases) {
		cmd_parse_result pr = cmd_parse_from_arguments(tc.argv, nullptr);
		EXPECT_EQ(describe(pr), tc.out);
		// Rows expecting an error or "empty" may have no list, so the flag check and the free are
		// skipped for them.
		if (pr.cmdlist != nullptr) {
			EXPECT_TRUE(cmd_list_any_have(pr.cmdlist,
			    CMD_START_SERVER) == false);
			cmd_list_free(pr.cmdlist);
		}
	}
}
