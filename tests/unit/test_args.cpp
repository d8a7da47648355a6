/*
 * Checks how command arguments are parsed, read back, converted to numbers and printed again in a
 * form the command language can read. The parsing tests go through parse, which supplies the
 * command name; the tables pair each input with its exact result.
 */
#include "commands/args.h"

#include <gtest/gtest.h>

#include <clocale>

static std::unique_ptr<args>
parse(const char *template_, std::vector<std::string> argv)
{
	// args_parse expects the command name first and leaves it out of the positionals, so argc
	// counts only what follows it.
	argv.insert(argv.begin(), "cmd");
	return args_parse(template_, argv);
}

TEST(ArgsParse, FlagsValuesAndPositionals)
{
	// A colon in the template gives the letter before it a value. In "-ab1", a is a plain flag and
	// b takes the rest, "1"; "x" then ends the flags, so the last "-a" is a positional. Plain
	// flags print as one group in character order, hence "-1Za".
	struct {
		const char *template_;
		std::vector<std::string> argv;
		const char *printed;	// nullptr: the parse fails
	} cases[] = {
		{ "abc", { "-a", "-a", "-a" }, "-aaa" },
		{ "cab", { "-cb", "-a" }, "-abc" },
		{ "b:", { "-b", "a", "-bb" }, "-b a -b b" },
		{ "ab:", { "-ab1", "x", "-a" }, "-a -b 1 x -a" },
		// A first positional that looks like a flag gets "--" again.
		{ "a", { "--", "-a" }, "-- -a" },
		{ "a", { "-a", "--", "--", "-b" }, "-a -- -- -b" },
		{ "a", { "-", "-a" }, "- -a" },
		{ "aZ1", { "-a", "-Z", "-1" }, "-1Za" },
		{ "b:", { "-b", "" }, "-b ''" },
		{ "", {}, "" },
		{ "a", { "-x" }, nullptr },
		{ "b:", { "-b" }, nullptr },
		{ "b:", { "-:" }, nullptr },
		{ "", { "-a" }, nullptr },
	};
	for (const auto &tc : cases) {
		auto a = parse(tc.template_, tc.argv);
		if (tc.printed == nullptr) {
			EXPECT_EQ(a, nullptr) << tc.template_;
			continue;
		}
		ASSERT_NE(a, nullptr) << tc.template_;
		EXPECT_EQ(args_print(a.get()), tc.printed) << tc.template_;
	}
}

TEST(ArgsParse, RepeatedValuesAreAllKept)
{
	auto a = parse("b:c", { "-b", "a", "-c", "-bb", "pos" });
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(args_has(a.get(), 'b'), 2u);
	EXPECT_EQ(args_has(a.get(), 'x'), 0u);
	// args_get gives the last value; the iterator below gives them in the order they came.
	EXPECT_STREQ(args_get(a.get(), 'b'), "b");
	// The flag is present but takes no value, so null here does not mean it was absent.
	EXPECT_EQ(args_get(a.get(), 'c'), nullptr);

	args_value_iterator it;
	EXPECT_STREQ(args_first_value(a.get(), 'b', &it), "a");
	EXPECT_STREQ(args_next_value(&it), "b");
	EXPECT_EQ(args_next_value(&it), nullptr);
	EXPECT_EQ(args_first_value(a.get(), 'x', &it), nullptr);

	ASSERT_EQ(a->argc, 1);
	EXPECT_EQ(a->argv[0], "pos");
}

TEST(ArgsParse, StrToNum)
{
	auto a = parse("n:m:", { "-n", "5", "-m", "x" });
	ASSERT_NE(a, nullptr);
	struct {
		char letter;
		long long min, max, result;
		const char *cause;
	} cases[] = {
		{ 'n', 0, 10, 5, "" },
		{ 'n', 6, 10, 0, "too small" },
		{ 'n', 0, 4, 0, "too large" },
		{ 'm', 0, 10, 0, "invalid" },
		{ 'q', 0, 10, 0, "missing" },
	};
	for (const auto &tc : cases) {
		// The preset text shows that success empties cause. A failure returns 0, which is also a
		// valid number, so only cause tells them apart.
		std::string cause = "unset";
		EXPECT_EQ(args_strtonum(a.get(), tc.letter, tc.min, tc.max,
		    &cause), tc.result) << tc.letter;
		EXPECT_EQ(cause, tc.cause) << tc.letter;
	}
}

TEST(ArgsEscape, QuotesWhatTheLanguageWouldRead)
{
	setlocale(LC_CTYPE, "C.UTF-8");
	// A dollar sign inside a word is escaped before a letter, as in "a$b", but not before a digit,
	// as in "a$1". Blanks force double quotes, whereas a tab or newline becomes a backslash escape
	// without them.
	struct {
		const char *in, *out;
	} cases[] = {
		{ "", "''" },
		{ "plain", "plain" },
		{ ";", "\\;" },
		{ "~", "\\~" },
		{ "$", "\\$" },
		{ "#", "\\#" },
		{ " ", "\" \"" },
		{ "a b", "\"a b\"" },
		{ "~a b", "\"\\~a b\"" },
		{ "~a", "\\~a" },
		{ "a\tb", "a\\tb" },
		{ "a\nb", "a\\nb" },
		{ "a$b", "\"a\\$b\"" },
		{ "a$1", "\"a$1\"" },
		{ "say \"hi\"", "\"say \\\"hi\\\"\"" },
		{ "back\\slash", "back\\\\slash" },
		{ "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9" },
		{ "\x1b[1m", "\\033[1m" },
		// A bare word of '%' and more than digits is a directive.
		{ "%", "%" },
		{ "%%1", "%%1" },
		{ "%if", "\"%if\"" },
		{ "%1.x", "\"%1.x\"" },
		{ "a%b", "a%b" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(args_escape(tc.in), tc.out) << tc.in;
}
