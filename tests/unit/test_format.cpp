// Format expansion against a tree filled by hand: the language itself (escapes,
// aliases, modifiers, conditions, comparisons, the depth limit) and the
// lookup order of names (options, then the tree, then the environment).
#include "values_globals.h"

#include "commands/format.h"
#include "commands/regsub.h"
#include "server/environ.h"
#include "server/options.h"
#include "terminal/grid.h"
#include "terminal/utf8.h"

#include <gtest/gtest.h>

#include <regex.h>
#include <sys/time.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// Expands format strings against a tree of known values and compares the exact text that comes
// out. The fixture builds the tree anew for each of its tests, which either go through expand or
// call the format functions on the tree directly, some after setting global options or environment
// entries. Because options come before the tree in a lookup, a value added here under an option's
// name is hidden. The path, truth, skip and regsub tests use no fixture, and the grid test takes
// it for the global options alone.
struct FormatExpand : ValuesGlobalsTest {
	format_tree *ft = nullptr;

	void
	SetUp() override
	{
		ValuesGlobalsTest::SetUp();
		setlocale(LC_CTYPE, "C.UTF-8");
		ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE, 0);
		format_add(ft, "one", "%d", 1);
		format_add(ft, "zero", "%d", 0);
		format_add(ft, "long", "%s", "abcdefghij");
		format_add(ft, "short", "%s", "abc");
		// Two characters of three bytes and two columns each, then an x, five columns in all. A
		// limit of 3 therefore keeps one wide character, as the second would need a fourth column.
		format_add(ft, "wide", "%s", "\xe4\xb8\xad\xe6\x96\x87x");
		format_add(ft, "text", "%s", "banana");
		format_add(ft, "path", "%s", "/usr/local/bin");
		format_add(ft, "shell", "%s", "a b;c$d");
		// Every character between the x and the % gets a backslash from the q modifier, while x, %
		// and z come through bare.
		format_add(ft, "specials", "%s", "x|&;<>()$`\\\"'*?[# =%z");
		format_add(ft, "session_name", "%s", "main");
		format_add(ft, "fmt", "%s", "#{one}");
		// This is the same value as fmt under another name. E turns fmt into 1 but leaves
		// pane_title as #{one}, so the name decides, not the text.
		format_add(ft, "pane_title", "%s", "#{one}");
		format_add(ft, "window_name", "%s", "#(echo x)");
		timeval tv = { 86400 * 365, 0 };
		format_add_tv(ft, "created", &tv);
		// A time of zero counts as not set: it expands to nothing, with or without the t modifier,
		// where the time above gives 31536000.
		timeval zero = { 0, 0 };
		format_add_tv(ft, "never", &zero);
	}

	void
	TearDown() override
	{
		format_free(ft);
		ValuesGlobalsTest::TearDown();
	}

	std::string
	expand(const char *fmt)
	{
		return format_expand(ft, fmt);
	}
};

struct format_case {
	const char *fmt;
	const char *expected;
};

TEST_F(FormatExpand, Language)
{
	// Inside braces "#," is a literal comma, so "#{?one,a#,b,c}" has the branches "a,b" and "c".
	// Modifiers joined by ";" run from left to right: "s/a/1/;s/1/2/" takes banana to b1n1n1 and
	// then to b2n2n2, and "=3;p5" cuts to abc before it pads to five columns. The rows with huge
	// widths compare two expansions inside the format, so a width past the limit must give the
	// same text as 10000 and the long padding stays out of the table.
	const format_case cases[] = {
		// Escapes, aliases and plain text.
		{ "plain", "plain" },
		{ "##{one}", "#{one}" },
		{ "#,#}##", ",}#" },
		{ "ends in #", "ends in #" },
		{ "#S/#{session_name}", "main/main" },
		{ "#Z#[fg=red]", "#Z#[fg=red]" },
		{ "#{one}", "1" },
		{ "#{missing}x", "x" },
		{ "#{=5}", "" },

		// Malformed text ends the expansion where it stands.
		{ "a#{one", "a" },
		{ "a#(echo b", "a" },
		{ "a#{?one,yes}b", "a" },
		{ "a#{?one}b", "a" },
		{ "a#{==:x}b", "a" },
		{ "a#{W:x}b", "a" },
		{ "a#{P:x}b", "a" },

		// Conditions.
		{ "#{?one,yes,no}", "yes" },
		{ "#{?zero,yes,no}", "no" },
		{ "#{?#{==:#{one},1},yes,no}", "yes" },
		{ "#{?nothing,yes,no}", "no" },
		{ "#{?one,a#,b,c}", "a,b" },
		{ "#{?one,#{?zero,a,b},c}", "b" },
		{ "#{?zero,,#{short}}", "abc" },

		// Comparisons and matches.
		{ "#{==:a,a}#{==:a,b}", "10" },
		{ "#{!=:a,b}#{!=:a,a}", "10" },
		{ "#{<:a,b}#{>:a,b}", "10" },
		{ "#{<=:a,a}#{>=:a,b}", "10" },
		{ "#{||:0,1}#{||:0,}", "10" },
		{ "#{&&:1,x}#{&&:1,0}", "10" },
		{ "#{==:#{short},abc}", "1" },
		{ "#{m:*an*,banana}#{m:A*,abc}#{m/i:A*,abc}", "101" },
		{ "#{m/r:^b.n,banana}#{m/r:^B,banana}#{m/ri:^B,banana}",
		    "101" },
		{ "#{m/r:(,x}", "0" },
		// A pattern that would compile to gigabytes does not compile.
		{ "#{m/r:a+++++++++++++++++++++++++,aaa}", "0" },
		{ "#{s/a+++++++++++++++++++++++++/X/:text}", "banana" },

		// Literal, expand, path parts, quoting.
		{ "#{l:#{one}}", "#{one}" },
		{ "#{fmt}|#{E:fmt}", "#{one}|1" },
		{ "#{b:path}|#{d:path}", "bin|/usr/local" },
		{ "#{q:shell}", "a\\ b\\;c\\$d" },
		{ "#{q:specials}",
		    "x\\|\\&\\;\\<\\>\\(\\)\\$\\`\\\\\\\"\\'\\*\\?\\[\\#\\ \\=\\%z" },

		// Text from pane programs is never expanded again.
		{ "#{E:pane_title}|#T", "#{one}|#{one}" },
		{ "#{E:window_name}", "#(echo x)" },

		// Substitution.
		{ "#{s/a/X/:text}", "bXnXnX" },
		{ "#{s/a/X:text}", "bXnXnX" },
		{ "#{s/A/X/i:text}", "bXnXnX" },
		{ "#{s/A/X/:text}", "banana" },
		{ "#{s/(/X/:text}", "banana" },
		{ "#{s/^b/#{short}/:text}", "abcanana" },
		{ "#{s/a/1/;s/1/2/:text}", "b2n2n2" },

		// Limits and padding.
		{ "#{=5:long}", "abcde" },
		{ "#{=-5:long}", "fghij" },
		{ "#{=/5/...:long}|#{=/5/...:short}", "abcde...|abc" },
		{ "#{=/-5/...:long}", "...fghij" },
		{ "#{=2:wide}|#{=3:wide}|#{=-1:wide}", "\xe4\xb8\xad|\xe4\xb8\xad|x" },
		{ "#{=x:long}|#{=:long}", "abcdefghij|abcdefghij" },
		{ "#{p8:short}|#{p-8:short}|#{p2:short}", "abc     |     abc|abc" },
		{ "#{px:short}", "abc" },
		{ "#{=3;p5:long}|", "abc  |" },
		// Widths are at most what a window can show, and a substitution
		// cannot grow its text without bound.
		{ "#{==:#{p-855555555:one},#{p-10000:one}}", "1" },
		{ "#{==:#{p2147483647:one},#{p10000:one}}", "1" },
		{ "#{=855555555:long}|#{=/-2147483647/...:long}",
		    "abcdefghij|abcdefghij" },
		{ "#{==:#{s/x*/#{p10000:}/:?one,#{p10000:},},#{p10000:}}",
		    "1" },
		{ "#{s/x*/-/:short}", "a-b-c-" },

		// Time strings only for time variables.
		{ "#{t:one}", "" },
		{ "#{t:never}", "" },
		{ "#{never}", "" },
		{ "#{created}", "31536000" },
	};
	for (const format_case &c : cases)
		EXPECT_EQ(expand(c.fmt), c.expected) << c.fmt;
}

TEST_F(FormatExpand, TimeStrings)
{
	time_t t = 86400 * 365;
	char buf[64];
	ctime_r(&t, buf);
	// ctime_r ends its text with a newline, which the expansion does not have.
	buf[strcspn(buf, "\n")] = '\0';
	EXPECT_EQ(expand("#{t:created}"), buf);

	ft->time = t;
	struct tm tm;
	localtime_r(&t, &tm);
	// The year is worked out in local time, not written in, because west of UTC this moment still
	// falls in 1970. The "%%" comes out as a single "%".
	strftime(buf, sizeof buf, "%Y %%", &tm);
	EXPECT_EQ(format_expand_time(ft, "%Y %% #{short}"),
	    std::string(buf) + " abc");
	EXPECT_EQ(format_expand(ft, "%Y"), "%Y");

	format_add(ft, "when", "%s", "%Y");
	// The option of the tree holds "%Y" alone, so just the four digits of the year are compared,
	// without the " %" after them.
	EXPECT_EQ(expand("#{T:when}"), std::string(buf, 4));
}

TEST_F(FormatExpand, TooLongForStrftime)
{
	// The text has no conversion in it, so its length alone makes the time expansion come out
	// empty, while the plain one returns it whole.
	std::string huge(9000, 'x');
	EXPECT_EQ(format_expand_time(ft, huge), "");
	EXPECT_EQ(format_expand(ft, huge), huge);
}

TEST_F(FormatExpand, SelfReferenceStopsAtDepthLimit)
{
	options_set_string(global_s_options, "@loop", false, "%s",
	    "x#{E:@loop}");
	// The outer format is the first level; each of the nine below adds
	// an "x" and the eleventh is empty.
	EXPECT_EQ(expand("#{E:@loop}"),
	    std::string(FORMAT_LOOP_LIMIT - 1, 'x'));

	// A condition that names no variable is expanded as a format.
	options_set_string(global_s_options, "@cond", false, "%s",
	    "#{?#{E:@cond},a,b}");
	// Where the depth limit makes the inner text empty, the condition is false and gives b. One
	// level out b is true and gives a, and a stays a all the way up.
	EXPECT_EQ(expand("#{E:@cond}"), "a");
	// The depth count must be back at zero even after the limit was hit, or later expansions of
	// the same tree would start with fewer levels.
	EXPECT_EQ(ft->loop, 0u);
}

TEST_F(FormatExpand, NamesLookOptionsThenTreeThenEnvironment)
{
	environ_set(global_environ, "ENVONLY", "%s", "from env");
	// The name is in the tree as well, which is asked before the environment, so abc is expected.
	environ_set(global_environ, "short", "%s", "env short");
	environ_set(global_environ, "CLEARED", "%s", "x");
	environ_clear(global_environ, "CLEARED");
	format_add(ft, "@user", "%s", "tree");
	// This is also the name of a built-in option, so the option's "on" hides the tree's value.
	format_add(ft, "status", "%s", "tree");
	options_set_string(global_s_options, "@user", false, "%s", "option");

	const format_case cases[] = {
		{ "#{ENVONLY}", "from env" },
		{ "#{short}", "abc" },
		{ "#{CLEARED}", "" },
		{ "#{@user}", "option" },
		{ "#{status}", "on" },
		{ "#{mouse}", "0" },
		{ "#{base-index}", "0" },
		{ "#{command-alias}", "" },
		{ "#{command-alias[0]}", "split-pane=split-window" },
		{ "#{?@user,yes,no}", "yes" },
		{ "#{t:@user}", "" },
	};
	for (const format_case &c : cases)
		EXPECT_EQ(expand(c.fmt), c.expected) << c.fmt;

	EXPECT_FALSE(format_find(ft, "CLEARED", 0).has_value());
	EXPECT_FALSE(format_find(ft, "never", FORMAT_TIMESTRING).has_value());
	// An optional equals "" just when it holds a value, so this tells a name found with empty text
	// from one not found, which the line above expects for the time string.
	EXPECT_EQ(format_find(ft, "never", 0), "");
}

TEST(FormatPaths, BaseAndDirectoryNames)
{
	// Trailing slashes are dropped first, so "a//b//" is read as "a//b": the base is b, and the
	// whole run of slashes before it goes, leaving a. In "//x" nothing is left before that run, so
	// the directory is "/".
	const struct {
		const char *path, *base, *dir;
	} cases[] = {
		{ "/usr/lib", "lib", "/usr" },
		{ "/usr/", "usr", "/" },
		{ "usr", "usr", "." },
		{ "/", "/", "/" },
		{ "", ".", "." },
		{ "a//b//", "b", "a" },
		{ "//x", "x", "/" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(format_basename(c.path), c.base) << c.path;
		EXPECT_EQ(format_dirname(c.path), c.dir) << c.path;
	}
}

TEST(FormatHelpers, TruthAndSkip)
{
	EXPECT_FALSE(format_true((const char *)nullptr));
	EXPECT_FALSE(format_true(""));
	EXPECT_FALSE(format_true("0"));
	EXPECT_TRUE(format_true("00"));
	EXPECT_TRUE(format_true(" "));

	EXPECT_EQ(format_skip("a,b", ","), 1u);
	// The comma at offset 3 is inside braces and is passed over; the one at 6 is the first outside
	// them.
	EXPECT_EQ(format_skip("#{a,b},c", ","), 6u);
	EXPECT_EQ(format_skip("a#,b", ","), std::string_view::npos);
	// When the end sought is itself a brace, the one that closes the open "#{" is the match, hence
	// 3 and not 4.
	EXPECT_EQ(format_skip("#{x}}", "}"), 3u);
	EXPECT_EQ(format_skip("abc#", ","), std::string_view::npos);
}

TEST(Regsub, Substitutes)
{
	// A group that took no part in the match gives its bare digit, so "\2" yields 2 in "2b". A
	// backslash before any other character is dropped, and one at the very end vanishes. An anchor
	// holds at the start of the text alone, not after each replacement: in "aab" the pattern
	// "(^a)|b" takes the first a and the b but leaves the second a.
	const struct {
		const char *pattern, *with, *text, *expected;
		int flags;
	} cases[] = {
		{ "a", "X", "banana", "bXnXnX", 0 },
		{ "A", "x", "aA", "xx", REG_ICASE },
		{ "x*", "-", "abc", "a-b-c-", 0 },
		{ "^b", "X", "bab", "Xab", 0 },
		{ "^a", "X", "aaa", "Xaa", 0 },
		{ "^", "X", "abc", "abc", 0 },
		{ "(b)", "[\\1]", "abc", "a[b]c", 0 },
		{ "(a)(z)?", "\\2", "ab", "2b", 0 },
		{ "a", "\\x\\\\", "a", "x\\", 0 },
		{ "a", "x\\", "a", "x", 0 },
		{ "a", "b", "", "", 0 },
		{ "(^a)|b", "X", "aab", "XaX", 0 },
	};
	for (const auto &c : cases) {
		std::optional<std::string> out = regsub(c.pattern, c.with,
		    c.text, REG_EXTENDED | c.flags);
		ASSERT_TRUE(out.has_value()) << c.pattern;
		EXPECT_EQ(*out, c.expected) << c.pattern << " on " << c.text;
	}
	// A pattern that does not compile gives no value, which keeps it apart from a result of empty
	// text.
	EXPECT_FALSE(regsub("(", "x", "abc", REG_EXTENDED).has_value());
}

// Patterns whose repetitions would compile to gigabytes are refused before
// the C library sees them; everyday ones, large counts and brackets full of
// operators still compile.
TEST(RegsubTest, PatternsThatWouldCompileHugeAreRefused)
{
	const std::string pluses(25, '+');
	// A "]" placed first in a bracket is a member of it, so the pluses in "[]+++]" are plain
	// characters and cost nothing. Counts multiply when nested: three levels of {100} ask for 100
	// * 100 * 100, a million copies of a.
	struct {
		std::string pattern;
		bool compiles;
	} cases[] = {
		{ "a+b*c?(d|e)+[0-9]{2,4}", true },
		{ "x{1000}", true },
		{ "((a+)+)+", true },
		{ "[" + pluses + "]", true },
		{ "[]" + pluses + "]", true },
		{ "[[:alpha:]" + pluses + "]x", true },
		{ "a" + pluses, false },
		{ "(i~~" + pluses + "~", false },
		{ "((a{100}){100}){100}", false },
		{ "(((((((((((((((((((a+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+",
		    false },
		{ "a{9999999999999999999999}", false },
	};
	for (const auto &c : cases) {
		regex_t r;
		int error = regsub_compile(&r, c.pattern.c_str(), REG_EXTENDED);
		EXPECT_EQ(error == 0, c.compiles) << c.pattern;
		// Only an expression that compiled may be given to regfree.
		if (error == 0)
			regfree(&r);
	}
}

} // namespace

namespace {

// Writes text at the start of row y of a grid, one cell per character.
void
format_grid_put(grid *gd, u_int y, const char *text)
{
	grid_cell gc = grid_default_cell;
	// Each byte becomes one cell, so the text must be single-byte characters and no longer than
	// the row. An empty text writes no cell.
	for (u_int x = 0; text[x] != '\0'; x++) {
		utf8_set(&gc.data, (u_char)text[x]);
		grid_set_cell(gd, x, y, &gc);
	}
}

TEST_F(FormatExpand, GridWordsAndLines)
{
	grid *gd = grid_create(10, 3, 0);
	format_grid_put(gd, 0, "ab cdefghi");
	// The ten characters fill the row to its last column, and this flag marks row 1 as its
	// continuation. Without it the word would end at the i.
	grid_get_line(gd, 0)->flags |= GRID_LINE_WRAPPED;
	format_grid_put(gd, 1, "jk lm");
	format_grid_put(gd, 2, "");

	// A word runs on across a wrapped line end, both ways.
	EXPECT_EQ(format_grid_word(gd, 4, 0), "cdefghijk");
	EXPECT_EQ(format_grid_word(gd, 1, 1), "cdefghijk");
	EXPECT_EQ(format_grid_word(gd, 0, 0), "ab");
	EXPECT_EQ(format_grid_word(gd, 4, 1), "lm");
	// On a separator, the word after it.
	EXPECT_EQ(format_grid_word(gd, 2, 0), "cdefghijk");
	EXPECT_FALSE(format_grid_word(gd, 0, 2).has_value());

	// Set after the checks above, since with e as a separator their long word would be cut. The
	// word at column 3 now stops before the e at column 5.
	options_set_string(global_s_options, "word-separators", false, "%s",
	    " e");
	EXPECT_EQ(format_grid_word(gd, 3, 0), "cd");

	EXPECT_EQ(format_grid_line(gd, 1), "jk lm");
	// A row with nothing on it gives no value, not an empty string.
	EXPECT_FALSE(format_grid_line(gd, 2).has_value());
	grid_destroy(gd);
}

} // namespace
