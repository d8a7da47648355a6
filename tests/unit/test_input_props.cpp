// Properties of the whole engine over many streams: where a stream is split
// into reads does not matter, and the terminal commands sent describe
// exactly what was done to the grid (a toy terminal replaying them ends up
// with the same cells).
#include "bench/bench_dense.h"
#include "terminal/input.h"
#include "tests/support/grid_differs.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class InputPropertyTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

// Random output in the shape programs write: text, UTF-8, controls and the
// sequences the engine acts on, with small parameters so that edges (the
// last column, the region's bottom, a one-column screen) are hit often.
class stream_maker {
public:
	explicit stream_maker(uint32_t seed) : rng(seed) {}

	std::string
	make(size_t tokens)
	{
		std::string out;
		for (size_t i = 0; i < tokens; i++)
			out += token();
		return out;
	}

	u_int
	pick(u_int n)
	{
		return std::uniform_int_distribution<u_int>(0, n - 1)(rng);
	}

private:
	std::mt19937 rng;

	std::string
	param()
	{
		switch (pick(6)) {
		case 0:
			return "";
		case 1:
			return "0";
		default:
			return std::to_string(1 + pick(12));
		}
	}

	std::string
	sgr()
	{
		static const char *sgrs[] = {
			"0", "1", "4", "7", "31", "42", "93", "104", "39;49", "22",
			"38;5;208", "48;5;17", "38;2;1;2;3", "48;2;250;0;9",
			"4:3", "58:2::1:2:3", "38:5:99", "",
		};
		return sgrs[pick(sizeof sgrs / sizeof sgrs[0])];
	}

	std::string
	token()
	{
		static const char *fixed[] = {
			"\r", "\n", "\r\n", "\b", "\t", "\v", "\007",
			"\xc3\xa9", "\xe4\xb8\xad", "\xcc\x81", "\xf0\x9f\x98\x80",
			"\033D", "\033M", "\033E", "\0337", "\0338", "\033#8",
			"\033(0", "\033(B", "\033)0", "\016", "\017",
			"\033[4h", "\033[4l", "\033[?7l", "\033[?7h", "\033[?6h",
			"\033[?6l", "\033[?1049h", "\033[?1049l", "\033[?47h",
			"\033[?47l", "\033[3g", "\033H", "\033]0;title\007",
			"\033c", "\xe4\xb8", "\033[", "\033]52;c;aGk=\007",
		};
		static const char finals[] = "ABCDEFGHJKLMPSTXZ@bd`rf";
		switch (pick(8)) {
		case 0:
		case 1: {
			std::string word;
			u_int n = 1 + pick(20);
			for (u_int i = 0; i < n; i++)
				word += (char)(' ' + pick(95));
			return word;
		}
		case 2:
			return fixed[pick(sizeof fixed / sizeof fixed[0])];
		case 3:
			return "\033[" + sgr() + "m";
		default: {
			std::string seq = "\033[" + param();
			if (pick(2) == 0)
				seq += ";" + param();
			return seq + finals[pick(sizeof finals - 1)];
		}
		}
	}
};

// How many random streams to try: FERL_PROPERTY_SEEDS asks for a longer
// run by hand.
uint32_t
property_seeds(uint32_t seeds)
{
	const char *env = getenv("FERL_PROPERTY_SEEDS");
	return env != nullptr ? strtoul(env, nullptr, 10) : seeds;
}

std::string
printable(const std::string &s)
{
	return testing::PrintToString(s);
}

TEST_F(InputPropertyTest, SplittingAStreamChangesNothing)
{
	std::vector<std::string> streams = {
		"plain \033[1;31mred\033[0m \xe4\xb8\xad\xe6\x96\x87 e\xcc\x81"
		"\033]0;a title\007\033[2;3H\033[K\033(0lqk\033(B\r\n"
		"\033[38:2::1:2:3mrgb\033[4:3m\033[?1049hx\033[?1049l"
		"\033Pferl;raw\033\\\033[5;1r\033[5H\n\n\033M\033[3@\033[2P"
		"\xf0\x9f\x98\x80\033[2b\033]52;c;aGk=\033\\\033[6n\033[c",
	};
	stream_maker maker(7);
	for (int i = 0; i < 4; i++)
		streams.push_back(maker.make(40));

	for (const std::string &stream : streams) {
		headless_pane whole(12, 5);
		whole.feed(stream);
		std::string want = whole.dump();

		for (size_t k = 0; k <= stream.size(); k++) {
			headless_pane split(12, 5);
			split.feed(stream.substr(0, k));
			split.feed(stream.substr(k));
			ASSERT_EQ(split.dump(), want) << "split at " << k << " of "
			    << printable(stream);
			ASSERT_EQ(grid_differs(split.s.grid, whole.s.grid), "")
			    << "split at " << k << " of " << printable(stream);
			ASSERT_EQ(split.replies, whole.replies);
		}
	}
}

// Whole characters and sequences found complete in one read take shorter
// paths than the byte-at-a-time state machine: fed one byte per read, every
// stream must end the same, edges of those paths included (the most
// parameter bytes kept and one more, private markers, intermediates,
// controls inside a sequence, characters broken by a sequence).
TEST_F(InputPropertyTest, ByteAtATimeChangesNothing)
{
	std::vector<std::string> streams = {
		"\033[" + std::string(61, '0') + "31mA\033[" + std::string(62, '0') +
		"32mB\033[1;3" + std::string(60, ';') + "mC",
		"x\033[?25l\033[?7;1049h\033[>c\033[?1;2c\033[=5m\033[?>1m"
		"\033[ q\033[2 q\033[1\r2Hy\033[3\0334m\033[\xe4\xb8\xadz"
		"\033[3:4:5m\033[;;m\033[99999999999m\033[1;\x7f" "2H",
		"\xe4\xb8\033[1m\xad\xe4\033[m\xb8\xad\xc3\033\xa9\xf0\x9f\x98"
		"\xe4\xb8\xad\xc3\x28\xed\xa0\x80\xf4\x90\x80\x80 \xe0\x80\x80",
	};
	stream_maker maker(11);
	for (int i = 0; i < 20; i++)
		streams.push_back(maker.make(60));

	for (const std::string &stream : streams) {
		// One pane at a time: each watches the terminal commands.
		auto whole = std::make_unique<headless_pane>(10, 4);
		whole->feed(stream);
		ASSERT_EQ(whole->terminal_differs(), "") << printable(stream);
		headless_pane bytes(10, 4);
		for (char c : stream)
			bytes.feed(std::string(1, c));
		ASSERT_EQ(bytes.terminal_differs(), "") << printable(stream);

		ASSERT_EQ(bytes.dump(), whole->dump()) << printable(stream);
		ASSERT_EQ(grid_differs(bytes.s.grid, whole->s.grid), "")
		    << printable(stream);
		ASSERT_EQ(bytes.replies, whole->replies) << printable(stream);
		ASSERT_EQ(bytes.events, whole->events) << printable(stream);
	}
}

TEST_F(InputPropertyTest, TerminalCommandsMatchTheGrid)
{
	for (uint32_t seed = 1; seed <= property_seeds(400); seed++) {
		stream_maker maker(seed);
		u_int sx = 1 + maker.pick(12), sy = 1 + maker.pick(6);
		headless_pane hp(sx, sy, maker.pick(2) ? 5 : 0);
		std::string stream = maker.make(150), fed;

		for (size_t off = 0; off < stream.size();) {
			size_t n = 1 + maker.pick(40);
			std::string chunk = stream.substr(off, n);
			off += chunk.size();
			fed += chunk;
			hp.feed(chunk);

			std::string differs = hp.terminal_differs();
			ASSERT_EQ(differs, "") << "seed " << seed << ", " << sx
			    << "x" << sy << ", after " << printable(fed);
		}
	}
}

// Dense real output (colours of every form held across lines, wide and
// combining characters, cursor movement and erases over text already
// there) on narrow and wide screens, with history trimmed as it goes: cut
// into random reads it ends as it does read whole, and the terminal
// commands match the grid.
TEST_F(InputPropertyTest, DenseOutputInAnyReadsEndsTheSame)
{
	struct {
		u_int sx, sy, hlimit;
	} sizes[] = { { 200, 50, 30 }, { 37, 9, 12 }, { 3, 2, 1 } };
	for (uint32_t seed = 1; seed <= property_seeds(6); seed++) {
		std::string stream;
		bench_dense_gen(seed).generate(&stream, 6000);
		std::mt19937 rng(seed);
		for (const auto &size : sizes) {
			auto whole = std::make_unique<headless_pane>(size.sx,
			    size.sy, size.hlimit);
			whole->feed(stream);
			headless_pane cut(size.sx, size.sy, size.hlimit);
			for (size_t off = 0; off < stream.size();) {
				size_t n = 1 + rng() % 300;
				cut.feed(stream.substr(off, n));
				off += n;
			}
			ASSERT_EQ(cut.terminal_differs(), "") << "seed " << seed
			    << ", " << size.sx << "x" << size.sy;
			ASSERT_EQ(cut.dump(), whole->dump()) << "seed " << seed;
			ASSERT_EQ(grid_differs(cut.s.grid, whole->s.grid), "")
			    << "seed " << seed << ", " << size.sx << "x"
			    << size.sy;
		}
	}
}

TEST_F(InputPropertyTest, ResizingKeepsTheScreenConsistent)
{
	for (uint32_t seed = 1; seed <= property_seeds(100); seed++) {
		stream_maker maker(seed);
		headless_pane hp(1 + maker.pick(12), 1 + maker.pick(6), 20);
		for (int round = 0; round < 8; round++) {
			hp.feed(maker.make(20));
			u_int sx = 1 + maker.pick(14), sy = 1 + maker.pick(7);
			screen_resize(&hp.s, sx, sy, true);

			screen *s = &hp.s;
			ASSERT_LE(s->cx, screen_size_x(s)) << seed;
			ASSERT_LT(s->cy, screen_size_y(s)) << seed;
			ASSERT_EQ(s->grid->linedata.size(), s->grid->hsize + sy);
			ASSERT_LE(s->grid->hscrolled, s->grid->hsize);
			ASSERT_EQ(s->tabs.size(), sx);

			// A resized pane is redrawn whole; from there the
			// commands must keep the terminal in step again.
			hp.toy = toy_terminal(sx, sy);
			hp.toy.redraw(s);
			hp.feed(maker.make(20));
			ASSERT_EQ(hp.terminal_differs(), "") << "seed " << seed;
		}
	}
}

} // namespace
