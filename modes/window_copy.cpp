// Copy and view mode: the two mode records, entering and leaving, the mode
// screen and how its rows are drawn and scrolled, view-mode output and the
// mode's format variables.
#include "modes/window_copy_internal.h"

#include "commands/args.h"
#include "commands/format.h"
#include "modes/window_mode.h"
#include "server/log.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/window.h"
#include "terminal/screen_write.h"
#include "terminal/style.h"

#include <event2/bufferevent.h>
#include <event2/event.h>

#include <algorithm>

static screen *window_copy_init(window_mode_entry *, cmd_find_state *,
    args *);
static screen *window_copy_view_init(window_mode_entry *, cmd_find_state *,
    args *);
static void window_copy_free(window_mode_entry *);
static void window_copy_resize(window_mode_entry *, u_int, u_int);
static const char *window_copy_key_table(window_mode_entry *);
static void window_copy_formats(window_mode_entry *, format_tree *);

// There is no key callback: keys are looked up in the named key table and arrive as commands. View
// mode shares all of this except its init, which gives it a different backing screen.
const window_mode window_copy_mode = {
	.name = "copy-mode",
	.default_format = nullptr,
	.init = window_copy_init,
	.free = window_copy_free,
	.resize = window_copy_resize,
	.key = nullptr,
	.key_table = window_copy_key_table,
	.command = window_copy_command,
	.formats = window_copy_formats,
};

const window_mode window_view_mode = {
	.name = "view-mode",
	.default_format = nullptr,
	.init = window_copy_view_init,
	.free = window_copy_free,
	.resize = window_copy_resize,
	.key = nullptr,
	.key_table = window_copy_key_table,
	.command = window_copy_command,
	.formats = window_copy_formats,
};

u_int
window_copy_cursor_line(const window_copy_mode_data *data)
{
	return screen_hsize(data->backing) + data->cy - data->oy;
}

u_int
window_copy_find_length(window_copy_mode_data *data, u_int py)
{
	return grid_line_length(data->backing->grid, py);
}

// Takes a position in the backing grid, not on the visible screen. A padding cell is the rest of a
// wide character and has no text of its own, so it matches nothing.
bool
window_copy_in_set(window_copy_mode_data *data, u_int px, u_int py,
    const std::string &set)
{
	grid_cell gc;
	grid_get_cell(data->backing->grid, px, py, &gc);
	if (gc.flags & GRID_FLAG_PADDING)
		return false;
	return utf8_cstrhas(set, &gc.data);
}

// Reads the option afresh, whereas data->modekeys keeps the value from when the mode started.
int
window_copy_keys(window_mode_entry *wme)
{
	return (int)options_get_number(wme->wp->window->options, "mode-keys");
}

void
window_copy_mode_cell(window_mode_entry *wme, grid_cell *gc)
{
	style_apply(gc, wme->wp->window->options, "mode-style");
	gc->flags |= GRID_FLAG_NOPALETTE;
}

// The pane to send drawing to: none while this mode's screen is not the
// one the pane shows (while it is being set up, or under another mode).
static window_pane *
window_copy_pane(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	// With no pane, writing updates only the mode's screen and sends nothing to the terminals.
	return wme->wp->screen == &data->screen ? wme->wp : nullptr;
}

// Scrolls one line every 50 ms, about 20 a second, while the cursor rests on the top or bottom
// row. On any other row the timer is not added again, so the scrolling stops by itself.
static void
window_copy_scroll_timer(int, short, void *arg)
{
	auto *wme = static_cast<window_mode_entry *>(arg);
	window_copy_mode_data *data = window_copy_data(wme);
	window_pane *wp = wme->wp;

	if (wp->modes.empty() || wp->modes.front().get() != wme)
		return;
	timeval tv = { 0, 50000 };
	if (data->cy == 0) {
		window_copy_cursor_up(wme, true);
		evtimer_add(data->dragtimer.get(), &tv);
	} else if (data->cy == screen_size_y(&data->screen) - 1) {
		window_copy_cursor_down(wme, true);
		evtimer_add(data->dragtimer.get(), &tv);
	}
}

// What both modes start with.
static window_copy_mode_data *
window_copy_common_init(window_mode_entry *wme)
{
	window_pane *wp = wme->wp;
	auto *data = new window_copy_mode_data;
	wme->data = data;

	// Carries over the pane's last search, so that it can be repeated in a newly opened mode.
	if (!wp->searchstr.empty()) {
		data->searchtype = window_copy_search_dir::up;
		data->searchregex = wp->searchregex != 0;
		data->searchstr = wp->searchstr;
	}

	// This screen has no history of its own. It shows a window onto the backing screen, and
	// scrolling changes the offset data->oy.
	screen_init(&data->screen, screen_size_x(&wp->base),
	    screen_size_y(&wp->base), 0);
	data->modekeys = (int)options_get_number(wp->window->options,
	    "mode-keys");

	if (proc_event_base() != nullptr) {
		data->dragtimer.reset(evtimer_new(proc_event_base(),
		    window_copy_scroll_timer, wme));
	}
	return data;
}

static screen *
window_copy_init(window_mode_entry *wme, cmd_find_state *, args *a)
{
	window_pane *wp = wme->wp;
	window_copy_mode_data *data = window_copy_common_init(wme);

	// Only reading stops: the program's output waits in the
	// pseudo-terminal (the program blocks once it is full) and none of it
	// is lost, while what is written to the program still goes.
	// Counted whether or not the pane has a program: respawning closes
	// the old one before the modes go.
	if (wp->disabled++ == 0 && wp->fd != -1 && wp->event != nullptr)
		window_pane_read_disable(wp);

	// Copy mode reads the pane's own screen directly, which is why output must be held back
	// meanwhile. window_copy_free recognises copy mode by this pointer.
	data->backing = &wp->base;
	data->cx = wp->base.cx;
	data->cy = wp->base.cy;
	// The column may equal the width, meaning just past the last cell, but the row must be a real
	// one.
	if (data->cx > screen_size_x(&data->screen))
		data->cx = screen_size_x(&data->screen);
	if (data->cy >= screen_size_y(&data->screen))
		data->cy = screen_size_y(&data->screen) - 1;
	data->scroll_exit = a != nullptr && args_has(a, 'e');
	data->hide_position = a != nullptr && args_has(a, 'H');

	screen_write_ctx ctx;
	// No pane is passed because the pane does not show this screen until init has returned it.
	screen_write_start(&ctx, nullptr, &data->screen);
	for (u_int py = 0; py < screen_size_y(&data->screen); py++)
		window_copy_write_line(wme, &ctx, py);
	screen_write_cursormove(&ctx, data->cx, data->cy, false);
	screen_write_stop(&ctx);
	return &data->screen;
}

static screen *
window_copy_view_init(window_mode_entry *wme, cmd_find_state *, args *)
{
	window_pane *wp = wme->wp;
	window_copy_mode_data *data = window_copy_common_init(wme);

	// The output kept is bounded like the pane's own history, so a long
	// output cannot grow the server without limit.
	data->owned = std::make_unique<screen>();
	screen_init(data->owned.get(), screen_size_x(&wp->base),
	    screen_size_y(&wp->base), screen_hlimit(&wp->base));
	// View mode shows output of its own, so the pane need not stop reading. The backing screen
	// starts empty and is filled by window_copy_vadd.
	data->backing = data->owned.get();
	return &data->screen;
}

static void
window_copy_free(window_mode_entry *wme)
{
	window_pane *wp = wme->wp;
	window_copy_mode_data *data = window_copy_data(wme);

	// Goes first, so that the scroll callback cannot run on data being torn down.
	data->dragtimer.reset();
	// Undoes the count taken in window_copy_init, so only copy mode gets past the first test. The
	// decrement comes before the checks on the program, which keeps the count balanced when the
	// program has gone. Reading resumes only when the last holder leaves.
	if (data->backing == &wp->base && wp->disabled != 0 &&
	    --wp->disabled == 0 && wp->fd != -1 && wp->event != nullptr)
		window_pane_read_enable(wp);

	screen_free(&data->screen);
	if (data->owned != nullptr)
		screen_free(data->owned.get());
	delete data;
	wme->data = nullptr;
}

static void
window_copy_resize(window_mode_entry *wme, u_int sx, u_int sy)
{
	window_copy_mode_data *data = window_copy_data(wme);
	screen *s = &data->screen;

	screen_resize(s, sx, sy, true);
	// Only a backing screen owned by the mode is resized here; in copy mode it is the pane's own.
	if (data->owned != nullptr)
		screen_resize(data->owned.get(), sx, sy, true);

	// The cursor and offset must be back in range before any row is drawn. An offset larger than
	// the history would make hsize - oy wrap.
	if (data->cy > screen_size_y(s) - 1)
		data->cy = screen_size_y(s) - 1;
	if (data->cx > screen_size_x(s))
		data->cx = screen_size_x(s);
	if (data->oy > screen_hsize(data->backing))
		data->oy = screen_hsize(data->backing);

	window_copy_clear_selection(wme);
	// Noted before the marks are cleared. They belong to the old layout, so they are searched for
	// again below, unless the earlier search ran out of time.
	bool marked = data->searchmark.has_value();
	window_copy_clear_marks(wme);

	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, s);
	for (u_int py = 0; py < screen_size_y(s); py++)
		window_copy_write_line(wme, &ctx, py);
	screen_write_stop(&ctx);

	if (marked && !data->timeout)
		window_copy_search_marks(wme, data->searchregex);
	data->searchx = data->cx;
	data->searchy = data->cy;
	data->searcho = data->oy;

	// Draws again, now with the new marks and through the pane if it shows this screen.
	window_copy_redraw_screen(wme);
}

static const char *
window_copy_key_table(window_mode_entry *wme)
{
	return window_copy_keys(wme) == 1 ? "copy-mode-vi" : "copy-mode";
}

static void
window_copy_formats(window_mode_entry *wme, format_tree *ft)
{
	window_copy_mode_data *data = window_copy_data(wme);
	screen *s = &data->screen;

	format_add(ft, "scroll_position", "%d", data->oy);
	format_add(ft, "rectangle_toggle", "%d", data->rectflag);
	format_add(ft, "copy_cursor_x", "%d", data->cx);
	format_add(ft, "copy_cursor_y", "%d", data->cy);

	format_add(ft, "selection_present", "%d", s->sel != nullptr);
	// The positions mean something only while a selection exists, so without one these variables
	// are not set.
	if (s->sel != nullptr) {
		format_add(ft, "selection_start_x", "%d", data->selx);
		format_add(ft, "selection_start_y", "%d", data->sely);
		format_add(ft, "selection_end_x", "%d", data->endselx);
		format_add(ft, "selection_end_y", "%d", data->endsely);
	}
	format_add(ft, "selection_active", "%d", s->sel != nullptr &&
	    data->cursordrag != window_copy_drag::none);

	std::optional<std::string> word = format_grid_word(s->grid, data->cx,
	    data->cy);
	if (word.has_value())
		format_add_text(ft, "copy_cursor_word", *word);
	std::optional<std::string> line = format_grid_line(s->grid, data->cy);
	if (line.has_value())
		format_add_text(ft, "copy_cursor_line", *line);
}

void
window_copy_write_line(window_mode_entry *wme, screen_write_ctx *ctx, u_int py)
{
	window_copy_mode_data *data = window_copy_data(wme);
	screen *s = &data->screen;
	u_int sx = screen_size_x(s), hsize = screen_hsize(data->backing);
	grid_cell gc;

	window_copy_mode_cell(wme, &gc);

	size_t size = 0;
	// The position indicator shares row 0 with the text. With offset 5 and 120 history lines it
	// reads [5/120], seven characters, so at 80 columns it starts at column 73 and the text below
	// is copied only up to there.
	if (py == 0 && s->rupper < s->rlower && !data->hide_position) {
		char hdr[512];
		if (!data->searchmark.has_value()) {
			snprintf(hdr, sizeof hdr, data->timeout ?
			    "(timed out) [%u/%u]" : "[%u/%u]", data->oy, hsize);
		} else if (data->searchthis == -1) {
			// The total alone is shown when it is not known which match the cursor is on.
			snprintf(hdr, sizeof hdr, "(%u results) [%d/%u]",
			    data->searchcount, data->oy, hsize);
		} else {
			snprintf(hdr, sizeof hdr, "(%d/%u results) [%d/%u]",
			    data->searchthis, data->searchcount, data->oy,
			    hsize);
		}
		size = std::min<size_t>(strlen(hdr), sx);
		screen_write_cursormove(ctx, sx - size, 0, false);
		screen_write_nputs(ctx, size, &gc, "%s", hdr);
	}

	// False only when the indicator fills the whole row, leaving no columns to copy.
	if (size < sx) {
		screen_write_cursormove(ctx, 0, py, false);
		const std::vector<bool> *mark = data->searchmark.has_value() ?
		    &*data->searchmark : nullptr;
		screen_write_copy(ctx, data->backing, 0, hsize - data->oy + py,
		    sx - size, 1, mark, &gc);
	}

	// A cursor past the last column has no cell to stand on, so a $ in the last column shows it.
	// The text under it comes back only when the row is written again without this condition.
	if (py == data->cy && data->cx == sx) {
		screen_write_cursormove(ctx, sx - 1, py, false);
		screen_write_putc(ctx, &grid_default_cell, '$');
	}
}

void
window_copy_redraw_lines(window_mode_entry *wme, u_int py, u_int ny)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sy = screen_size_y(&data->screen);

	screen_write_ctx ctx;
	screen_write_start(&ctx, window_copy_pane(wme), &data->screen);
	for (u_int i = py; i < py + ny && i < sy; i++)
		window_copy_write_line(wme, &ctx, i);
	// Writing rows moves the cursor about, so it is put back at the end.
	screen_write_cursormove(&ctx, data->cx, data->cy, false);
	screen_write_stop(&ctx);
}

void
window_copy_redraw_screen(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	window_copy_redraw_lines(wme, 0, screen_size_y(&data->screen));
}

void
window_copy_update_cursor(window_mode_entry *wme, u_int cx, u_int cy)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sx = screen_size_x(&data->screen);
	u_int old_cx = data->cx, old_cy = data->cy;

	// Stored before any redraw, because window_copy_write_line reads them to decide whether the
	// row gets a $.
	data->cx = cx;
	data->cy = cy;
	// Rewrites the row the cursor left, to take away its $.
	if (old_cx == sx)
		window_copy_redraw_lines(wme, old_cy, 1);
	if (data->cx == sx)
		window_copy_redraw_lines(wme, data->cy, 1);
	else {
		screen_write_ctx ctx;
		screen_write_start(&ctx, window_copy_pane(wme), &data->screen);
		screen_write_cursormove(&ctx, data->cx, data->cy, false);
		screen_write_stop(&ctx);
	}
}

// Refreshes the search marks after the view has moved. A search that timed out is not tried again,
// or each scrolled line would wait for it.
void
window_copy_remark(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	if (data->searchmark.has_value() && !data->timeout)
		window_copy_search_marks(wme, data->searchregex);
}

void
window_copy_scroll_back(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	screen *s = &data->screen;
	u_int hsize = screen_hsize(data->backing);

	if (hsize == 0 || data->oy >= hsize)
		return;
	// The offset changes first, because the marks, the selection and the rows written below are
	// all worked out from it.
	data->oy++;

	window_copy_remark(wme);
	window_copy_update_selection(wme, false, false);

	screen_write_ctx ctx;
	screen_write_start(&ctx, window_copy_pane(wme), s);
	screen_write_cursormove(&ctx, 0, 0, false);
	// Shifts the rows already drawn down by one, so only the line that enters at the top has to be
	// fetched, plus the row that carried the old indicator.
	screen_write_insertline(&ctx, 1, 8);
	window_copy_write_line(wme, &ctx, 0);
	if (screen_size_y(s) > 1)
		window_copy_write_line(wme, &ctx, 1);	// held the indicator
	screen_write_cursormove(&ctx, data->cx, data->cy, false);
	screen_write_stop(&ctx);
}

void
window_copy_scroll_forward(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	screen *s = &data->screen;
	u_int sy = screen_size_y(s);

	if (data->oy == 0)
		return;
	data->oy--;

	window_copy_remark(wme);
	window_copy_update_selection(wme, false, false);

	screen_write_ctx ctx;
	screen_write_start(&ctx, window_copy_pane(wme), s);
	screen_write_cursormove(&ctx, 0, 0, false);
	// Shifts the drawn rows up. The last row is then new, and row 0 needs the indicator again.
	screen_write_deleteline(&ctx, 1, 8);
	window_copy_write_line(wme, &ctx, sy - 1);
	window_copy_write_line(wme, &ctx, 0);
	if (sy > 1)
		window_copy_write_line(wme, &ctx, 1);
	// Up to three rows, sy - 2 is a row already written above or, with a single row, would wrap
	// below zero.
	if (sy > 3)
		window_copy_write_line(wme, &ctx, sy - 2);
	if (s->sel != nullptr && sy > 1)
		window_copy_write_line(wme, &ctx, sy - 2);
	screen_write_cursormove(&ctx, data->cx, data->cy, false);
	screen_write_stop(&ctx);
}

void
window_copy_scroll_to(window_mode_entry *wme, u_int px, u_int py)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sy = screen_size_y(&data->screen);
	u_int hsize = screen_hsize(data->backing);
	u_int gap = sy / 4;
	u_int top = hsize - data->oy;

	data->cx = px;
	if (py >= top && py < top + sy)
		data->cy = py - top;
	else if (py < sy) {
		data->oy = hsize;
		data->cy = py;
	} else if (py > hsize + sy - gap) {
		data->oy = 0;
		data->cy = py - hsize;
	} else {
		// A pane under four rows has no gap: the line goes on the last
		// row rather than below the screen.
		data->cy = std::min(sy - gap, sy - 1);
		data->oy = hsize + data->cy - py;
	}
	window_copy_view_moved(wme);
}

// To be called after the offset or cursor has been changed directly. Marks and selection are
// brought up to date first, since the redraw shows both.
void
window_copy_view_moved(window_mode_entry *wme)
{
	window_copy_remark(wme);
	window_copy_update_selection(wme, true, false);
	window_copy_redraw_screen(wme);
}

void
window_copy_pageup(window_pane *wp, bool half)
{
	// Does nothing unless copy or view mode is on top; the data of another mode would not be of
	// the type used here.
	if (wp->modes.empty())
		return;
	window_mode_entry *wme = wp->modes.front().get();
	if (wme->mode != &window_copy_mode && wme->mode != &window_view_mode)
		return;
	window_copy_pageup1(wme, half);
}

void
window_copy_vadd(window_pane *wp, const char *fmt, va_list ap)
{
	if (wp->modes.empty())
		return;
	window_mode_entry *wme = wp->modes.front().get();
	if (wme->mode != &window_view_mode)
		return;
	window_copy_mode_data *data = window_copy_data(wme);
	screen *backing = data->backing;
	u_int sy = screen_size_y(&data->screen);

	u_int old_hsize = screen_hsize(backing);
	screen_write_ctx back;
	screen_write_start(&back, nullptr, backing);
	// The line break goes before each output except the first, so the text never ends in an empty
	// line.
	if (data->backing_written) {
		screen_write_carriagereturn(&back);
		screen_write_linefeed(&back, false, 8);
	} else
		data->backing_written = true;
	u_int first = old_hsize + backing->cy;
	screen_write_vnputs(&back, 0, &grid_default_cell, fmt, ap);
	screen_write_stop(&back);

	// The view stays on the lines it showed.
	u_int hsize = screen_hsize(backing);
	if (hsize > old_hsize)
		data->oy += hsize - old_hsize;
	if (data->oy > hsize)
		data->oy = hsize;
	u_int last = hsize + backing->cy;

	// The indicator shows the history size, so row 0 is refreshed even when the new lines are out
	// of view.
	if (hsize != 0)
		window_copy_redraw_lines(wme, 0, 1);
	u_int top = hsize - data->oy;
	if (last >= top && first < top + sy) {
		u_int from = first > top ? first - top : 0;
		u_int to = std::min(last - top, sy - 1);
		window_copy_redraw_lines(wme, from, to - from + 1);
	}
}

void
window_copy_view(window_pane *wp)
{
	// Leaves a view mode already on top as it is, so later output is added to what it holds.
	if (wp->modes.empty() || wp->modes.front()->mode != &window_view_mode)
		window_pane_set_mode(wp, &window_view_mode, nullptr, nullptr);
}

// Adds nothing unless view mode is on top, so window_copy_view has to be called first.
void
window_copy_add(window_pane *wp, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	window_copy_vadd(wp, fmt, ap);
	va_end(ap);
}
