// The older build's UTF-8 parser states: a character collects in states of
// its own, and a byte that interrupts it is lost with it.
#include "terminal/input.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <string_view>

namespace {

class OlderInputUtf8 : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

TEST_F(OlderInputUtf8, ByteTable)
{
	struct {
		const char *input;
		const char *row;
		u_int cx;
	} cases[] = {
		// Whole characters of two, three and four bytes.
		{ "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", 3 },
		{ "\xe4\xb8\xad!", "\xe4\xb8\xad!", 3 },
		{ "\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!", 3 },
		// Bytes that start nothing are dropped in the ground state.
		{ "\x80\xbf\xc0\xc1\xf5\xffx", "x", 1 },
		// A character cut short loses the byte that cut it too: printable
		// text, a control character, another lead byte.
		{ "\xe4" "AB", "B", 1 },
		{ "\xe4\xb8" "AB", "B", 1 },
		{ "\xf0\x9f\x98" "AB", "B", 1 },
		{ "ab\xc3\rX", "abX", 3 },
		{ "\xe4\xe4\xb8\xad" "z", "z", 1 },
		// A lead byte then ESC and a whole sequence: the ESC goes, so the
		// rest of the sequence is text.
		{ "\xc3\033[31mx", "[31mx", 5 },
		{ "\xe4\xb8\033[Cx", "[Cx", 3 },
		// Overlong forms and surrogates pass the byte ranges and are
		// dropped at their last byte, writing nothing.
		{ "\xe0\x80\x80z", "z", 1 },
		{ "a\xed\xa0\x80z", "az", 2 },
		{ "a\xf0\x80\x80\x80z", "az", 2 },
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 2);
		hp.feed(c.input);
		std::string what = testing::PrintToString(std::string(c.input));
		EXPECT_EQ(hp.row(0), c.row) << what;
		EXPECT_EQ(hp.s.cx, c.cx) << what;
		EXPECT_EQ(hp.s.cy, 0u) << what;
		EXPECT_EQ(hp.cell(0, 0).fg, 8) << what;
		EXPECT_STREQ(hp.ictx->state->name, "ground") << what;
		EXPECT_EQ(hp.terminal_differs(), "") << what;
	}
}

// Feeds bytes one read each.
void
feed_bytes(headless_pane &hp, std::string_view bytes)
{
	for (char ch : bytes)
		hp.feed(std::string_view(&ch, 1));
}

// The state, and the bytes held for a client that attaches meanwhile,
// survive from one read to the next.
TEST_F(OlderInputUtf8, SplitAcrossReads)
{
	headless_pane hp(20, 2);
	hp.feed("a\xf0");
	EXPECT_STREQ(hp.ictx->state->name, "utf8_three");
	hp.feed("\x9f");
	EXPECT_STREQ(hp.ictx->state->name, "utf8_two");
	hp.feed("\x98");
	EXPECT_STREQ(hp.ictx->state->name, "utf8_one");
	EXPECT_EQ(input_pending(hp.ictx), "\xf0\x9f\x98");
	hp.feed("\x80");
	EXPECT_STREQ(hp.ictx->state->name, "ground");
	EXPECT_EQ(input_pending(hp.ictx), "");
	EXPECT_EQ(hp.row(0), "a\xf0\x9f\x98\x80");

	feed_bytes(hp, "\xe4\xb8\xadx");
	EXPECT_EQ(hp.row(0), "a\xf0\x9f\x98\x80\xe4\xb8\xadx");
	EXPECT_EQ(hp.s.cx, 6u);

	// Cut by the end of a read, then interrupted at the start of the next.
	hp.feed("\xc3");
	hp.feed("\033[31my");
	EXPECT_EQ(hp.row(0), "a\xf0\x9f\x98\x80\xe4\xb8\xadx[31my");
	EXPECT_EQ(hp.cell(10, 0).fg, 8);

	// A surrogate in separate reads writes nothing either.
	headless_pane sp(10, 2);
	feed_bytes(sp, "b\xed\xa0\x80");
	EXPECT_EQ(sp.row(0), "b");
	EXPECT_EQ(sp.s.cx, 1u);
	EXPECT_STREQ(sp.ictx->state->name, "ground");
	EXPECT_EQ(sp.terminal_differs(), "");
}

// Escape sequences and controls away from a character work as ever.
TEST_F(OlderInputUtf8, SequencesBetweenCharacters)
{
	headless_pane hp(10, 2);
	hp.feed("\xc3\xa9\033[31m\xc3\xa9\r\n\xe4\xb8\xad");
	EXPECT_EQ(hp.row(0), "\xc3\xa9\xc3\xa9");
	EXPECT_EQ(hp.cell(0, 0).fg, 8);
	EXPECT_EQ(hp.cell(1, 0).fg, 1);
	EXPECT_EQ(hp.row(1), "\xe4\xb8\xad");
	EXPECT_EQ(hp.terminal_differs(), "");
}

// Whole characters at the start of a read take the common short path, cut
// ones the states: random UTF-8 with its pieces, controls and sequences
// must end the same fed whole, split anywhere in two, or a byte per read.
TEST_F(OlderInputUtf8, AnyReadsEndTheSame)
{
	static const char *tokens[] = {
		"a", "xyz ", "\r\n", "\b", "\t", "\033[31m", "\033[m", "\033[2;3H",
		"\033[K", "\033]0;t\007", "\0337", "\0338", "\033[4h", "\033[4l",
		"\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\xcc\x81",
		"\xc3", "\xe4", "\xe4\xb8", "\xf0", "\xf0\x9f\x98", "\x80",
		"\xbf", "\xc1", "\xf5", "\xff", "\xed\xa0\x80", "\xe0\x80\x80",
		"\xf4\x90\x80\x80", "\033", "\033[",
	};
	std::mt19937 rng(26);
	auto pick = [&](size_t n) {
		return std::uniform_int_distribution<size_t>(0, n - 1)(rng);
	};
	for (int i = 0; i < 40; i++) {
		std::string stream;
		for (int t = 0; t < 30; t++)
			stream += tokens[pick(std::size(tokens))];
		std::string what = testing::PrintToString(stream);

		headless_pane whole(8, 4);
		whole.feed(stream);
		std::string want = whole.dump();
		EXPECT_EQ(whole.terminal_differs(), "") << what;

		headless_pane bytes(8, 4);
		feed_bytes(bytes, stream);
		ASSERT_EQ(bytes.dump(), want) << what;
		ASSERT_EQ(bytes.terminal_differs(), "") << what;

		size_t k = pick(stream.size() + 1);
		headless_pane split(8, 4);
		split.feed(stream.substr(0, k));
		split.feed(stream.substr(k));
		ASSERT_EQ(split.dump(), want) << "split at " << k << " " << what;
	}
}

} // namespace
