// Clock mode: big digits, the small text and leaving on any key, at a fixed
// time in a fixed zone.
#include "mode_world.h"

#include "modes/window_clock.h"

#include <cstdlib>
#include <ctime>

namespace {

constexpr time_t clock_start = 1767258300;	// 2026-01-01 09:05:00 UTC
// Tests move this forward to let time pass; SetUp puts it back so that no test starts from
// another's time.
time_t fixed_time = clock_start;

time_t
fixed_clock()
{
	return fixed_time;
}

// The time zone and the clock source belong to the whole process, so each test saves both and puts
// them back afterwards.
class WindowClockTest : public ModeWorld {
protected:
	window_clock_source old = nullptr;
	std::string old_tz;

	void
	SetUp() override
	{
		ModeWorld::SetUp();
		const char *tz = getenv("TZ");
		// The value is copied before setenv, which may change or free the string that getenv
		// returned.
		old_tz = tz != nullptr ? tz : "";
		setenv("TZ", "UTC", 1);
		// The C library reads TZ again here; the same call is needed after TZ is restored.
		tzset();
		fixed_time = clock_start;
		old = window_clock_set_source(fixed_clock);
	}

	void
	TearDown() override
	{
		window_clock_set_source(old);
		if (old_tz.empty())
			unsetenv("TZ");
		else
			setenv("TZ", old_tz.c_str(), 1);
		tzset();
		ModeWorld::TearDown();
	}
};

TEST_F(WindowClockTest, BigDigitsIn24HourStyle)
{
	window_pane *wp = make_pane(40, 10);
	ASSERT_EQ(window_pane_set_mode(wp, &window_clock_mode, nullptr,
	    nullptr), 0);
	// "09:05" is 5 characters: 30 columns from 40 / 2 - 15 = 5, rows
	// from 10 / 2 - 3 = 2.
	const char *golden[] = {
		"........................................",
		"........................................",
		".....#####.#####.......#####.#####......",
		".....#...#.#...#...#...#...#.#..........",
		".....#...#.#####.......#...#.#####......",
		".....#...#.....#...#...#...#.....#......",
		".....#####.#####.......#####.#####......",
		"........................................",
	};
	// Each character takes six columns, five drawn and one of gap. The colon is the third, so its
	// cell starts at 5 + 12 = 17 and its dots are in the middle, at column 19.
	for (u_int y = 0; y < 8; y++)
		EXPECT_EQ(bg_row(wp->screen, y), golden[y]) << "row " << y;
	window_pane_reset_mode_all(wp);
}

TEST_F(WindowClockTest, TwelveHourStyleLeavesGapsForBlanks)
{
	window_pane *wp = make_pane(48, 6);
	options_set_number(wp->window->options, "clock-mode-style", 0);
	ASSERT_EQ(window_pane_set_mode(wp, &window_clock_mode, nullptr,
	    nullptr), 0);
	// " 9:05 AM": 8 characters need 48 columns; the blanks draw nothing.
	EXPECT_EQ(bg_row(wp->screen, 0),
	    "......#####.......#####.#####.......#####.#...#.");
	// In 6 rows the digits start at 6 / 2 - 3 = 0, so row 4 is their bottom row. The leading blank
	// still takes its six columns, which puts the 9 at column 6.
	EXPECT_EQ(bg_row(wp->screen, 4),
	    "......#####.......#####.#####.......#...#.#...#.");
	window_pane_reset_mode_all(wp);
}

TEST_F(WindowClockTest, RedrawsWhenTheMinuteChanges)
{
	window_pane *wp = make_pane(40, 3);
	ASSERT_EQ(window_pane_set_mode(wp, &window_clock_mode, nullptr,
	    nullptr), 0);
	window_mode_entry *wme = wp->modes.front().get();
	fixed_time = clock_start + 54;	// 09:05:54: same minute
	// The flag is cleared first so that only the tick can be what sets it.
	wp->flags &= ~PANE_REDRAW;
	window_clock_tick(wme);
	EXPECT_FALSE(wp->flags & PANE_REDRAW);

	// A full minute after the start the clock reads 09:06:00. The tick compares minutes, not
	// seconds, so this one redraws where the 54 seconds before did not.
	fixed_time = clock_start + 60;
	window_clock_tick(wme);
	EXPECT_TRUE(wp->flags & PANE_REDRAW);
	EXPECT_EQ(row(wp->screen, 1), std::string(18, ' ') + "09:06");
	window_pane_reset_mode_all(wp);
}

TEST_F(WindowClockTest, SmallTextAndAnyKeyLeaves)
{
	window_pane *wp = make_pane(40, 3);
	ASSERT_EQ(window_pane_set_mode(wp, &window_clock_mode, nullptr,
	    nullptr), 0);
	// Too low for big digits: the text on row 3 / 2 = 1 at 20 - 2.
	EXPECT_EQ(row(wp->screen, 1), std::string(18, ' ') + "09:05");
	EXPECT_EQ(row(wp->screen, 0), "");

	// Four columns can't hold the five characters of "09:05", so the resize leaves the row blank
	// instead of showing part of the time.
	window_pane_resize(wp, 4, 3);
	EXPECT_EQ(row(wp->screen, 1), "");

	window_pane_key(wp, nullptr, nullptr, nullptr, 'x', nullptr);
	// The key ends the mode, and the pane shows its own base screen again.
	EXPECT_TRUE(wp->modes.empty());
	EXPECT_EQ(wp->screen, &wp->base);
}

}
