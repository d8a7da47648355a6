/*
 * Draws the time into a screen of its own, which init hands to the pane, and keeps it current with
 * a timer that re-arms itself. The timer holds a bare pointer to the mode entry, so the mode data
 * that owns it has to go when the entry does. Init, resize and the tick all draw through one
 * function, which reads the clock and the window options anew. Every reading goes through a single
 * replaceable source shared by all clocks.
 */
#include "modes/window_clock.h"

#include "server/event_owner.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/screen_write.h"

#include <cstring>

static screen *window_clock_init(window_mode_entry *, cmd_find_state *,
    args *);
static void window_clock_free(window_mode_entry *);
static void window_clock_resize(window_mode_entry *, u_int, u_int);
static void window_clock_key(window_mode_entry *, client *, session *,
    winlink *, key_code, mouse_event *);

const window_mode window_clock_mode = {
	.name = "clock-mode",
	.default_format = nullptr,
	.init = window_clock_init,
	.free = window_clock_free,
	.resize = window_clock_resize,
	.key = window_clock_key,
	.key_table = nullptr,
	.command = nullptr,
	.formats = nullptr,
};

struct window_clock_mode_data {
	screen s;
	// When the clock last started or ticked over to a new minute. It only decides whether a tick
	// redraws; the drawing takes its own reading.
	time_t tim = 0;
	unique_event timer;
};

// Indexed by glyph, row and column. The glyph order is tied to the numbers window_clock_glyph
// returns, so the two must change together.
const char window_clock_table[14][5][5] = {
	{ { 1,1,1,1,1 }, { 1,0,0,0,1 }, { 1,0,0,0,1 }, { 1,0,0,0,1 }, { 1,1,1,1,1 } },
	{ { 0,0,0,0,1 }, { 0,0,0,0,1 }, { 0,0,0,0,1 }, { 0,0,0,0,1 }, { 0,0,0,0,1 } },
	{ { 1,1,1,1,1 }, { 0,0,0,0,1 }, { 1,1,1,1,1 }, { 1,0,0,0,0 }, { 1,1,1,1,1 } },
	{ { 1,1,1,1,1 }, { 0,0,0,0,1 }, { 1,1,1,1,1 }, { 0,0,0,0,1 }, { 1,1,1,1,1 } },
	{ { 1,0,0,0,1 }, { 1,0,0,0,1 }, { 1,1,1,1,1 }, { 0,0,0,0,1 }, { 0,0,0,0,1 } },
	{ { 1,1,1,1,1 }, { 1,0,0,0,0 }, { 1,1,1,1,1 }, { 0,0,0,0,1 }, { 1,1,1,1,1 } },
	{ { 1,1,1,1,1 }, { 1,0,0,0,0 }, { 1,1,1,1,1 }, { 1,0,0,0,1 }, { 1,1,1,1,1 } },
	{ { 1,1,1,1,1 }, { 0,0,0,0,1 }, { 0,0,0,0,1 }, { 0,0,0,0,1 }, { 0,0,0,0,1 } },
	{ { 1,1,1,1,1 }, { 1,0,0,0,1 }, { 1,1,1,1,1 }, { 1,0,0,0,1 }, { 1,1,1,1,1 } },
	{ { 1,1,1,1,1 }, { 1,0,0,0,1 }, { 1,1,1,1,1 }, { 0,0,0,0,1 }, { 1,1,1,1,1 } },
	{ { 0,0,0,0,0 }, { 0,0,1,0,0 }, { 0,0,0,0,0 }, { 0,0,1,0,0 }, { 0,0,0,0,0 } },
	{ { 1,1,1,1,1 }, { 1,0,0,0,1 }, { 1,1,1,1,1 }, { 1,0,0,0,1 }, { 1,0,0,0,1 } },
	{ { 1,1,1,1,1 }, { 1,0,0,0,1 }, { 1,1,1,1,1 }, { 1,0,0,0,0 }, { 1,0,0,0,0 } },
	{ { 1,0,0,0,1 }, { 1,1,0,1,1 }, { 1,0,1,0,1 }, { 1,0,0,0,1 }, { 1,0,0,0,1 } },
};

static time_t
window_clock_now()
{
	return time(nullptr);
}

static window_clock_source window_clock_time = window_clock_now;

window_clock_source
window_clock_set_source(window_clock_source fn)
{
	window_clock_source old = window_clock_time;
	// Null brings back the real clock, so a caller can undo its change with null or with the
	// returned source.
	window_clock_time = fn != nullptr ? fn : window_clock_now;
	return old;
}

void
window_clock_tick(window_mode_entry *wme)
{
	auto *data = static_cast<window_clock_mode_data *>(wme->data);
	window_pane *wp = wme->wp;

	// Under another mode the timer keeps running but nothing is drawn. The stored time is left
	// alone too, so the comparison below can still find a change once the clock is on top again.
	if (wp->modes.empty() || wp->modes.front().get() != wme)
		return;

	time_t t = window_clock_time();
	tm now, then;
	// Both times are broken down as UTC, so the comparison does not depend on the local time zone.
	gmtime_r(&t, &now);
	gmtime_r(&data->tim, &then);
	if (now.tm_min == then.tm_min)
		return;
	data->tim = t;

	window_clock_draw_screen(wme);
	// The drawing only changes the mode's own screen, as it is given no pane; this flag is what
	// gets the new contents shown.
	wp->flags |= PANE_REDRAW;
}

static void
window_clock_timer_callback(int, short, void *arg)
{
	auto *wme = static_cast<window_mode_entry *>(arg);
	auto *data = static_cast<window_clock_mode_data *>(wme->data);

	timeval tv = { 1, 0 };
	// A libevent timer fires once, so it is added again each time. Doing it before the tick keeps
	// the clock going when the tick returns early.
	evtimer_add(data->timer.get(), &tv);
	window_clock_tick(wme);
}

static screen *
window_clock_init(window_mode_entry *wme, cmd_find_state *, args *)
{
	window_pane *wp = wme->wp;
	auto *data = new window_clock_mode_data;
	wme->data = data;
	// Set before the timer starts, so the first tick redraws only if the minute has changed since.
	data->tim = window_clock_time();

	data->timer.reset(evtimer_new(proc_event_base(),
	    window_clock_timer_callback, wme));
	timeval tv = { 1, 0 };
	evtimer_add(data->timer.get(), &tv);

	screen_init(&data->s, screen_size_x(&wp->base),
	    screen_size_y(&wp->base), 0);
	data->s.mode &= ~MODE_CURSOR;

	window_clock_draw_screen(wme);
	return &data->s;
}

static void
window_clock_free(window_mode_entry *wme)
{
	// Destroys the timer along with the data, so no callback can arrive for an entry that has
	// ended.
	delete static_cast<window_clock_mode_data *>(wme->data);
	wme->data = nullptr;
}

static void
window_clock_resize(window_mode_entry *wme, u_int sx, u_int sy)
{
	auto *data = static_cast<window_clock_mode_data *>(wme->data);
	screen_resize(&data->s, sx, sy, false);
	// The position, and the choice between block digits and text, depend on the size, so the
	// contents are laid out afresh.
	window_clock_draw_screen(wme);
}

static void
window_clock_key(window_mode_entry *wme, client *, session *, winlink *,
    key_code, mouse_event *)
{
	window_pane_reset_mode(wme->wp);
}

// The glyph of a character of the time text, -1 for none (a blank).
static int
window_clock_glyph(char ch)
{
	switch (ch) {
	case ':':
		return 10;
	case 'A':
		return 11;
	case 'P':
		return 12;
	case 'M':
		return 13;
	default:
		if (ch >= '0' && ch <= '9')
			return ch - '0';
		return -1;
	}
}

void
window_clock_draw_screen(window_mode_entry *wme)
{
	window_pane *wp = wme->wp;
	auto *data = static_cast<window_clock_mode_data *>(wme->data);
	screen *s = &data->s;

	int colour = (int)options_get_number(wp->window->options,
	    "clock-mode-colour");
	int style = (int)options_get_number(wp->window->options,
	    "clock-mode-style");

	char tim[64];
	time_t t = window_clock_time();
	tm tm;
	localtime_r(&t, &tm);
	if (style == 0) {
		// The size passed leaves two bytes spare, so the suffix and its terminator always fit. The
		// hour is padded with a space: 15:04 gives " 3:04 PM", eight characters. Writing the
		// suffix by hand keeps it to letters that have glyphs, whatever the locale.
		size_t n = strftime(tim, sizeof tim - 2, "%l:%M ", &tm);
		memcpy(tim + n, tm.tm_hour >= 12 ? "PM" : "AM", 3);
	} else
		strftime(tim, sizeof tim, "%H:%M", &tm);

	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, s);
	screen_write_clearscreen(&ctx, 8);

	u_int len = (u_int)strlen(tim);
	u_int sx = screen_size_x(s), sy = screen_size_y(s);
	// A character takes six columns, five cells and a gap. The text 15:04 needs 30 columns; at
	// 80x24 it starts at column 40 - 15 = 25 and row 12 - 3 = 9. The test also keeps both unsigned
	// subtractions from wrapping: five rows would give 2 - 3.
	if (sx >= 6 * len && sy > 5) {
		u_int x = sx / 2 - 3 * len;
		u_int y = sy / 2 - 3;
		grid_cell gc = grid_default_cell;
		gc.flags |= GRID_FLAG_NOPALETTE;
		gc.bg = colour;
		for (const char *p = tim; *p != '\0'; p++) {
			int idx = window_clock_glyph(*p);
			// A character without a glyph, such as the space before PM, draws nothing but still
			// takes its six columns.
			if (idx != -1) {
				for (u_int j = 0; j < 5; j++) {
					for (u_int i = 0; i < 5; i++) {
						if (!window_clock_table[idx][j][i])
							continue;
						screen_write_cursormove(&ctx,
						    (int)(x + i), (int)(y + j),
						    false);
						// A filled cell is a space in the clock's background colour; the plain
						// text below uses the foreground instead.
						screen_write_putc(&ctx, &gc, ' ');
					}
				}
			}
			x += 6;
		}
	} else if (sx >= len && sy > 0) {
		// Centres the text on the middle row: five characters in 20 columns start at 10 - 2 = 8.
		// When even this does not fit, the screen stays cleared.
		screen_write_cursormove(&ctx, (int)(sx / 2 - len / 2),
		    (int)(sy / 2), false);
		grid_cell gc = grid_default_cell;
		gc.flags |= GRID_FLAG_NOPALETTE;
		gc.fg = colour;
		screen_write_puts(&ctx, &gc, "%s", tim);
	}
	screen_write_stop(&ctx);
}
