// What one expansion may cost: regular expressions that would take the
// C library long to compile are refused, matching work is bounded per
// expansion, and loops nested in loops stop at a bound on the total work,
// keeping what they have made so far.
#include "object_world.h"

#include "commands/format.h"
#include "commands/regsub.h"

#include <gtest/gtest.h>

#include <regex.h>

#include <chrono>
#include <ctime>
#include <string>

namespace {

// Patterns of nested or stacked repetitions that the C library compiles
// into huge expressions, or into ones whose every step is slow, are
// refused; the everyday ones still compile.
TEST(RegsubBounds, SlowPatternsAreRefused)
{
	struct {
		const char *pattern;
		bool compiles;
	} cases[] = {
		{ "^[0-9]{1,3}(\\.[0-9]{1,3}){3}$", true },
		{ ".{0,80}x", true },
		{ "x{1000}", true },
		{ "(ab?){500}", true },
		{ "([a-z]+[0-9]*)+(\\.[a-z]+)*", true },
		{ "(a|b|c|d|e|f|g|h){200}", true },
		{ "(((((a{1,9}){1,9}){1,9}){1,9}){1,9})", false },
		{ "(((a?){0,9}){0,9}){0,9}c", false },
		{ "(a{0,100}){0,30}c", false },
		{ "(x?){1000}", false },
		{ "x{0,10000}", false },
		{ "(.*){1000}", false },
		{ "(a*)(a*)(a*)\\3\\2\\1x", false },
		{ "[\\1]x", true },
		{ "((((((((((x?)?)?)?)?)?)?)?)?)?){1000}", false },
		{ "(((((((((a?){0,2}){0,2}){0,2}){0,2}){0,2}){0,2}){0,2}){0,2})"
		    "{0,2}c", false },
	};
	// Deep enough that reading it would run the process out of stack.
	EXPECT_EQ(regsub_cost((std::string(100000, '(') + "a" +
	    std::string(100000, ')')).c_str()), REGSUB_REFUSED);
	EXPECT_NE(regsub_cost((std::string(50, '(') + "a" +
	    std::string(50, ')')).c_str()), REGSUB_REFUSED);

	// The time is this thread's processor time, so a busy machine does
	// not count against a pattern; a refused pattern's cost grows as a
	// power of its length, so a loose estimate shows up as seconds.
	auto cpu_now = [] {
		timespec ts;
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
		return std::chrono::seconds(ts.tv_sec) +
		    std::chrono::nanoseconds(ts.tv_nsec);
	};
	for (const auto &c : cases) {
		regex_t r;
		auto start = cpu_now();
		int error = regsub_compile(&r, c.pattern, REG_EXTENDED);
		auto took = cpu_now() - start;
		EXPECT_EQ(error == 0, c.compiles) << c.pattern;
		if (error == 0)
			regfree(&r);
		EXPECT_LT(took, std::chrono::milliseconds(250)) << c.pattern;
	}
}

// Matching in one expansion stops at a bound: later matches of the same
// expansion are refused ("0", the value left as it was), and the next
// expansion has a bound of its own.
struct FormatMatching : ValuesGlobalsTest {};

TEST_F(FormatMatching, WorkIsBoundedPerExpansion)
{
	options_set_string(global_s_options, "@text", false, "%s",
	    (std::string(3000, 'x') + "y").c_str());

	std::string fmt;
	for (int i = 0; i < 400; i++)
		fmt += "#{m/r:x{1#,300#}y,#{@text}}";
	format_tree *ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE, 0);
	std::string out = format_expand(ft, fmt);
	ASSERT_EQ(out.size(), 400u);
	EXPECT_EQ(out[0], '1');
	EXPECT_EQ(out.back(), '0');

	// Substitution too: its text is left as it was.
	std::string subs;
	for (int i = 0; i < 400; i++)
		subs += "#{s/x{1#,300#}y/z/:@text}|";
	out = format_expand(ft, subs);
	EXPECT_EQ(out.substr(0, 2702), std::string(2700, 'x') + "z|");
	EXPECT_EQ(out.substr(out.size() - 3), "xy|");

	// A pattern that may run on to the end of the text from every
	// position is refused on a long text only.
	options_set_string(global_s_options, "@long", false, "%s",
	    std::string(20000, 'x').c_str());
	EXPECT_EQ(format_expand(ft, "#{m/r:x.*y,#{@long}}"), "0");
	EXPECT_EQ(format_expand(ft, "#{m/r:x.*y,#{=3000:@long}y}"), "1");
	EXPECT_EQ(format_expand(ft, "#{s/x/y/:@text}"), std::string(3001, 'y'));

	// A fresh expansion matches again.
	EXPECT_EQ(format_expand(ft, "#{m/r:x{1#,300#}y,#{@text}}"), "1");
	format_free(ft);
}

struct FormatWork : ObjectWorld {
	static std::string
	expand(const std::string &fmt)
	{
		return format_single(nullptr, fmt, nullptr, nullptr, nullptr,
		    nullptr);
	}

	void
	sessions(int n)
	{
		for (int i = 0; i < n; i++) {
			std::string name = "s" + std::to_string(100 + i);
			new_window(new_session(name.c_str()), 0);
		}
	}
};

// Loops in loops multiply: the expansion ends at the bound with what it
// has made, and a loop of everyday size is whole.
TEST_F(FormatWork, NestedLoopsStopAtTheBound)
{
	sessions(30);
	std::string whole = expand("#{S:#{session_name},}");
	EXPECT_EQ(whole.size(), 30u * 5);

	auto start = std::chrono::steady_clock::now();
	std::string out = expand("#{S:#{S:#{S:x}}}");
	EXPECT_FALSE(out.empty());
	EXPECT_LT(out.size(), 30u * 30 * 30);
	EXPECT_EQ(out.find_first_not_of('x'), std::string::npos);
	EXPECT_LT(std::chrono::steady_clock::now() - start,
	    std::chrono::seconds(10));
}

// The loop nine deep over thirty sessions: 30 to the ninth passes unless
// bounded.
TEST_F(FormatWork, NineDeepLoopsEnd)
{
	sessions(30);
	std::string fmt = "x";
	for (int i = 0; i < 9; i++)
		fmt = "#{S:" + fmt + "}";
	auto start = std::chrono::steady_clock::now();
	std::string out = expand(fmt);
	EXPECT_FALSE(out.empty());
	EXPECT_LT(std::chrono::steady_clock::now() - start,
	    std::chrono::seconds(10));
}

} // namespace
