// Drawing routines: measured text, line drawing, copies and previews.
#include "terminal/screen_write.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

class ScreenDrawTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}

	// Runs a drawing function on a fresh screen of the given size.
	template <typename F>
	void
	draw(headless_pane &hp, F f)
	{
		screen_write_ctx ctx;
		screen_write_start(&ctx, nullptr, &hp.s);
		f(&ctx);
		screen_write_stop(&ctx);
	}
};

// The characters of a row of line drawing, as the line-drawing set names
// them ('.' for a plain blank).
std::string
acs_row(const headless_pane &hp, u_int y)
{
	std::string out;
	for (u_int x = 0; x < screen_size_x(&hp.s); x++) {
		grid_cell gc = hp.cell(x, y);
		out += (gc.attr & GRID_ATTR_CHARSET) ? (char)gc.data.data[0] : '.';
	}
	return out;
}

TEST_F(ScreenDrawTest, MeasuringText)
{
	EXPECT_EQ(screen_write_strlen("%s", "\xe4\xb8\xad" "abc"), 5u);
	EXPECT_EQ(screen_write_strlen("ab%s", "\xe4\xb8"), 2u);
	EXPECT_EQ(screen_write_strlen("a\tb\x01" "c%d", 42), 5u);
	EXPECT_EQ(screen_write_strlen("\xff" "x"), 1u);
}

TEST_F(ScreenDrawTest, WritingTextWithALimit)
{
	headless_pane hp(10, 2);
	grid_cell gc = grid_default_cell;
	gc.fg = 2;
	draw(hp, [&](screen_write_ctx *ctx) {
		screen_write_nputs(ctx, 3, &gc, "ab%s", "\xe4\xb8\xad" "z");
	});
	EXPECT_EQ(hp.row(0), "ab");
	EXPECT_EQ(hp.cell(2, 0).data.data[0], ' ');
	EXPECT_EQ(hp.cell(2, 0).fg, 2);
	EXPECT_EQ(hp.s.cx, 3u);

	// 0x01 switches line drawing on and off; other controls are dropped.
	draw(hp, [&](screen_write_ctx *ctx) {
		screen_write_cursormove(ctx, 0, 1, false);
		screen_write_puts(ctx, &gc, "a\001q\001b\tc");
	});
	EXPECT_EQ(hp.row(1), "aqbc");
	EXPECT_EQ(acs_row(hp, 1), ".q........");
}

TEST_F(ScreenDrawTest, LinesAndBoxes)
{
	headless_pane hp(6, 4);
	draw(hp, [](screen_write_ctx *ctx) {
		screen_write_box(ctx, 2, 2);
		screen_write_cursormove(ctx, 2, 0, false);
		screen_write_box(ctx, 4, 4);
	});
	EXPECT_EQ(acs_row(hp, 0), "lklqqk");
	EXPECT_EQ(acs_row(hp, 1), "mjx..x");
	EXPECT_EQ(acs_row(hp, 2), "..x..x");
	EXPECT_EQ(acs_row(hp, 3), "..mqqj");
	EXPECT_EQ(hp.s.cx, 2u);
	EXPECT_EQ(hp.s.cy, 0u);

	headless_pane lines(5, 3);
	draw(lines, [](screen_write_ctx *ctx) {
		screen_write_hline(ctx, 5, true, false);
		screen_write_cursormove(ctx, 4, 0, false);
		screen_write_vline(ctx, 3, true, true);
	});
	EXPECT_EQ(acs_row(lines, 0), "tqqqw");
	EXPECT_EQ(acs_row(lines, 1), "....x");
	EXPECT_EQ(acs_row(lines, 2), "....v");
	EXPECT_EQ(lines.s.cx, 4u);
}

TEST_F(ScreenDrawTest, CopiesWithMarks)
{
	headless_pane src(4, 2), dst(6, 3);
	src.feed("ab\xe4\xb8\xad\r\ncd");
	std::vector<bool> mark(8, false);
	mark[1] = true;		// row 0, column 1
	grid_cell mgc = grid_default_cell;
	mgc.bg = 5;

	draw(dst, [&](screen_write_ctx *ctx) {
		screen_write_cursormove(ctx, 1, 1, false);
		screen_write_copy(ctx, &src.s, 0, 0, 3, 2, &mark, &mgc);
	});
	// The wide character does not fit in three columns.
	EXPECT_EQ(dst.row(1), " ab");
	EXPECT_EQ(dst.row(2), " cd");
	EXPECT_EQ(dst.cell(2, 1).bg, 5);
	EXPECT_EQ(dst.cell(1, 1).bg, 8);

	// A fast copy writes the grid only and leaves the cursor.
	headless_pane fast(6, 3);
	draw(fast, [&](screen_write_ctx *ctx) {
		screen_write_cursormove(ctx, 2, 0, false);
		screen_write_fast_copy(ctx, &src.s, 0, 0, 4, 5);
	});
	EXPECT_EQ(fast.row(0), "  ab\xe4\xb8\xad");
	EXPECT_EQ(fast.row(1), "  cd");
	EXPECT_EQ(fast.s.cx, 2u);
	EXPECT_TRUE(fast.commands.empty());
}

TEST_F(ScreenDrawTest, PreviewFollowsTheCursor)
{
	struct {
		u_int cx;
		u_int first;	// the source column at the preview's left
	} cases[] = {
		{ 5, 0 },
		{ 70, 50 },
		{ 40, 30 },
	};
	for (const auto &c : cases) {
		headless_pane src(80, 3);
		std::string text;
		for (u_int i = 0; i < 80; i++)
			text += (char)('0' + i % 10);
		src.feed(text + "\033[1;" + std::to_string(c.cx + 1) + "H");

		headless_pane dst(30, 3);
		draw(dst, [&](screen_write_ctx *ctx) {
			screen_write_preview(ctx, &src.s, 30, 3);
		});
		EXPECT_EQ(dst.row(0), text.substr(c.first, 30)) << c.cx;
		EXPECT_TRUE(dst.cell(c.cx - c.first, 0).attr & GRID_ATTR_REVERSE);
	}

	// Without a visible cursor the preview starts at the top left.
	headless_pane src(80, 3), dst(10, 1);
	src.feed("abcdefghijklmnop\033[?25l");
	draw(dst, [&](screen_write_ctx *ctx) {
		screen_write_preview(ctx, &src.s, 10, 1);
	});
	EXPECT_EQ(dst.row(0), "abcdefghij");
}

} // namespace
