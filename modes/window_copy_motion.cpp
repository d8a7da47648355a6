// Copy mode motions: the cursor by cells, lines, words, pages, paragraphs,
// jumps to a character and matching brackets. Vertical motion keeps a goal
// column (lastcx, with the length of the line it was taken on, lastsx).
#include "modes/window_copy_internal.h"

#include "terminal/grid.h"

#include <cstring>

namespace {

// With 100 history lines and a 24-row screen this is 123; scans going down stop here.
u_int
window_copy_last_line(window_copy_mode_data *data)
{
	return screen_hsize(data->backing) + screen_size_y(data->backing) - 1;
}

// Padding cells fill the columns after the first of a wide character, so sideways motion steps
// over them.
bool
window_copy_is_padding(window_copy_mode_data *data, u_int px, u_int py)
{
	grid_cell gc;
	grid_get_cell(data->backing->grid, px, py, &gc);
	return (gc.flags & GRID_FLAG_PADDING) != 0;
}

// The single-byte character of a cell, or 0.
char
window_copy_cell_byte(window_copy_mode_data *data, u_int px, u_int py)
{
	grid_cell gc;
	grid_get_cell(data->backing->grid, px, py, &gc);
	if ((gc.flags & GRID_FLAG_PADDING) || gc.data.size != 1)
		return 0;
	return (char)gc.data.data[0];
}

// The cursor went to column px of its row: follow with the selection.
void
window_copy_moved(window_mode_entry *wme, u_int px, bool no_reset = false)
{
	window_copy_mode_data *data = window_copy_data(wme);
	window_copy_update_cursor(wme, px, data->cy);
	if (window_copy_update_selection(wme, true, no_reset))
		window_copy_redraw_lines(wme, data->cy, 1);
}

// Takes a new goal only when the cursor is not at the line's end. From column 40 of a 60-column
// line, a move down onto a 10-column line puts the cursor at 10; the goal stays 40, so the next
// long line gets column 40 back.
void
window_copy_save_goal(window_copy_mode_data *data)
{
	u_int ox = window_copy_find_length(data, window_copy_cursor_line(data));
	if (data->cx != ox) {
		data->lastcx = data->cx;
		data->lastsx = ox;
	}
}

// After a vertical move: a cursor past the new line's end, or at or past
// the old line's end, goes to the end of the new line.
void
window_copy_goal_end(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	// A rectangle selection keeps its column even where a line is shorter.
	if (data->screen.sel != nullptr && data->rectflag)
		return;
	u_int px = window_copy_find_length(data, window_copy_cursor_line(data));
	// Both tests leave out a cursor already at px: called there, window_copy_cursor_end_of_line
	// would walk on through the wrapped lines instead of staying on this one.
	if ((data->cx >= data->lastsx && data->cx != px) || data->cx > px)
		window_copy_cursor_end_of_line(wme);
}

// How far a page or half page moves: a screen less two lines of
// context, and at least one line.
u_int
window_copy_page_lines(u_int sy, bool half)
{
	// For 24 rows a page is 22 lines and a half page 12. Small screens are taken first because sy
	// - 2 is unsigned and would be 0 or wrap round.
	if (sy <= 2)
		return 1;
	return half ? sy / 2 : sy - 2;
}

// Keeps the cursor at the outer edge of a line selection after a vertical move. The two motions
// called here do not follow wrapped lines while lineflag is set, so they do not call the vertical
// motions back.
void
window_copy_line_extend(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	if (data->lineflag == window_copy_line_sel::left_right)
		window_copy_cursor_end_of_line(wme);
	else if (data->lineflag == window_copy_line_sel::right_left)
		window_copy_cursor_start_of_line(wme);
}

} // namespace

void
window_copy_cursor_up(window_mode_entry *wme, bool scroll_only)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sy = screen_size_y(&data->screen);

	window_copy_save_goal(data);
	// The cursor is about to leave the selection's sely line upwards, so the ends are exchanged
	// first, while it is still on that line.
	if (data->lineflag == window_copy_line_sel::left_right &&
	    window_copy_cursor_line(data) == data->sely)
		window_copy_other_end(wme);

	// On the top row there is no row to go up to, so the view scrolls and cy stays.
	if (scroll_only || data->cy == 0) {
		data->cx = data->lastcx;
		window_copy_scroll_back(wme);
		// Redraws the cursor's row and the one below it; on the bottom row there is none below.
		if (scroll_only)
			window_copy_redraw_lines(wme, data->cy,
			    data->cy == sy - 1 ? 1 : 2);
	} else {
		window_copy_update_cursor(wme, data->lastcx, data->cy - 1);
		if (window_copy_update_selection(wme, true, false))
			window_copy_redraw_lines(wme, data->cy,
			    data->cy == sy - 1 ? 1 : 2);
	}

	// The goal column is settled first, so that a line selection has the last word on where the
	// cursor ends up.
	window_copy_goal_end(wme);
	window_copy_line_extend(wme);
}

void
window_copy_cursor_down(window_mode_entry *wme, bool scroll_only)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sy = screen_size_y(&data->screen);

	window_copy_save_goal(data);
	// The mirror of moving up: a right-to-left line selection is exchanged before the cursor goes
	// below its endsely line.
	if (data->lineflag == window_copy_line_sel::right_left &&
	    window_copy_cursor_line(data) == data->endsely)
		window_copy_other_end(wme);

	if (scroll_only || data->cy == sy - 1) {
		data->cx = data->lastcx;
		window_copy_scroll_forward(wme);
		if (scroll_only && data->cy > 0)
			window_copy_redraw_lines(wme, data->cy - 1, 2);
	} else {
		window_copy_update_cursor(wme, data->lastcx, data->cy + 1);
		// cy is already the new row here, so cy - 1 is the row just left; both may show a changed
		// selection.
		if (window_copy_update_selection(wme, true, false))
			window_copy_redraw_lines(wme, data->cy - 1, 2);
	}

	window_copy_goal_end(wme);
	window_copy_line_extend(wme);
}

void
window_copy_cursor_left(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int py = window_copy_cursor_line(data);
	u_int cx = data->cx;

	// From a padding cell the cursor first backs up to the wide character it belongs to: on column
	// 5 of a character that starts at 4, the result is 3.
	while (cx > 0 && window_copy_is_padding(data, cx, py))
		cx--;
	if (cx == 0 && py > 0) {
		window_copy_cursor_up(wme, false);
		window_copy_cursor_end_of_line(wme);
	} else if (cx > 0)
		window_copy_moved(wme, cx - 1);
}

void
window_copy_cursor_right(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int py = window_copy_cursor_line(data);
	u_int sx = screen_size_x(&data->screen), limit;

	// Normally the cursor may rest one past the last character; a rectangle may go on to the
	// screen's right edge.
	if (data->screen.sel != nullptr && data->rectflag)
		limit = sx;
	else
		limit = window_copy_find_length(data, py);

	if (data->cx >= limit) {
		if (py < window_copy_last_line(data)) {
			// Column 0 is taken before moving down: on a line with text, the downward move then
			// saves 0 as its goal and lands at the start of the next line.
			window_copy_cursor_start_of_line(wme);
			window_copy_cursor_down(wme, false);
		}
		return;
	}
	u_int cx = data->cx + 1;
	// From a wide character at column 4 with padding at 5 the cursor goes to 6.
	while (cx < sx && window_copy_is_padding(data, cx, py))
		cx++;
	window_copy_moved(wme, cx);
}

void
window_copy_cursor_start_of_line(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int py = window_copy_cursor_line(data);

	// A repeat at column 0 climbs to the first of the lines that wrap into this one. Not during a
	// line selection, where window_copy_cursor_up itself calls here and the two would call each
	// other.
	if (data->cx == 0 && data->lineflag == window_copy_line_sel::none) {
		while (py > 0) {
			// The flag is on the line that continues, so the line above tells whether this one is
			// its continuation.
			const grid_line *gl = grid_peek_line(data->backing->grid,
			    py - 1);
			if (~gl->flags & GRID_LINE_WRAPPED)
				break;
			window_copy_cursor_up(wme, false);
			py = window_copy_cursor_line(data);
		}
	}
	window_copy_moved(wme, 0);
}

void
window_copy_cursor_end_of_line(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int py = window_copy_cursor_line(data);
	u_int px = window_copy_find_length(data, py);

	// A repeat at the end goes down to the end of the last line this one wraps into, with the same
	// exception for line selections.
	if (data->cx == px && data->lineflag == window_copy_line_sel::none) {
		// The right edge is used only if the line does not wrap; otherwise px is worked out again
		// below.
		if (data->screen.sel != nullptr && data->rectflag)
			px = screen_size_x(&data->screen);
		const grid_line *gl = grid_peek_line(data->backing->grid, py);
		if (gl->flags & GRID_LINE_WRAPPED) {
			u_int last = window_copy_last_line(data);
			while (py < last) {
				gl = grid_peek_line(data->backing->grid, py);
				if (~gl->flags & GRID_LINE_WRAPPED)
					break;
				window_copy_cursor_down(wme, false);
				py = window_copy_cursor_line(data);
			}
			px = window_copy_find_length(data, py);
		}
	}
	window_copy_moved(wme, px);
}

void
window_copy_cursor_back_to_indentation(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int py = window_copy_cursor_line(data);
	u_int len = window_copy_find_length(data, py), px = 0;

	// A line of blanks alone stops at its length.
	while (px < len && window_copy_cell_byte(data, px, py) == ' ')
		px++;
	window_copy_moved(wme, px);
}

// Skips cells from (px, py): first those whose membership of separators
// is expected, then those whose membership is not, moving down past line
// ends; false when the last line of the grid is passed.
static bool
window_copy_word_scan(window_copy_mode_data *data,
    const std::string &separators, bool expected, u_int *ppx, u_int *ppy)
{
	u_int px = *ppx, py = *ppy;
	u_int xx = window_copy_find_length(data, py);
	u_int yy = window_copy_last_line(data);

	for (int pass = 0; pass < 2; pass++, expected = !expected) {
		// The column just past the text is still tested like a cell; only beyond it does the scan
		// go down a line. With a space as separator and expected false, "ab cd" from column 0 ends
		// the first pass at 2 and the second at 3.
		while (px > xx ||
		    window_copy_in_set(data, px, py, separators) == expected) {
			if (px > xx) {
				// The caller's position is written only on success, so a failed scan leaves it as
				// it was.
				if (py == yy)
					return false;
				px = 0;
				py++;
				xx = window_copy_find_length(data, py);
			} else
				px++;
		}
	}
	*ppx = px;
	*ppy = py;
	return true;
}

// The cursor goes to (px, line py), moving down line by line.
static void
window_copy_move_down_to(window_mode_entry *wme, u_int px, u_int py,
    bool no_reset)
{
	window_copy_mode_data *data = window_copy_data(wme);
	// Single steps let the view scroll and the selection follow. py must not be above the cursor's
	// line, or px would be applied to the wrong line.
	while (window_copy_cursor_line(data) < py)
		window_copy_cursor_down(wme, false);
	window_copy_moved(wme, px, no_reset);
}

void
window_copy_cursor_next_word(window_mode_entry *wme,
    const std::string &separators)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int px = data->cx, py = window_copy_cursor_line(data);

	// Past the word characters, then past the separators.
	if (window_copy_word_scan(data, separators, false, &px, &py))
		window_copy_move_down_to(wme, px, py, false);
}

void
window_copy_cursor_next_word_end_pos(window_mode_entry *wme,
    const std::string &separators, u_int *ppx, u_int *ppy)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int px = data->cx, py = window_copy_cursor_line(data);
	bool vi = window_copy_keys(wme) == 1;

	// vi lands on a word's last character, so it has to step off that character first or a repeat
	// would stay there. In "ab cd ef" from column 1 the scan stops at 5 and the result is 4; with
	// other keys it is 2, just past "ab".
	if (vi && !window_copy_in_set(data, px, py, separators))
		px++;
	// Past the separators, then past the word characters.
	if (!window_copy_word_scan(data, separators, true, &px, &py)) {
		*ppx = data->cx;
		*ppy = window_copy_cursor_line(data);
		return;
	}
	if (vi && px != 0)
		px--;
	*ppx = px;
	*ppy = py;
}

void
window_copy_cursor_next_word_end(window_mode_entry *wme,
    const std::string &separators, bool no_reset)
{
	u_int px, py;
	window_copy_cursor_next_word_end_pos(wme, separators, &px, &py);
	window_copy_move_down_to(wme, px, py, no_reset);
}

void
window_copy_cursor_previous_word(window_mode_entry *wme,
    const std::string &separators, bool already)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int px = data->cx, py = window_copy_cursor_line(data);
	u_int hsize = screen_hsize(data->backing);

	// With already set, the cursor leaves the word it is on even from its first character: in "ab
	// cd ef" column 6 goes to 3.
	if (already || window_copy_in_set(data, px, py, separators)) {
		for (;;) {
			if (px > 0) {
				px--;
				if (!window_copy_in_set(data, px, py,
				    separators))
					break;
				continue;
			}
			if (data->cy == 0 &&
			    (hsize == 0 || data->oy + 1 >= hsize)) {
				window_copy_moved(wme, 0);
				return;
			}
			window_copy_cursor_up(wme, false);
			py = window_copy_cursor_line(data);
			px = window_copy_find_length(data, py);
			// A separator at the end of the line above stops the search there, and the cursor
			// lands just past it.
			if (px > 0 &&
			    window_copy_in_set(data, px - 1, py, separators))
				break;
		}
	}
	while (px > 0 && !window_copy_in_set(data, px - 1, py, separators))
		px--;
	window_copy_moved(wme, px);
}

// Makes the same walk as window_copy_cursor_previous_word, but on line indexes alone: neither the
// cursor nor the view moves, and the answer goes to ppx and ppy.
void
window_copy_cursor_previous_word_pos(window_mode_entry *wme,
    const std::string &separators, u_int *ppx, u_int *ppy)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int px = data->cx, py = window_copy_cursor_line(data);

	if (window_copy_in_set(data, px, py, separators)) {
		for (;;) {
			if (px > 0) {
				px--;
				if (!window_copy_in_set(data, px, py,
				    separators))
					break;
				continue;
			}
			if (py == 0) {
				*ppx = 0;
				*ppy = 0;
				return;
			}
			py--;
			px = window_copy_find_length(data, py);
			if (px > 0 &&
			    window_copy_in_set(data, px - 1, py, separators))
				break;
		}
	}
	while (px > 0 && !window_copy_in_set(data, px - 1, py, separators))
		px--;
	*ppx = px;
	*ppy = py;
}

void
window_copy_cursor_jump(window_mode_entry *wme, window_copy_jump type)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int py = window_copy_cursor_line(data);
	u_int xx = window_copy_find_length(data, py);
	char ch = data->jumpchar;
	u_int px;

	switch (type) {
	case window_copy_jump::forward:
	case window_copy_jump::to_forward:
		// Stopping short of a character needs a start two columns on, or a repeat would find the
		// one it already stands before. In "a.b.c" with '.' from column 0, forward goes to 1,
		// to_forward to 2. Without a match on this line the cursor stays.
		px = data->cx + (type == window_copy_jump::forward ? 1 : 2);
		for (; px < xx; px++) {
			if (window_copy_cell_byte(data, px, py) == ch) {
				window_copy_moved(wme, type ==
				    window_copy_jump::forward ? px : px - 1);
				return;
			}
		}
		break;
	case window_copy_jump::backward:
	case window_copy_jump::to_backward:
		px = data->cx;
		if (px > 0)
			px--;
		if (type == window_copy_jump::to_backward && px > 0)
			px--;
		for (;;) {
			if (window_copy_cell_byte(data, px, py) == ch) {
				window_copy_moved(wme, type ==
				    window_copy_jump::backward ? px : px + 1);
				return;
			}
			// Column 0 is tested before the loop ends; px is unsigned and cannot go below it.
			if (px == 0)
				break;
			px--;
		}
		break;
	case window_copy_jump::none:
		break;
	}
}

void
window_copy_pageup1(window_mode_entry *wme, bool half)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sy = screen_size_y(&data->screen);
	u_int hsize = screen_hsize(data->backing);

	window_copy_save_goal(data);
	data->cx = data->lastcx;

	u_int n = window_copy_page_lines(sy, half);
	// When too little history is left, the view goes to the top and the cursor takes the move.
	// With n 22, oy 20 and hsize 30, oy becomes 30 and a cursor on row 10 goes to row 0.
	if (data->oy + n > hsize) {
		data->oy = hsize;
		data->cy = data->cy < n ? 0 : data->cy - n;
	} else
		data->oy += n;

	// The column must be final before window_copy_view_moved works out the selection and redraws.
	window_copy_goal_end(wme);
	window_copy_view_moved(wme);
}

bool
window_copy_pagedown1(window_mode_entry *wme, bool half, bool scroll_exit)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sy = screen_size_y(&data->screen);

	window_copy_save_goal(data);
	data->cx = data->lastcx;

	u_int n = window_copy_page_lines(sy, half);
	// The mirror of paging up: the view stops at the bottom and the cursor goes down n rows, at
	// most to the last one.
	if (data->oy < n) {
		data->oy = 0;
		data->cy = data->cy + n >= sy ? sy - 1 : data->cy + n;
	} else
		data->oy -= n;

	window_copy_goal_end(wme);
	// True means the bottom was reached and the caller asked to leave there; the view is then not
	// redrawn.
	if (scroll_exit && data->oy == 0)
		return true;
	window_copy_view_moved(wme);
	return false;
}

void
window_copy_next_paragraph(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int py = window_copy_cursor_line(data);
	u_int maxy = window_copy_last_line(data);

	// Empty lines under the cursor are passed first, then the text, so the motion ends on the
	// empty line after the paragraph, or on the last line at the end of its text.
	while (py < maxy && window_copy_find_length(data, py) == 0)
		py++;
	while (py < maxy && window_copy_find_length(data, py) > 0)
		py++;
	window_copy_scroll_to(wme, window_copy_find_length(data, py), py);
}

void
window_copy_previous_paragraph(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int py = window_copy_cursor_line(data);

	while (py > 0 && window_copy_find_length(data, py) == 0)
		py--;
	while (py > 0 && window_copy_find_length(data, py) > 0)
		py--;
	window_copy_scroll_to(wme, 0, py);
}

// Partners stand at the same index in both strings, so their order must stay in step.
static const char window_copy_open[] = "{[(";
static const char window_copy_close[] = "}])";

// One step; false on an empty line, which ends the command.
bool
window_copy_cursor_previous_matching_bracket(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	u_int px = data->cx, py = window_copy_cursor_line(data);
	u_int xx = window_copy_find_length(data, py);

	if (xx == 0)
		return false;

	const char *cp;
	char found;
	bool tried = false;
	for (;;) {
		found = window_copy_cell_byte(data, px, py);
		// strchr also finds the terminating null, so a 0 from window_copy_cell_byte must not reach
		// it.
		cp = found != 0 ? strchr(window_copy_close, found) : nullptr;
		if (cp != nullptr)
			break;
		// With modekeys 0 the cell to the left is tried too, then the cursor goes back a word;
		// otherwise it stays put.
		if (data->modekeys == 0) {
			if (!tried && px > 0) {
				px--;
				tried = true;
				continue;
			}
			window_copy_cursor_previous_word(wme, "}]) ", true);
		}
		return true;
	}
	char start = window_copy_open[cp - window_copy_close];

	// Only the starting kind of bracket counts. In "f(a(b)c)" from column 7, nest goes to 2 at
	// column 5, 1 at 3 and 0 at 1, the match.
	u_int nest = 1;
	do {
		if (px == 0) {
			if (py == 0)
				return true;
			// Empty lines have no last cell to go to, so they are passed over; running out of
			// lines leaves the cursor unmoved.
			do {
				py--;
				xx = window_copy_find_length(data, py);
			} while (xx == 0 && py > 0);
			if (xx == 0)
				return true;
			px = xx - 1;
		} else
			px--;
		char ch = window_copy_cell_byte(data, px, py);
		if (ch == found)
			nest++;
		else if (ch == start)
			nest--;
	} while (nest != 0);
	window_copy_scroll_to(wme, px, py);
	return true;
}

// One step; false on an empty line.
bool
window_copy_cursor_next_matching_bracket(window_mode_entry *wme)
{
	window_copy_mode_data *data = window_copy_data(wme);
	grid *gd = data->backing->grid;
	u_int px = data->cx, py = window_copy_cursor_line(data);
	u_int xx = window_copy_find_length(data, py);
	u_int yy = window_copy_last_line(data);

	if (xx == 0)
		return false;

	const char *cp;
	char found;
	bool tried = false;
	for (;;) {
		found = window_copy_cell_byte(data, px, py);
		if (found != 0 && strchr(window_copy_close, found) != nullptr &&
		    data->modekeys == 1) {
			// On a closing bracket vi goes back to its opening
			// one, and stays put when there is none.
			u_int ox = data->cx, oline = py;
			window_copy_cursor_previous_matching_bracket(wme);
			u_int nline = window_copy_cursor_line(data);
			char now = window_copy_cell_byte(data, data->cx, nline);
			if (now != 0 && strchr(window_copy_close, now) != nullptr)
				window_copy_scroll_to(wme, ox, oline);
			return true;
		}
		cp = found != 0 ? strchr(window_copy_open, found) : nullptr;
		if (cp != nullptr)
			break;
		if (data->modekeys == 0) {
			// With modekeys 0 the bracket may also be one cell to the right; failing that, the
			// cursor goes on to a word end.
			if (!tried && px <= xx) {
				px++;
				tried = true;
				continue;
			}
			window_copy_cursor_next_word_end(wme, "{[( ", true);
			return true;
		}
		// vi looks on along the line and the lines it wraps into.
		if (px > xx) {
			if (py == yy)
				return true;
			const grid_line *gl = grid_peek_line(gd, py);
			if ((~gl->flags & GRID_LINE_WRAPPED) ||
			    gl->cellsize() > gd->sx)
				return true;
			px = 0;
			py++;
			xx = window_copy_find_length(data, py);
		} else
			px++;
	}
	char end = window_copy_close[cp - window_copy_open];

	u_int nest = 1;
	// Unlike the search for the first bracket, the count crosses line ends whether or not the
	// lines wrap. px moves before each read, so the starting bracket is not counted twice.
	do {
		if (px > xx) {
			if (py == yy)
				return true;
			px = 0;
			py++;
			xx = window_copy_find_length(data, py);
		} else
			px++;
		char ch = window_copy_cell_byte(data, px, py);
		if (ch == found)
			nest++;
		else if (ch == end)
			nest--;
	} while (nest != 0);
	window_copy_scroll_to(wme, px, py);
	return true;
}
