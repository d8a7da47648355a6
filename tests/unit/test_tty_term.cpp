// Terminal descriptions: overrides, padding, the capabilities drawing needs,
// sharing, line drawing, and parameters instantiated and kept; against the
// fixture descriptions.
#include "tty_fixture.h"
#include "values_globals.h"

#include "server/server_client.h"
#include "terminal/tty.h"
#include "terminal/tty_term.h"

#include <curses.h>
#include <term.h>

#include <cstring>
#include <string>

namespace {

class TtyTerm : public ValuesGlobalsTest {
protected:
	void
	SetUp() override
	{
		ValuesGlobalsTest::SetUp();
		tty_fixture_install();
	}
	void
	TearDown() override
	{
		EXPECT_TRUE(tty_terms.empty());
		ValuesGlobalsTest::TearDown();
	}

	void
	set_overrides(const char *value)
	{
		options_entry *o = options_get_only(global_options,
		    "terminal-overrides");
		options_array_clear(o);
		std::string cause;
		if (*value != '\0') {
			ASSERT_EQ(options_array_set(o, 0, value, false, &cause), 0)
			    << cause;
		}
	}

	tty_term *
	find(const char *name, std::string *cause = nullptr)
	{
		std::string ignored;
		return tty_term_find(name, -1, cause != nullptr ? cause :
		    &ignored);
	}
};

TEST_F(TtyTerm, OverridesChangeWhatTheDescriptionSays)
{
	struct override_case {
		const char *type;
		const char *entry;
		int code;
		const char *string;	// expected string, or null
		int number;		// expected number or flag
		int flags;		// feature flags expected set
		int noflags;		// and clear
	} cases[] = {
		{ "fx-base", "fx-*:colors=256", TTYC_COLORS, nullptr, 256,
		    TERM_256COLOURS, 0 },
		{ "fx-base", "fx-*:xenl@", TTYC_XENL, nullptr, 0,
		    TERM_EARLYWRAP, 0 },
		{ "fx-base", "fx-*:colors=abc", TTYC_COLORS, nullptr, 8, 0,
		    TERM_256COLOURS },
		{ "fx-base", "fx-*:colors=-1", TTYC_COLORS, nullptr, 8, 0, 0 },
		{ "fx-base", "fx-*:Tc=0", TTYC_TC, nullptr, 1,
		    TERM_RGBCOLOURS, 0 },
		{ "fx-base", "fx*:Ms=a::b", TTYC_MS, "a:b", 0, 0, 0 },
		{ "fx-base", "fx*:Ms=\\E]52;%p1%s;%p2%s\\007", TTYC_MS,
		    "\033]52;%p1%s;%p2%s\007", 0, 0, 0 },
		{ "fx-base", "fx*:XT", TTYC_XT, nullptr, 1, 0, 0 },
		{ "fx-base", "other*:colors=256", TTYC_COLORS, nullptr, 8, 0,
		    TERM_256COLOURS },
		{ "fx-base", "fx*:nosuch=1:el=x", TTYC_EL, "x", 0, 0, 0 },
		{ "fx-base", "fx*:el=y:", TTYC_EL, "y", 0, 0, 0 },
		{ "fx-16", "", TTYC_COLORS, nullptr, 16, 0, TERM_256COLOURS },
		{ "fx-256", "", TTYC_COLORS, nullptr, 256, TERM_256COLOURS,
		    TERM_EARLYWRAP | TERM_RGBCOLOURS },
		{ "fx-rgb", "", TTYC_TC, nullptr, 1, TERM_RGBCOLOURS, 0 },
		// Padding is dropped; after one padding mark the next
		// character is taken as it is.
		{ "fx-pad", "", TTYC_EL, "\033[K", 0, 0, 0 },
		{ "fx-pad", "", TTYC_BEL, "a$<3>b", 0, 0, 0 },
	};
	for (const auto &tc : cases) {
		SCOPED_TRACE(std::string(tc.type) + " " + tc.entry);
		set_overrides(tc.entry);
		tty_term *term = find(tc.type);
		ASSERT_NE(term, nullptr);
		if (tc.string != nullptr)
			EXPECT_STREQ(tty_term_string(term, tc.code), tc.string);
		else if (tty_term_codes[tc.code].type == TTY_CODE_NUMBER)
			EXPECT_EQ(tty_term_number(term, tc.code), tc.number);
		else {
			EXPECT_EQ(tty_term_flag(term, tc.code), tc.number);
			if (tc.number == 0) {
				EXPECT_FALSE(tty_term_has(term, tc.code));
			}
		}
		EXPECT_EQ(term->flags & tc.flags, tc.flags);
		EXPECT_EQ(term->flags & tc.noflags, 0);
		tty_term_free(term);
	}
}

TEST_F(TtyTerm, PaddingIsStripped)
{
	EXPECT_EQ(tty_term_strip("a$<5>b"), "ab");
	EXPECT_EQ(tty_term_strip("a$<2>$<3>b"), "a$<3>b");
	EXPECT_EQ(tty_term_strip("a$<5"), "a");
	EXPECT_EQ(tty_term_strip(std::string(9000, 'x').c_str()).size(),
	    8191u);
}

TEST_F(TtyTerm, UnusableTerminalsAreRefusedWithTheirReason)
{
	struct refuse_case {
		const char *type;
		const char *cause;
	} cases[] = {
		{ "fx-noclear", "terminal does not support clear" },
		{ "fx-nocup", "terminal does not support cup" },
		{ "fx-nocud", "terminal does not support cud1 or cud" },
		{ "fx-hard", "can't use hardcopy terminal: fx-hard" },
		{ "fx-nosuch", "missing or unsuitable terminal: fx-nosuch" },
	};
	for (const auto &tc : cases) {
		std::string cause;
		EXPECT_EQ(find(tc.type, &cause), nullptr) << tc.type;
		EXPECT_EQ(cause, tc.cause);
		EXPECT_TRUE(tty_terms.empty()) << tc.type;
	}
	// An override can take away what is needed.
	set_overrides("fx-base:cup@");
	std::string cause;
	EXPECT_EQ(find("fx-base", &cause), nullptr);
	EXPECT_EQ(cause, "terminal does not support cup");
}

TEST_F(TtyTerm, ClientsOfOneTypeShareItsDescription)
{
	set_overrides("fx-base:colors=256");
	tty_term *a = find("fx-base");
	ASSERT_NE(a, nullptr);
	// Overrides set later change only descriptions made later.
	set_overrides("fx-base:colors=16");
	tty_term *b = find("fx-base");
	EXPECT_EQ(a, b);
	EXPECT_EQ(a->references, 2);
	EXPECT_EQ(tty_term_number(b, TTYC_COLORS), 256);
	tty_term *other = find("fx-16");
	EXPECT_NE(other, a);
	EXPECT_EQ(tty_terms.front(), other);
	tty_term_free(a);
	EXPECT_EQ(tty_terms.size(), 2u);
	tty_term_free(b);
	tty_term_free(other);
}

TEST_F(TtyTerm, LineDrawingByCapabilityOrUtf8)
{
	set_overrides("fx-base:acsc@");
	client c;
	c.tty.term = find("fx-base");
	ASSERT_NE(c.tty.term, nullptr);
	// Without acsc the built-in pairs stand in.
	EXPECT_STREQ(tty_acs_get(&c.tty, 'q'), "-");
	EXPECT_STREQ(tty_acs_get(&c.tty, 'x'), "|");
	EXPECT_EQ(tty_acs_get(&c.tty, 'b'), nullptr);
	c.tty.flags |= TTY_UTF8;
	EXPECT_STREQ(tty_acs_get(&c.tty, 'q'), "\342\224\200");
	EXPECT_STREQ(tty_acs_get(&c.tty, '~'), "\302\267");
	EXPECT_EQ(tty_acs_get(&c.tty, 'A'), nullptr);
	EXPECT_STREQ(tty_acs_get(nullptr, 'x'), "\342\224\202");
	tty_term_free(c.tty.term);

	// U8 of 0: the terminal's own set even on a UTF-8 terminal.
	set_overrides("fx-base:U8=0");
	c.tty.term = find("fx-base");
	EXPECT_TRUE(tty_acs_needed(&c.tty));
	EXPECT_STREQ(tty_acs_get(&c.tty, 'q'), "q");
	tty_term_free(c.tty.term);
	c.tty.term = nullptr;
}

TEST_F(TtyTerm, ParametersAreInstantiatedAsTheFormatterWould)
{
	set_overrides("fx-*:Ss=\\E[%p1%d q:Ms=%%%p2%d%i%p1%d");
	for (const char *type : { "fx-base", "fx-16" }) {
		tty_term *term = find(type);
		ASSERT_NE(term, nullptr);
		for (int code : { TTYC_CUP, TTYC_CSR, TTYC_HPA, TTYC_CUB,
		    TTYC_SETAF, TTYC_SETAB, TTYC_SS, TTYC_MS }) {
			char *cap = const_cast<char *>(tty_term_string(term,
			    code));
			for (int v : { 0, 7, 8, 15, 123 }) {
				std::string want = tiparm(cap, v, v + 1, v + 2);
				EXPECT_EQ(tty_term_string3(term, code, v, v + 1,
				    v + 2), want) << type << " " << code;
			}
		}
		// Conditionals go to the formatter.
		EXPECT_EQ(term->codes[TTYC_SETAF].plain,
		    strcmp(type, "fx-base") == 0);
		EXPECT_TRUE(term->codes[TTYC_CUP].plain);
		tty_term_free(term);
	}
}

// Capabilities with one parameter are formatted once per value and then
// looked up: what comes back must be what the formatter gives, for every
// code and value, asked for in any order; a string that keeps state
// between uses is formatted each time.
TEST_F(TtyTerm, LookedUpValuesAreWhatTheFormatterGives)
{
	// fx-base's colours are plain, fx-256's have conditionals; hpa and cub
	// are counts. Each value is asked for twice, the codes interleaved,
	// so that a value kept under the wrong code or value shows.
	for (const char *type : { "fx-base", "fx-256" }) {
		tty_term *term = find(type);
		ASSERT_NE(term, nullptr);
		const int codes[] = { TTYC_SETAF, TTYC_SETAB, TTYC_HPA, TTYC_CUB };
		for (int round = 0; round < 2; round++) {
			for (int v : { 0, 1, 7, 8, 15, 16, 123, 255, 256, 1000 }) {
				for (int code : codes) {
					char *cap = const_cast<char *>(
					    tty_term_string(term, code));
					std::string want = tiparm(cap, v);
					EXPECT_EQ(tty_term_string1(term, code, v),
					    want) << type << " code " << code <<
					    " value " << v << " round " << round;
				}
			}
		}
		tty_term_free(term);
	}
}

TEST_F(TtyTerm, AStringWithStaticVariablesIsFormattedEachTime)
{
	// This setaf prints the value of the previous use (static variable
	// A) before its own.
	set_overrides("fx-base:setaf=\\E[%gA%d;3%p1%PA%p1%dm");
	tty_term *term = find("fx-base");
	ASSERT_NE(term, nullptr);
	tty_term_string1(term, TTYC_SETAF, 7);
	EXPECT_STREQ(tty_term_string1(term, TTYC_SETAF, 5), "\033[7;35m");
	EXPECT_STREQ(tty_term_string1(term, TTYC_SETAF, 5), "\033[5;35m");
	tty_term_free(term);
}

TEST_F(TtyTerm, DescribeAndTitleFallback)
{
	set_overrides("fx-base:XT");
	tty_term *term = find("fx-base");
	ASSERT_NE(term, nullptr);
	EXPECT_STREQ(tty_term_describe(term, TTYC_CLEAR),
	    "   7: clear: (string) \\033[H\\033[2J");
	EXPECT_STREQ(tty_term_describe(term, TTYC_COLORS),
	    "   9: colors: (number) 8");
	EXPECT_STREQ(tty_term_describe(term, TTYC_BCE), "   2: bce: (flag) true");
	EXPECT_STREQ(tty_term_describe(term, TTYC_MS), " 180: Ms: [missing]");
	// XT without a way to set the title gets the xterm one.
	EXPECT_STREQ(tty_term_string(term, TTYC_TSL), "\033]0;");
	EXPECT_STREQ(tty_term_string(term, TTYC_FSL), "\007");
	EXPECT_STREQ(tty_term_codes[TTYC_KMOUS].name, "kmous");
	EXPECT_STREQ(tty_term_codes[TTYC_KF1].name, "kf1");
	EXPECT_STREQ(tty_term_codes[TTYC_SMCUP].name, "smcup");
	EXPECT_EQ(tty_term_ncodes(), 212u);
	tty_term_free(term);
}

}
