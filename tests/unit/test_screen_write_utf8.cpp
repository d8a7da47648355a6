// UTF-8 text found whole in a read goes into the grid a row's worth at a
// time, and a combining character joins its cell directly when nobody
// watches. Whatever the path, the grid must end exactly as it does when the
// same bytes arrive one at a time (each character then assembled by the
// parser and written on its own, a combining one as a cell), watched or not.
#include "terminal/grid.h"
#include "terminal/screen_write.h"
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace {

class ScreenWriteUtf8Test : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

std::string
repeat(const std::string &s, int n)
{
	std::string out;
	for (int i = 0; i < n; i++)
		out += s;
	return out;
}

// Everything a grid holds, as stored: each line's fields, entries and
// records (without what the records' padding bytes hold).
std::string
grid_layout(const grid *gd)
{
	std::string out;
	char buf[64];
	for (u_int y = 0; y < gd->hsize + gd->sy; y++) {
		const grid_line *gl = &gd->linedata[y];
		snprintf(buf, sizeof buf, "line %u: %u %u %u %x\n", y,
		    gl->cellsize(), gl->cellused, gl->extddead, gl->flags);
		out += buf;
		for (const grid_cell_entry &gce : gl->celldata) {
			snprintf(buf, sizeof buf, " %02x:%08x", gce.flags,
			    gce.offset);
			out += buf;
		}
		out += "\n";
		for (const grid_cell &gc : gl->extddata) {
			out += " [" + std::string((const char *)gc.data.data,
			    sizeof gc.data.data) + "]";
			snprintf(buf, sizeof buf, " %u %u %u %x %x %x %x %x\n",
			    gc.data.have, gc.data.size, gc.data.width, gc.attr,
			    gc.flags, gc.fg, gc.bg, gc.us);
			out += buf;
		}
	}
	return out;
}

// A pane's screen and grid after the stream, fed whole or a byte per read,
// with or without anybody watching.
struct outcome {
	std::string dump;
	std::string layout;
};

outcome
replay(const std::string &stream, u_int sx, u_int sy, bool bytes, bool watched)
{
	headless_pane hp(sx, sy, 3);
	screen_write_watch watch{};
	if (!watched)
		watch = screen_write_set_observer({});
	if (bytes) {
		for (char c : stream)
			hp.feed(std::string(1, c));
	} else
		hp.feed(stream);
	if (!watched)
		screen_write_set_observer(watch);
	return { hp.dump(), grid_layout(hp.s.grid) };
}

// Edges of the stretches: a wide character at the last column or with the
// cursor in the wrap column, stretches longer than a batch and than a row,
// bad sequences inside a stretch, wide characters partly overwritten, and
// combining characters at column 0, on a wide character, on the wrap column,
// on a cell with a record, past the written cells and onto a cell that is
// full.
TEST_F(ScreenWriteUtf8Test, StretchesEndAsCharactersOneAtATime)
{
	const std::string e = "\xc3\xa9", zh = "\xe4\xb8\xad",
	    mark = "\xcc\x81", smile = "\xf0\x9f\x98\x80";
	struct {
		std::string stream;
		u_int sx;
	} cases[] = {
		{ "abcdefghi" + zh + e, 10 },
		{ "abcdefghij" + zh + e + "\033[?7l" + repeat(zh, 6) + e, 10 },
		{ repeat(e, 70) + repeat(zh, 40) + "x" + repeat(smile, 3), 80 },
		{ repeat(e + zh, 60) + "\r\n" + repeat(e, 150), 200 },
		{ repeat(zh, 5) + "\r" + e + e + "\r\033[C" + e + "\033[3C" +
		    zh + "\r\033[5C" + repeat(e, 4), 10 },
		{ e + "\xe4\x41" + zh + "\xff\xc3" + zh + "\xed\xa0\x80" + e +
		    "\xf0\x9f\x98" + zh + "\xe0\x80\xaf" + e, 12 },
		{ mark + "x" + zh + mark + "\r\n" + "abcdefghij" + mark, 10 },
		{ "\033[38;2;1;2;3me" + mark + "\033[48;5;3m" + zh + mark + mark +
		    "\033[m\033[5C" + mark + "o" + repeat(mark, 10) + "\r" +
		    zh + mark + "\033[4h" + e + mark + "\033[4l" + e, 10 },
		{ "\033[2;3r\033[3H" + repeat(zh + mark + e, 20) + "\033[r", 9 },
		{ zh, 1 },
		{ "a" + zh + mark + e, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.stream) + " on " +
		    std::to_string(c.sx));
		outcome want = replay(c.stream, c.sx, 3, true, true);
		for (bool bytes : { false, true }) {
			for (bool watched : { false, true }) {
				outcome got = replay(c.stream, c.sx, 3, bytes,
				    watched);
				EXPECT_EQ(got.dump, want.dump) << bytes << watched;
				EXPECT_EQ(got.layout, want.layout) << bytes <<
				    watched;
			}
		}
	}
}

// What the stretches leave, spelled out.
TEST_F(ScreenWriteUtf8Test, WideCharactersAndMarksWhereTheyLand)
{
	const std::string e = "\xc3\xa9", zh = "\xe4\xb8\xad",
	    mark = "\xcc\x81";
	for (bool watched : { false, true }) {
		SCOPED_TRACE(watched);
		auto hp = std::make_unique<headless_pane>(10, 3);
		screen_write_watch watch{};
		if (!watched)
			watch = screen_write_set_observer({});

		// A wide character with one column left starts the next row,
		// that column kept as it was.
		hp->feed("abcdefghi" + zh + e);
		EXPECT_EQ(hp->row(0), "abcdefghi");
		EXPECT_EQ(hp->row(1), zh + e);
		EXPECT_EQ(hp->s.cx, 3u);

		// A mark at column 0 is dropped; on a wide character it joins
		// it, keeping its width; in the wrap column it joins the last
		// cell.
		hp->feed("\r\n" + mark + zh + mark + "\033[10G" + "j" + mark);
		EXPECT_EQ(hp->row(2), zh + mark + "       j" + mark);
		grid_cell gc = hp->cell(0, 2);
		EXPECT_EQ(gc.data.width, 2);
		EXPECT_EQ(gc.data.size, 5);
		EXPECT_TRUE(hp->cell(1, 2).flags & GRID_FLAG_PADDING);
		EXPECT_EQ(hp->cell(9, 2).data.size, 3);

		// Half of a wide character written over: the rest goes.
		hp->feed("\033[3;2H" + e);
		EXPECT_EQ(hp->row(2), " " + e + "       j" + mark);

		// A wide character over cells with records of their own: the
		// one its padding covers becomes plain padding.
		hp->feed("\033[1;1H\033[38;2;1;2;3mab\033[m\033[1;1H" + zh);
		EXPECT_EQ(hp->row(0), zh + "cdefghi");
		gc = hp->cell(1, 0);
		EXPECT_TRUE(gc.flags & GRID_FLAG_PADDING);
		EXPECT_EQ(gc.fg, 8);
		EXPECT_EQ(hp->cell(0, 0).fg, 8);

		if (!watched)
			screen_write_set_observer(watch);
	}
}

// A stretch cut anywhere by the end of a read (a character split, a batch
// or a row ending there) ends as read whole, watched or not.
TEST_F(ScreenWriteUtf8Test, AReadEndingAnywhereChangesNothing)
{
	const std::string zh = "\xe4\xb8\xad", e = "\xc3\xa9";
	std::string stream = repeat(e, 66) + repeat(zh + e, 8) + "\xcc\x81" +
	    "\xf0\x9f\x98\x80" + repeat(zh, 3);
	for (bool watched : { false, true }) {
		outcome want = replay(stream, 70, 3, false, watched);
		for (size_t k = 1; k < stream.size(); k++) {
			headless_pane hp(70, 3, 3);
			screen_write_watch watch{};
			if (!watched)
				watch = screen_write_set_observer({});
			hp.feed(stream.substr(0, k));
			hp.feed(stream.substr(k));
			if (!watched)
				screen_write_set_observer(watch);
			ASSERT_EQ(hp.dump(), want.dump) << "split at " << k;
			ASSERT_EQ(grid_layout(hp.s.grid), want.layout) <<
			    "split at " << k;
		}
	}
}

} // namespace
