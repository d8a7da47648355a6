// Copy mode selections (character, word and line units, rectangles) whose
// moving end follows the cursor, and copying what they hold into paste
// buffers, the terminal clipboard and commands.
#include "modes/window_copy_internal.h"

#include "commands/format.h"
#include "server/environ.h"
#include "server/job.h"
#include "server/log.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/paste.h"
#include "server/session.h"
#include "server/window.h"
#include "terminal/screen_write.h"
#include "terminal/tty_term.h"

#include <event2/bufferevent.h>

#include <algorithm>

namespace {

// Where an end lies against the visible lines; window_copy_set_selection hides a selection whose
// ends are both off the screen on the same side.
enum class window_copy_relpos { above, on, below };

// Places an end (column, line index) on the mode screen.
window_copy_relpos
window_copy_adjust_selection(window_copy_mode_data *data, u_int *px,
    u_int *py)
{
	u_int sx = screen_size_x(&data->screen);
	u_int sy = screen_size_y(&data->screen);
	u_int top = screen_hsize(data->backing) - data->oy;

	if (*py < top) {
		// A selection that began above the screen covers the top row from column 0; a rectangle
		// keeps its column, as its sides are the same on every row.
		if (!data->rectflag)
			*px = 0;
		*py = 0;
		return window_copy_relpos::above;
	}
	if (*py > top + sy - 1) {
		if (!data->rectflag)
			*px = sx - 1;
		*py = sy - 1;
		return window_copy_relpos::below;
	}
	*py -= top;
	return window_copy_relpos::on;
}

// The moving end takes the cursor's place (for the word and line units,
// unless asked not to, the unit decides which end moves and where to).
void
window_copy_synchronize_cursor(window_mode_entry *wme, bool no_reset)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int xx = data->cx, yy = window_copy_cursor_line(data);

	if (data->cursordrag == window_copy_drag::none)
		return;

	// These cases move one end to the cursor and leave the other alone. The word unit falls in
	// here too while no separators are set, as word ends cannot be found without them.
	if (data->selflag == window_copy_unit::character || no_reset ||
	    (data->selflag == window_copy_unit::word && !data->ws_set)) {
		if (data->cursordrag == window_copy_drag::end) {
			data->endselx = xx;
			data->endsely = yy;
		} else {
			data->selx = xx;
			data->sely = yy;
		}
		return;
	}

	bool begin;
	// dx and dy hold the place where the selection was made. A cursor before it extends the
	// selection backwards to a word's start, otherwise forwards to a word's end.
	if (data->selflag == window_copy_unit::word) {
		if (yy < data->dy || (yy == data->dy && xx < data->dx)) {
			window_copy_cursor_previous_word_pos(wme, data->ws, &xx,
			    &yy);
			begin = true;
		} else {
			// A cursor already on the last character of a word stays there; moving to the next
			// word end would take in the following word.
			if (!(xx < window_copy_find_length(data, yy) &&
			    window_copy_in_set(data, xx + 1, yy, data->ws)))
				window_copy_cursor_next_word_end_pos(wme,
				    data->ws, &xx, &yy);
			begin = false;
		}
	} else {
		// The line unit compares lines alone, so on the original line the end goes to the line's
		// length.
		if (yy < data->dy) {
			xx = 0;
			begin = true;
		} else {
			xx = window_copy_find_length(data, yy);
			begin = false;
		}
	}

	// The end that does not move returns to its reference point, so the word or line first
	// selected stays inside when the cursor crosses it.
	if (begin) {
		data->selx = xx;
		data->sely = yy;
		data->endselx = data->endselrx;
		data->endsely = data->endselry;
	} else {
		data->endselx = xx;
		data->endsely = yy;
		data->selx = data->selrx;
		data->sely = data->selry;
	}
}

bool
window_copy_set_selection(window_mode_entry *wme, bool may_redraw,
    bool no_reset)
{
	window_copy_mode_data *data = window_copy_data(wme);
	screen *s = &data->screen;

	window_copy_synchronize_cursor(wme, no_reset);

	// These copies are clipped to the screen. The stored ends stay in backing lines, so scrolling
	// back shows the whole selection again.
	u_int sx = data->selx, sy = data->sely;
	window_copy_relpos start = window_copy_adjust_selection(data, &sx, &sy);
	u_int ex = data->endselx, ey = data->endsely;
	window_copy_relpos end = window_copy_adjust_selection(data, &ex, &ey);

	if (start == end && start != window_copy_relpos::on) {
		screen_hide_selection(s);
		return false;
	}

	grid_cell gc;
	window_copy_mode_cell(wme, &gc);
	screen_set_selection(s, sx, sy, ex, ey, data->rectflag,
	    window_copy_keys(wme), &gc);

	// Moving a side changes the rows between the fixed end and the cursor, not just the cursor's
	// row. With the cursor on row 3 and the fixed end on row 7, rows 3 to 7 are redrawn, five
	// lines.
	if (data->rectflag && may_redraw) {
		u_int fixed = data->cursordrag == window_copy_drag::start ?
		    ey : sy;
		if (data->cy < fixed)
			window_copy_redraw_lines(wme, data->cy,
			    fixed - data->cy + 1);
		else
			window_copy_redraw_lines(wme, fixed,
			    data->cy - fixed + 1);
	}
	return true;
}

// The cells of one line from sx to ex, with a newline unless a wrapping
// line is copied to its end; whether the newline was added.
bool
window_copy_copy_line(window_copy_mode_data *data, std::string *buf,
    u_int sy, u_int sx, u_int ex)
{
	grid *gd = data->backing->grid;

	if (sx > ex)
		return false;

	const grid_line *gl = grid_peek_line(gd, sy);
	bool wrapped = (gl->flags & GRID_LINE_WRAPPED) != 0;
	u_int xx;
	if (wrapped && gl->cellused <= gd->sx)
		xx = gl->cellused;
	else
		xx = grid_line_length(gd, sy);
	// Cutting ex to the line's length lets the test after the loop tell whether the copy reached
	// the end: an ex of 80 on a 12-cell line becomes 12.
	if (ex > xx)
		ex = xx;
	if (sx > xx)
		sx = xx;

	grid_cell gc;
	for (u_int i = sx; i < ex; i++) {
		grid_get_cell(gd, i, sy, &gc);
		if (gc.flags & GRID_FLAG_PADDING)
			continue;
		// A line-drawing cell stores a letter of the alternate character set, so the drawn
		// character is looked up; without a usable result the stored byte is copied.
		if (gc.data.size == 1 && (gc.attr & GRID_ATTR_CHARSET)) {
			const char *s = tty_acs_get(nullptr, gc.data.data[0]);
			if (s != nullptr && strlen(s) <= UTF8_SIZE) {
				buf->append(s);
				continue;
			}
		}
		buf->append((const char *)gc.data.data, gc.data.size);
	}

	if (!wrapped || ex != xx) {
		buf->push_back('\n');
		return true;
	}
	return false;
}

// Writes the text to the pane's terminals as a clipboard escape, when the
// server allows it.
void
window_copy_set_clipboard(window_mode_entry *wme, const std::string &text)
{
	window_pane *wp = wme->wp;
	if (options_get_number(global_options, "set-clipboard") == 0)
		return;
	screen_write_ctx ctx;
	screen_write_start(&ctx, wp, nullptr);
	screen_write_setselection(&ctx, (const u_char *)text.data(),
	    (u_int)text.size());
	screen_write_stop(&ctx);
	notify_pane("pane-set-clipboard", wp);
}

} // namespace

// Both ends start at the cursor, and the end then follows it. Passing no_reset matters:
// window_copy_select_word calls this before it has set endselrx and endselry.
void
window_copy_start_selection(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);

	data->selx = data->cx;
	data->sely = window_copy_cursor_line(data);
	data->endselx = data->selx;
	data->endsely = data->sely;
	data->cursordrag = window_copy_drag::end;
	window_copy_set_selection(wme, true, true);
}

void
window_copy_clear_selection(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);

	screen_clear_selection(&data->screen);
	data->cursordrag = window_copy_drag::none;
	data->lineflag = window_copy_line_sel::none;
	data->selflag = window_copy_unit::character;

	u_int px = window_copy_find_length(data, window_copy_cursor_line(data));
	if (data->cx > px)
		window_copy_update_cursor(wme, px, data->cy);
}

bool
window_copy_update_selection(window_mode_entry *wme, bool may_redraw,
    bool no_reset)
{
	window_copy_mode_data *data = window_copy_data(wme);
	if (data->screen.sel == nullptr &&
	    data->lineflag == window_copy_line_sel::none)
		return false;
	return window_copy_set_selection(wme, may_redraw, no_reset);
}

void
window_copy_other_end(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sy = screen_size_y(&data->screen);
	u_int hsize = screen_hsize(data->backing);

	if (data->screen.sel == nullptr &&
	    data->lineflag == window_copy_line_sel::none)
		return;

	if (data->lineflag == window_copy_line_sel::left_right)
		data->lineflag = window_copy_line_sel::right_left;
	else if (data->lineflag == window_copy_line_sel::right_left)
		data->lineflag = window_copy_line_sel::left_right;

	u_int xx, yy;
	// The moving end is switched first and the cursor put on it, so the synchronizing in
	// window_copy_update_selection writes back the same place.
	if (data->cursordrag == window_copy_drag::start) {
		data->cursordrag = window_copy_drag::end;
		xx = data->endselx;
		yy = data->endsely;
	} else {
		data->cursordrag = window_copy_drag::start;
		xx = data->selx;
		yy = data->sely;
	}

	data->cx = xx;
	u_int top = hsize - data->oy;
	if (yy < top) {
		data->oy = hsize - yy;
		data->cy = 0;
	} else if (yy > top + sy - 1) {
		// Scrolls just far enough to bring the line to the last row: with hsize 100, sy 24 and yy
		// 90, oy becomes 33, top 67, and 67 + 23 is 90.
		data->oy = hsize + sy - 1 - yy;
		data->cy = sy - 1;
	} else
		data->cy = yy - top;

	window_copy_update_selection(wme, true, true);
	window_copy_redraw_screen(wme);
}

void
window_copy_select_word(window_mode_entry *wme, session *s)
{
	window_copy_mode_data *data = window_copy_data(wme);

	data->lineflag = window_copy_line_sel::left_right;
	data->rectflag = false;
	data->selflag = window_copy_unit::word;
	data->dx = data->cx;
	data->dy = window_copy_cursor_line(data);

	options *oo = s != nullptr ? s->options : global_s_options;
	data->ws = options_get_string(oo, "word-separators");
	data->ws_set = true;

	window_copy_cursor_previous_word(wme, data->ws, false);
	u_int px = data->cx, py = window_copy_cursor_line(data);
	data->selrx = px;
	data->selry = py;
	window_copy_start_selection(wme);

	if (px < window_copy_find_length(data, py) &&
	    window_copy_in_set(data, px + 1, py, data->ws)) {
		if (window_copy_update_selection(wme, true, true))
			window_copy_redraw_lines(wme, data->cy, 1);
	} else
		window_copy_cursor_next_word_end(wme, data->ws, true);

	data->endselrx = data->cx;
	data->endselry = window_copy_cursor_line(data);
	// A cursor that started beyond the word would leave dx right of its end, and a cursor on that
	// end would then count as before the origin.
	if (data->dx > data->endselrx)
		data->dx = data->endselrx;
}

void
window_copy_select_line(window_mode_entry *wme, u_int n)
{
	window_copy_mode_data *data = window_copy_data(wme);

	data->lineflag = window_copy_line_sel::left_right;
	data->rectflag = false;
	data->selflag = window_copy_unit::line;
	data->dx = data->cx;
	data->dy = window_copy_cursor_line(data);

	window_copy_cursor_start_of_line(wme);
	data->selrx = data->cx;
	data->selry = window_copy_cursor_line(data);
	data->endselrx = window_copy_find_length(data, data->selry);
	data->endselry = data->selry;
	window_copy_start_selection(wme);
	// An n of 0 or 1 selects one line.
	for (; n > 1; n--)
		window_copy_cursor_down(wme, false);
	window_copy_cursor_end_of_line(wme);
}

std::optional<std::string>
window_copy_get_selection(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	bool vi = window_copy_keys(wme) == 1;

	if (data->screen.sel == nullptr &&
	    data->lineflag == window_copy_line_sel::none)
		return std::nullopt;

	u_int sx = data->selx, sy = data->sely;
	u_int ex = data->endselx, ey = data->endsely;
	if (ey < sy || (ey == sy && ex < sx)) {
		std::swap(sx, ex);
		std::swap(sy, ey);
	}
	u_int ey_last = window_copy_find_length(data, ey);
	if (ex > ey_last)
		ex = ey_last;

	u_int firstsx, restsx, lastex, restex;
	if (!data->rectflag) {
		firstsx = sx;
		restsx = 0;
		lastex = ex + (vi ? 1 : 0);
		restex = screen_size_x(&data->screen);
	} else {
		// A rectangle takes its columns from the fixed end and the cursor, since the ends above
		// were sorted by line. Fixed at 4 with the cursor at 9, vi keys copy columns 4 to 9 and
		// others 4 to 8.
		u_int fixed = data->cursordrag == window_copy_drag::end ?
		    data->selx : data->endselx;
		if (fixed < data->cx) {
			firstsx = restsx = fixed;
			lastex = restex = data->cx + (vi ? 1 : 0);
		} else {
			firstsx = restsx = data->cx;
			lastex = restex = fixed + 1;
		}
	}

	std::string buf;
	// Tells of the last line copied. With vi keys its newline stays when the selection runs past
	// the text: on a 10-cell last line, an end at column 10 gives lastex 11 and keeps it, column 9
	// drops it.
	bool added = false;
	for (u_int i = sy; i <= ey; i++) {
		added = window_copy_copy_line(data, &buf, i,
		    i == sy ? firstsx : restsx, i == ey ? lastex : restex);
	}
	if (buf.empty())
		return std::nullopt;

	// Only the newline the copy added at the end goes: a selection to the
	// end of a wrapping line keeps its last character.
	if (added && (!vi || lastex <= ey_last))
		buf.pop_back();
	if (buf.empty())
		return std::nullopt;
	return buf;
}

void
window_copy_copy_buffer(window_mode_entry *wme, const char *prefix,
    std::string text)
{
	// The clipboard comes first because the move below gives text away.
	window_copy_set_clipboard(wme, text);
	paste_add(prefix, std::move(text));
}

void
window_copy_copy_selection(window_mode_entry *wme, const char *prefix)
{
	std::optional<std::string> text = window_copy_get_selection(wme);
	if (text.has_value())
		window_copy_copy_buffer(wme, prefix, std::move(*text));
}

void
window_copy_append_selection(window_mode_entry *wme)
{
	std::optional<std::string> text = window_copy_get_selection(wme);
	if (!text.has_value())
		return;
	// The clipboard gets the new text alone, the paste buffer the old and new together.
	window_copy_set_clipboard(wme, *text);

	const char *name = nullptr;
	paste_buffer *pb = paste_get_top(&name);
	std::string data;
	if (pb != nullptr) {
		size_t size;
		const char *old = paste_buffer_data(pb, &size);
		data.assign(old, size);
	} else
		name = nullptr;
	data += *text;
	// Copying name keeps the argument independent of the buffer that paste_set is replacing.
	std::string keep = name != nullptr ? name : "";
	paste_set(std::move(data), name != nullptr ? keep.c_str() : nullptr,
	    nullptr);
}

void
window_copy_copy_pipe(window_mode_entry *wme, client *c, session *s,
    winlink *wl, const char *prefix, const std::string &command)
{
	window_pane *wp = wme->wp;

	// Values that pane programs control reach the command as variables
	// of its environment, never as its text.
	format_tree *ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE, 0);
	format_defaults(ft, c, s, wl, wp);
	environment *env = environ_create();
	std::string expanded = format_expand_shell(ft, command, false, env);
	format_free(ft);

	std::optional<std::string> text = window_copy_get_selection(wme);
	if (text.has_value()) {
		job *j = job_run(expanded.c_str(), s, nullptr, nullptr, nullptr,
		    nullptr, nullptr, JOB_NOWAIT, env);
		// A job that fails to start does not lose the text, which still goes to the buffer below.
		if (j != nullptr) {
			bufferevent_write(job_get_event(j), text->data(),
			    text->size());
		}
		window_copy_copy_buffer(wme, prefix, std::move(*text));
	}
	environ_free(env);
}
