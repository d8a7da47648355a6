// A control sequence found whole in one read is taken by a short path that
// splits its parameters as it finds its end; byte at a time (or cut by the
// end of a read) the state machine takes it. Both must leave the same
// screen, replies and parser: the same last character for a repeat after
// it, the same cell, whatever the shape of the sequence.
#include "terminal/input.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

namespace {

class InputCsiWholeTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

// What a pane shows and what its parser keeps for what comes next.
std::string
pane_state(headless_pane &hp)
{
	const grid_cell &gc = hp.ictx->cell.cell;
	return hp.dump() + "replies " + testing::PrintToString(hp.replies) +
	    "\nlast " + std::to_string(hp.ictx->last) + " ch " +
	    std::to_string(hp.ictx->ch) + " state " + hp.ictx->state->name +
	    "\ncell " + std::to_string(gc.attr) + " " + std::to_string(gc.fg) +
	    " " + std::to_string(gc.bg) + " " + std::to_string(gc.us) + " " +
	    std::to_string(gc.flags) + " " +
	    std::string((const char *)gc.data.data, gc.data.size) + "\n";
}

TEST_F(InputCsiWholeTest, SameAsTheStateMachine)
{
	const std::string cases[] = {
		// Attributes: empty and missing fields, both colour forms,
		// ":" fields consumed as a colour's index, resets.
		"\033[m", "\033[0m", "\033[;m", "\033[1;m", "\033[;;4m",
		"\033[38;5;1:2m", "\033[38:2::1:2:3;1m", "\033[4:3;38;5;9m",
		"\033[38;2;1:2;3;4;5m", "\033[48;2;1;2;3;7m", "\033[38;5;m",
		"\033[:m", "\033[1:m", "\033[4:::3m", "\033[0000000000031m",
		"\033[00000000000000000000000000000031m",
		// Dropped whole: a number over INT_MAX, 24 fields, more
		// parameter bytes than are kept; the repeat after it still
		// has its character.
		"\033[2147483648m", "\033[1;99999999999m",
		"\033[1" + std::string(23, ';') + "m",
		"\033[1" + std::string(22, ';') + "4m",
		"\033[" + std::string(63, '1') + "m",
		"\033[" + std::string(62, '0') + "1m",
		"\033[2147483647;7m",
		// Other finals: parameters, a marker, ":" fields, unknown.
		"\033[3C", "\033[;5H", "\033[2;3H", "\033[1:2C", "\033[;5;1:2H",
		"\033[2147483648C", "\033[2" + std::string(23, ';') + "C",
		"\033[?25l", "\033[?7;25l", "\033[>c", "\033[?m", "\033[>4;2m",
		"\033[=5m", "\033[5z", "\033[?5z", "\033[6n", "\033[c",
		"\033[2J", "\033[1K", "\033[3X", "\033[2b",
		// Not the reader's shape: intermediates, controls, markers
		// after parameters, a second marker.
		"\033[1 q", "\033[1\r2C", "\033[1?C", "\033[??C", "\033[1;\x7f" "2C",
		"\033[1\033[2C", "\033[1\030C",
	};
	for (const std::string &c : cases) {
		// From a cell with attributes and colours and a last
		// character, so that a reset, a change or a drop shows; a
		// repeat and a move after it show the last character and the
		// intermediates left behind. Again, with more after it: a
		// short attribute sequence is done again from what it did the
		// first time, from another cell (and, the last time, the cell
		// it leaves is not printed over).
		std::string stream = "\033[1;4;33;44;58;5;9mab" + c +
		    "\033[2b\033[2CX\033[0;2;3;5;7;8;9;31;42;58:5:3mcd" + c +
		    "\033[bY" + std::string(16, '.') + c +
		    "\033[C\033[C\033[C\033[C\033[C\033[C";
		auto whole = std::make_unique<headless_pane>(20, 4);
		whole->feed(stream);
		std::string want = pane_state(*whole);
		whole.reset();

		headless_pane bytes(20, 4);
		for (char ch : stream)
			bytes.feed(std::string(1, ch));
		EXPECT_EQ(pane_state(bytes), want) << testing::PrintToString(c);

		// Cut anywhere in the sequence, the first part is kept until
		// the rest comes.
		for (size_t k = 21; k < 21 + c.size(); k++) {
			headless_pane cut(20, 4);
			cut.feed(stream.substr(0, k));
			cut.feed(stream.substr(k));
			ASSERT_EQ(pane_state(cut), want) << "cut at " << k <<
			    " of " << testing::PrintToString(c);
		}
	}
}

// Fields of the ":" form are read as numbers to INT_MAX, leading zeros and
// all; one larger drops that parameter alone.
TEST_F(InputCsiWholeTest, ColonFieldsReadExactly)
{
	struct {
		const char *sgr;
		int fg;
	} cases[] = {
		{ "38:5:0000000000100", COLOUR_FLAG_256 | 100 },
		{ "38:5:2147483647", 8 },	// out of the palette: default
		{ "38:5:2147483648", 3 },	// dropped: unchanged
		{ "38:5:99999999999;1", 3 },
		{ "38:2::0000000001:2:3", COLOUR_FLAG_RGB | 0x010203 },
		{ "38:2::1:2:4294967299", 3 },
	};
	for (const auto &c : cases) {
		headless_pane hp(10, 2);
		hp.feed(std::string("\033[33m\033[") + c.sgr + "mX");
		EXPECT_EQ(hp.cell(0, 0).fg, c.fg) << c.sgr;
	}
}

// The list a sequence other than attributes is acted on from is the one
// the state machine collects, intermediates included.
TEST_F(InputCsiWholeTest, ParametersAsCollected)
{
	headless_pane hp(10, 5);
	hp.feed("\033[?25l\033[;5;1:2H");
	input_ctx *ictx = hp.ictx;
	EXPECT_STREQ((const char *)ictx->interm_buf, "");
	ASSERT_EQ(ictx->param_list_len, 3u);
	EXPECT_EQ(ictx->param_list[0].type, INPUT_MISSING);
	EXPECT_EQ(ictx->param_list[1].type, INPUT_NUMBER);
	EXPECT_EQ(ictx->param_list[1].num, 5);
	EXPECT_EQ(ictx->param_list[2].type, INPUT_STRING);
	EXPECT_EQ(ictx->param_list[2].str, "1:2");

	hp.feed("\033[>0c");
	EXPECT_STREQ((const char *)ictx->interm_buf, ">");
	EXPECT_EQ(hp.replies, "\033[>84;0;0c");
}

} // namespace
