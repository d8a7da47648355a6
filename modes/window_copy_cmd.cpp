// Copy mode commands: the table of named commands that send-keys -X runs,
// with their argument bounds, and the command operation that dispatches
// them and drops search marks after anything but a search.
#include "modes/window_copy_internal.h"

#include "commands/args.h"
#include "commands/format.h"
#include "server/log.h"
#include "server/options.h"
#include "server/session.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace {

using window_copy_cmd_fn = window_copy_cmd_action (*)(window_copy_cmd_state *);

// One row of the command table. minargs and maxargs count the words after the command name, both
// inclusive; outside them the command is not run and nothing is reported. motion has no effect on
// how a command runs: window_copy_command reads it afterwards to decide whether search marks
// survive under vi keys.
struct window_copy_cmd_entry {
	const char *name;
	int minargs;
	int maxargs;
	bool motion;
	window_copy_cmd_fn f;
};

using action = window_copy_cmd_action;

window_copy_mode_data *
cs_data(window_copy_cmd_state *cs)
{
	return window_copy_data(cs->wme);
}

// The repeat count typed before the command. window_copy_command sets it back to 1 after each
// command, so a count applies once and a command without one runs a single step. A count of 0
// makes the repeat loops do nothing.
u_int
cs_count(window_copy_cmd_state *cs)
{
	return cs->wme->prefix;
}

// The argument after the command name, or null.
const char *
cs_arg(window_copy_cmd_state *cs, size_t i = 1)
{
	// argv[0] is the command name, so real arguments start at 1. Several handlers dereference the
	// result without a null test; they rely on their table row having minargs 1, which must stay
	// so.
	return cs->a->argv.size() > i ? cs->a->argv[i].c_str() : nullptr;
}

std::string
cs_word_separators(window_copy_cmd_state *cs)
{
	// A command can run without a session, in which case the separators come from the global
	// session options.
	options *oo = cs->s != nullptr ? cs->s->options : global_s_options;
	return options_get_string(oo, "word-separators");
}

// The buffer-name prefix argument, expanded as a format; empty for none.
std::string
cs_prefix(window_copy_cmd_state *cs, size_t i)
{
	const char *arg = cs_arg(cs, i);
	if (arg == nullptr)
		return {};
	// The format is expanded against the client, session, winlink and pane of this command.
	// Callers expand it before they move the cursor or change the selection, so the buffer name
	// reflects the state the user saw.
	return format_single(nullptr, arg, cs->c, cs->s, cs->wl, cs->wme->wp);
}

// A missing prefix argument and one that expands to nothing both become null here. The pointer is
// into the string passed in, so the caller has to keep that string alive until the copy is done.
const char *
prefix_or_null(const std::string &prefix)
{
	return prefix.empty() ? nullptr : prefix.c_str();
}

// A motion once for each count of the prefix.
action
cmd_repeat(window_copy_cmd_state *cs, void (*step)(window_mode_entry *))
{
	for (u_int n = cs_count(cs); n != 0; n--)
		step(cs->wme);
	// nothing means window_copy_command adds no redraw of its own, except when it drops or changes
	// search marks, so the step functions have to repaint whatever they move.
	return action::nothing;
}

// A line up or down (or the view only, with scroll_only) for each count.
action
cmd_repeat_lines(window_copy_cmd_state *cs,
    void (*step)(window_mode_entry *, bool), bool scroll_only)
{
	for (u_int n = cs_count(cs); n != 0; n--)
		step(cs->wme, scroll_only);
	return action::nothing;
}

// A step that may end early (false) for each count.
action
cmd_repeat_while(window_copy_cmd_state *cs, bool (*step)(window_mode_entry *))
{
	for (u_int n = cs_count(cs); n != 0; n--) {
		// The rest of the count is dropped at the first failure: with a count of 5 and a second
		// step that returns false, step is called twice.
		if (!step(cs->wme))
			break;
	}
	return action::nothing;
}

action
cmd_append_selection(window_copy_cmd_state *cs)
{
	// Without a session nothing is appended, but the selection is still cleared. The append has to
	// come first because clearing removes what it would read.
	if (cs->s != nullptr)
		window_copy_append_selection(cs->wme);
	window_copy_clear_selection(cs->wme);
	return action::redraw;
}

action
cmd_append_selection_and_cancel(window_copy_cmd_state *cs)
{
	// The inner result is dropped: leaving the mode takes the place of the redraw it asks for.
	cmd_append_selection(cs);
	return action::cancel;
}

action
cmd_back_to_indentation(window_copy_cmd_state *cs)
{
	window_copy_cursor_back_to_indentation(cs->wme);
	return action::nothing;
}

action
cmd_begin_selection(window_copy_cmd_state *cs)
{
	window_copy_mode_data *data = cs_data(cs);
	// A mouse press is handed over whole: window_copy_start_drag places the cursor, starts or
	// continues the selection and redraws, so nothing is left to do here. It also decides itself
	// whether a word or line selection is kept, which is why selflag is not reset on this path.
	if (cs->m != nullptr) {
		window_copy_start_drag(cs->c, cs->m);
		return action::nothing;
	}
	// From the keyboard a new selection starts plain, so flags left by an earlier select-word or
	// select-line must not carry over into it.
	data->lineflag = window_copy_line_sel::none;
	data->selflag = window_copy_unit::character;
	window_copy_start_selection(cs->wme);
	return action::redraw;
}

// Shared by the top, middle and bottom line commands. Rows count from 0 at the top of the view,
// which does not scroll. The cursor is set directly, so the selection has to be updated after it
// and the whole screen redrawn.
action
cmd_to_row(window_copy_cmd_state *cs, u_int row)
{
	window_copy_mode_data *data = cs_data(cs);
	data->cx = 0;
	data->cy = row;
	window_copy_update_selection(cs->wme, true, false);
	return action::redraw;
}

action
cmd_top_line(window_copy_cmd_state *cs)
{
	return cmd_to_row(cs, 0);
}

action
cmd_middle_line(window_copy_cmd_state *cs)
{
	// Rows run from 0 to the height less one, so 24 rows give (24 - 1) / 2 = 11 and 25 rows give
	// 12, the exact middle. An even height takes the upper of the two middle rows.
	return cmd_to_row(cs, (screen_size_y(&cs_data(cs)->screen) - 1) / 2);
}

action
cmd_bottom_line(window_copy_cmd_state *cs)
{
	return cmd_to_row(cs, screen_size_y(&cs_data(cs)->screen) - 1);
}

action
cmd_cancel(window_copy_cmd_state *)
{
	return action::cancel;
}

action
cmd_clear_selection(window_copy_cmd_state *cs)
{
	window_copy_clear_selection(cs->wme);
	return action::redraw;
}

// The selection from the cursor to the end of the line n - 1 lines down,
// copied; leaves the mode when it could copy.
action
cmd_copy_to_end(window_copy_cmd_state *cs, const std::string &prefix)
{
	window_copy_start_selection(cs->wme);
	// The cursor is already on the first line, so the loop runs one time fewer than the count: 3
	// moves down twice and copies through the end of the third line. Counts of 0 and 1 both stay
	// on the current line.
	for (u_int n = cs_count(cs); n > 1; n--)
		window_copy_cursor_down(cs->wme, false);
	window_copy_cursor_end_of_line(cs->wme);
	// With no session nothing is copied, so the mode stays up and the new selection is redrawn for
	// the user to see.
	if (cs->s != nullptr) {
		window_copy_copy_selection(cs->wme, prefix_or_null(prefix));
		return action::cancel;
	}
	return action::redraw;
}

action
cmd_copy_end_of_line(window_copy_cmd_state *cs)
{
	return cmd_copy_to_end(cs, cs_prefix(cs, 1));
}

action
cmd_copy_line(window_copy_cmd_state *cs)
{
	// The prefix is expanded before the cursor goes to the start of the line. From there the work
	// is the same as copy-end-of-line, so a count of 3 takes this whole line and the two below it.
	std::string prefix = cs_prefix(cs, 1);
	cs_data(cs)->selflag = window_copy_unit::character;
	window_copy_cursor_start_of_line(cs->wme);
	return cmd_copy_to_end(cs, prefix);
}

action
cmd_copy_pipe_no_clear(window_copy_cmd_state *cs)
{
	// The shell command is the first argument and the buffer prefix the second, unlike the
	// copy-selection commands, where the prefix comes first. An empty command or a missing session
	// makes this do nothing at all, without an error.
	if (cs->s != nullptr && *cs_arg(cs) != '\0') {
		std::string prefix = cs_prefix(cs, 2);
		window_copy_copy_pipe(cs->wme, cs->c, cs->s, cs->wl,
		    prefix_or_null(prefix), cs_arg(cs));
	}
	return action::nothing;
}

// The three pipe commands are layers: the first copies, this one also clears the selection, and
// the last also leaves the mode. The selection is cleared even when the command was empty and
// nothing was copied.
action
cmd_copy_pipe(window_copy_cmd_state *cs)
{
	cmd_copy_pipe_no_clear(cs);
	window_copy_clear_selection(cs->wme);
	return action::redraw;
}

action
cmd_copy_pipe_and_cancel(window_copy_cmd_state *cs)
{
	cmd_copy_pipe(cs);
	return action::cancel;
}

// The base of the three copy-selection commands, layered like the pipe ones. The selection stays
// on the screen, so the user can go on to extend it or copy it again.
action
cmd_copy_selection_no_clear(window_copy_cmd_state *cs)
{
	std::string prefix = cs_prefix(cs, 1);
	if (cs->s != nullptr)
		window_copy_copy_selection(cs->wme, prefix_or_null(prefix));
	return action::nothing;
}

action
cmd_copy_selection(window_copy_cmd_state *cs)
{
	cmd_copy_selection_no_clear(cs);
	window_copy_clear_selection(cs->wme);
	return action::redraw;
}

action
cmd_copy_selection_and_cancel(window_copy_cmd_state *cs)
{
	cmd_copy_selection(cs);
	return action::cancel;
}

action
cmd_cursor_down(window_copy_cmd_state *cs)
{
	return cmd_repeat_lines(cs, window_copy_cursor_down, false);
}

action
cmd_cursor_down_and_cancel(window_copy_cmd_state *cs)
{
	window_copy_mode_data *data = cs_data(cs);
	u_int cy = data->cy;
	cmd_cursor_down(cs);
	// An unchanged row alone is not enough, since the view may have scrolled under a cursor that
	// stayed on its row. oy is how many lines the view sits above the bottom, so the mode is left
	// only when the row is the same and there is nothing further down to show.
	if (cy == data->cy && data->oy == 0)
		return action::cancel;
	return action::nothing;
}

action
cmd_cursor_left(window_copy_cmd_state *cs)
{
	return cmd_repeat(cs, window_copy_cursor_left);
}

action
cmd_cursor_right(window_copy_cmd_state *cs)
{
	return cmd_repeat(cs, window_copy_cursor_right);
}

action
cmd_cursor_up(window_copy_cmd_state *cs)
{
	return cmd_repeat_lines(cs, window_copy_cursor_up, false);
}

action
cmd_end_of_line(window_copy_cmd_state *cs)
{
	window_copy_cursor_end_of_line(cs->wme);
	return action::nothing;
}

// Scrolls the view to a number of lines above the bottom; the cursor keeps its row and column on
// the screen. With 100 lines of history, 0 is the bottom, 30 scrolls up 30 lines, and both 500 and
// -1 go to the top.
action
cmd_goto_line(window_copy_cmd_state *cs)
{
	window_copy_mode_data *data = cs_data(cs);
	const char *arg = cs_arg(cs);
	if (*arg == '\0')
		return action::nothing;
	char *end;
	// strtoll reports overflow only through errno and does not clear it on success, so an old
	// value would make a good number look bad.
	errno = 0;
	long long n = strtoll(arg, &end, 10);
	// Trailing text such as "12x", numbers below -1 and numbers above INT_MAX leave the view where
	// it is.
	if (*end != '\0' || errno != 0 || n < -1 || n > INT_MAX)
		return action::nothing;

	u_int hsize = screen_hsize(data->backing);
	// The sign is tested before the cast, because -1 as a u_int would be a huge number.
	data->oy = n >= 0 && (u_int)n <= hsize ? (u_int)n : hsize;
	window_copy_update_selection(cs->wme, true, false);
	return action::redraw;
}

action
cmd_page(window_copy_cmd_state *cs, bool half, bool down, bool cancel)
{
	window_copy_mode_data *data = cs_data(cs);
	for (u_int n = cs_count(cs); n != 0; n--) {
		// Paging up has no end that leaves the mode, so cancel matters only on the way down. There
		// a true result from window_copy_pagedown1 drops the rest of the count and asks to leave.
		// The mode's own scroll_exit has the same effect as cancel, even for plain page-down.
		if (!down)
			window_copy_pageup1(cs->wme, half);
		else if (window_copy_pagedown1(cs->wme, half,
		    cancel || data->scroll_exit))
			return action::cancel;
	}
	return action::nothing;
}

action
cmd_halfpage_down(window_copy_cmd_state *cs)
{
	return cmd_page(cs, true, true, false);
}

action
cmd_halfpage_down_and_cancel(window_copy_cmd_state *cs)
{
	return cmd_page(cs, true, true, true);
}

action
cmd_halfpage_up(window_copy_cmd_state *cs)
{
	return cmd_page(cs, true, false, false);
}

action
cmd_page_down(window_copy_cmd_state *cs)
{
	return cmd_page(cs, false, true, false);
}

action
cmd_page_down_and_cancel(window_copy_cmd_state *cs)
{
	return cmd_page(cs, false, true, true);
}

action
cmd_page_up(window_copy_cmd_state *cs)
{
	return cmd_page(cs, false, false, false);
}

action
cmd_history_bottom(window_copy_cmd_state *cs)
{
	window_copy_mode_data *data = cs_data(cs);
	u_int sy = screen_size_y(&data->screen);
	u_int hsize = screen_hsize(data->backing);

	// This test needs the old cursor line, so it has to come before cy and oy change. Swapping the
	// ends here keeps the selection consistent when the cursor is about to jump from one end to
	// the far side.
	if (data->lineflag == window_copy_line_sel::right_left &&
	    window_copy_cursor_line(data) == data->endsely)
		window_copy_other_end(cs->wme);

	data->cy = sy - 1;
	data->cx = window_copy_find_length(data, hsize + sy - 1);
	data->oy = 0;

	window_copy_remark(cs->wme);
	window_copy_update_selection(cs->wme, true, false);
	return action::redraw;
}

action
cmd_history_top(window_copy_cmd_state *cs)
{
	window_copy_mode_data *data = cs_data(cs);

	// The mirror of the test in cmd_history_bottom: the opposite direction and the other end of
	// the selection, again before the cursor moves.
	if (data->lineflag == window_copy_line_sel::left_right &&
	    window_copy_cursor_line(data) == data->sely)
		window_copy_other_end(cs->wme);

	data->cx = 0;
	data->cy = 0;
	// Scrolling up by the full history size puts the oldest line on row 0, where the cursor now
	// is.
	data->oy = screen_hsize(data->backing);

	window_copy_remark(cs->wme);
	window_copy_update_selection(cs->wme, true, false);
	return action::redraw;
}

// The jump to the remembered character, once for each count.
action
cmd_jump_times(window_copy_cmd_state *cs, window_copy_jump type)
{
	for (u_int n = cs_count(cs); n != 0; n--)
		window_copy_cursor_jump(cs->wme, type);
	return action::nothing;
}

action
cmd_jump(window_copy_cmd_state *cs, window_copy_jump type)
{
	window_copy_mode_data *data = cs_data(cs);
	const char *arg = cs_arg(cs);
	// An empty argument returns before anything is stored, so the last jump can still be repeated
	// with jump-again.
	if (*arg == '\0')
		return action::nothing;
	// Both values stay in the mode data after the jump, which is how jump-again and jump-reverse
	// repeat it without an argument. Only the first byte of the argument is kept.
	data->jumptype = type;
	data->jumpchar = *arg;
	return cmd_jump_times(cs, type);
}

action
cmd_jump_backward(window_copy_cmd_state *cs)
{
	return cmd_jump(cs, window_copy_jump::backward);
}

action
cmd_jump_forward(window_copy_cmd_state *cs)
{
	return cmd_jump(cs, window_copy_jump::forward);
}

action
cmd_jump_to_backward(window_copy_cmd_state *cs)
{
	return cmd_jump(cs, window_copy_jump::to_backward);
}

action
cmd_jump_to_forward(window_copy_cmd_state *cs)
{
	return cmd_jump(cs, window_copy_jump::to_forward);
}

// Swaps the direction and keeps the kind, so a to_forward jump becomes to_backward rather than
// backward. The result is not stored by the caller: using jump-reverse twice goes the same way
// both times, and jump-again still follows the original direction. With no jump made yet, none
// stays none.
window_copy_jump
window_copy_jump_reverse(window_copy_jump type)
{
	switch (type) {
	case window_copy_jump::forward:
		return window_copy_jump::backward;
	case window_copy_jump::backward:
		return window_copy_jump::forward;
	case window_copy_jump::to_forward:
		return window_copy_jump::to_backward;
	case window_copy_jump::to_backward:
		return window_copy_jump::to_forward;
	case window_copy_jump::none:
		break;
	}
	return window_copy_jump::none;
}

action
cmd_jump_again(window_copy_cmd_state *cs)
{
	return cmd_jump_times(cs, cs_data(cs)->jumptype);
}

action
cmd_jump_reverse(window_copy_cmd_state *cs)
{
	return cmd_jump_times(cs,
	    window_copy_jump_reverse(cs_data(cs)->jumptype));
}

action
cmd_next_matching_bracket(window_copy_cmd_state *cs)
{
	return cmd_repeat_while(cs, window_copy_cursor_next_matching_bracket);
}

action
cmd_previous_matching_bracket(window_copy_cmd_state *cs)
{
	return cmd_repeat_while(cs, window_copy_cursor_previous_matching_bracket);
}

action
cmd_next_paragraph(window_copy_cmd_state *cs)
{
	return cmd_repeat(cs, window_copy_next_paragraph);
}

action
cmd_previous_paragraph(window_copy_cmd_state *cs)
{
	return cmd_repeat(cs, window_copy_previous_paragraph);
}

// The space and word commands share this walk and differ only in the separators: a single space
// for one, the word-separators option for the other. The same split is used for word ends and for
// moving backwards.
action
cmd_next_word_with(window_copy_cmd_state *cs, const std::string &ws)
{
	for (u_int n = cs_count(cs); n != 0; n--)
		window_copy_cursor_next_word(cs->wme, ws);
	return action::nothing;
}

action
cmd_next_space(window_copy_cmd_state *cs)
{
	return cmd_next_word_with(cs, " ");
}

action
cmd_next_word(window_copy_cmd_state *cs)
{
	return cmd_next_word_with(cs, cs_word_separators(cs));
}

action
cmd_next_word_end_with(window_copy_cmd_state *cs, const std::string &ws)
{
	for (u_int n = cs_count(cs); n != 0; n--)
		window_copy_cursor_next_word_end(cs->wme, ws, false);
	return action::nothing;
}

action
cmd_next_space_end(window_copy_cmd_state *cs)
{
	return cmd_next_word_end_with(cs, " ");
}

action
cmd_next_word_end(window_copy_cmd_state *cs)
{
	return cmd_next_word_end_with(cs, cs_word_separators(cs));
}

action
cmd_previous_word_with(window_copy_cmd_state *cs, const std::string &ws)
{
	for (u_int n = cs_count(cs); n != 0; n--)
		window_copy_cursor_previous_word(cs->wme, ws, true);
	return action::nothing;
}

action
cmd_previous_space(window_copy_cmd_state *cs)
{
	return cmd_previous_word_with(cs, " ");
}

action
cmd_previous_word(window_copy_cmd_state *cs)
{
	return cmd_previous_word_with(cs, cs_word_separators(cs));
}

action
cmd_other_end(window_copy_cmd_state *cs)
{
	cs_data(cs)->selflag = window_copy_unit::character;
	// Two swaps cancel out, so only an odd count has an effect: 3 swaps once and 4 not at all.
	// selflag goes back to character either way.
	if (cs_count(cs) % 2 != 0)
		window_copy_other_end(cs->wme);
	return action::nothing;
}

action
cmd_rectangle_toggle(window_copy_cmd_state *cs)
{
	window_copy_mode_data *data = cs_data(cs);
	// A rectangle and a line selection exclude each other, so toggling ends any line selection.
	data->lineflag = window_copy_line_sel::none;
	data->rectflag = !data->rectflag;
	// The cursor may not stay beyond the text of its line: at column 40 on a line of length 12 it
	// is moved to column 12. This is done when switching either way, before the selection is
	// updated to the cursor.
	u_int px = window_copy_find_length(data, window_copy_cursor_line(data));
	if (data->cx > px)
		window_copy_update_cursor(cs->wme, px, data->cy);
	window_copy_update_selection(cs->wme, true, false);
	return action::redraw;
}

// Scrolls the view down; leaves the mode at the bottom when cancel or
// the mode's scroll_exit asks to.
action
cmd_scroll_down_to(window_copy_cmd_state *cs, bool cancel)
{
	window_copy_mode_data *data = cs_data(cs);
	cmd_repeat_lines(cs, window_copy_cursor_down, true);
	// Tested once after the whole count, not at each step. A view that was already at the bottom
	// therefore asks to leave as well.
	if ((cancel || data->scroll_exit) && data->oy == 0)
		return action::cancel;
	return action::nothing;
}

action
cmd_scroll_down(window_copy_cmd_state *cs)
{
	return cmd_scroll_down_to(cs, false);
}

action
cmd_scroll_down_and_cancel(window_copy_cmd_state *cs)
{
	return cmd_scroll_down_to(cs, true);
}

action
cmd_scroll_up(window_copy_cmd_state *cs)
{
	return cmd_repeat_lines(cs, window_copy_cursor_up, true);
}

action
cmd_select_line(window_copy_cmd_state *cs)
{
	// The count is passed on as a number of lines rather than looped over, so one call makes the
	// whole selection.
	window_copy_select_line(cs->wme, cs_count(cs));
	return action::redraw;
}

action
cmd_select_word(window_copy_cmd_state *cs)
{
	window_copy_select_word(cs->wme, cs->s);
	return action::redraw;
}

action
cmd_start_of_line(window_copy_cmd_state *cs)
{
	window_copy_cursor_start_of_line(cs->wme);
	return action::nothing;
}

// Clears only the flags that describe how the selection is being extended. The selection itself is
// left alone, so it can still be copied afterwards.
action
cmd_stop_selection(window_copy_cmd_state *cs)
{
	window_copy_mode_data *data = cs_data(cs);
	data->cursordrag = window_copy_drag::none;
	data->lineflag = window_copy_line_sel::none;
	data->selflag = window_copy_unit::character;
	return action::nothing;
}

// Names are matched exactly from the top and the first match ends the search, so they must be
// unique but need no order. The commands that may leave the mode by name have motion false, as do
// the bracket commands, so they drop search marks even under vi keys. A handler that reads its
// argument without a null test needs minargs of at least 1.
constexpr window_copy_cmd_entry window_copy_cmd_table[] = {
	{ "append-selection", 0, 0, false, cmd_append_selection },
	{ "append-selection-and-cancel", 0, 0, false,
	    cmd_append_selection_and_cancel },
	{ "back-to-indentation", 0, 0, false, cmd_back_to_indentation },
	{ "begin-selection", 0, 0, false, cmd_begin_selection },
	{ "bottom-line", 0, 0, true, cmd_bottom_line },
	{ "cancel", 0, 0, false, cmd_cancel },
	{ "clear-selection", 0, 0, false, cmd_clear_selection },
	{ "copy-end-of-line", 0, 1, false, cmd_copy_end_of_line },
	{ "copy-line", 0, 1, false, cmd_copy_line },
	{ "copy-pipe-no-clear", 1, 2, false, cmd_copy_pipe_no_clear },
	{ "copy-pipe", 1, 2, false, cmd_copy_pipe },
	{ "copy-pipe-and-cancel", 1, 2, false, cmd_copy_pipe_and_cancel },
	{ "copy-selection-no-clear", 0, 1, false,
	    cmd_copy_selection_no_clear },
	{ "copy-selection", 0, 1, false, cmd_copy_selection },
	{ "copy-selection-and-cancel", 0, 1, false,
	    cmd_copy_selection_and_cancel },
	{ "cursor-down", 0, 0, true, cmd_cursor_down },
	{ "cursor-down-and-cancel", 0, 0, false, cmd_cursor_down_and_cancel },
	{ "cursor-left", 0, 0, true, cmd_cursor_left },
	{ "cursor-right", 0, 0, true, cmd_cursor_right },
	{ "cursor-up", 0, 0, true, cmd_cursor_up },
	{ "end-of-line", 0, 0, true, cmd_end_of_line },
	{ "goto-line", 1, 1, true, cmd_goto_line },
	{ "halfpage-down", 0, 0, true, cmd_halfpage_down },
	{ "halfpage-down-and-cancel", 0, 0, false,
	    cmd_halfpage_down_and_cancel },
	{ "halfpage-up", 0, 0, true, cmd_halfpage_up },
	{ "history-bottom", 0, 0, true, cmd_history_bottom },
	{ "history-top", 0, 0, true, cmd_history_top },
	{ "jump-again", 0, 0, true, cmd_jump_again },
	{ "jump-backward", 1, 1, true, cmd_jump_backward },
	{ "jump-forward", 1, 1, true, cmd_jump_forward },
	{ "jump-reverse", 0, 0, true, cmd_jump_reverse },
	{ "jump-to-backward", 1, 1, true, cmd_jump_to_backward },
	{ "jump-to-forward", 1, 1, true, cmd_jump_to_forward },
	{ "middle-line", 0, 0, true, cmd_middle_line },
	{ "next-matching-bracket", 0, 0, false, cmd_next_matching_bracket },
	{ "next-paragraph", 0, 0, true, cmd_next_paragraph },
	{ "next-space", 0, 0, true, cmd_next_space },
	{ "next-space-end", 0, 0, true, cmd_next_space_end },
	{ "next-word", 0, 0, true, cmd_next_word },
	{ "next-word-end", 0, 0, true, cmd_next_word_end },
	{ "other-end", 0, 0, true, cmd_other_end },
	{ "page-down", 0, 0, true, cmd_page_down },
	{ "page-down-and-cancel", 0, 0, false, cmd_page_down_and_cancel },
	{ "page-up", 0, 0, true, cmd_page_up },
	{ "previous-matching-bracket", 0, 0, false,
	    cmd_previous_matching_bracket },
	{ "previous-paragraph", 0, 0, true, cmd_previous_paragraph },
	{ "previous-space", 0, 0, true, cmd_previous_space },
	{ "previous-word", 0, 0, true, cmd_previous_word },
	{ "rectangle-toggle", 0, 0, false, cmd_rectangle_toggle },
	{ "scroll-down", 0, 0, true, cmd_scroll_down },
	{ "scroll-down-and-cancel", 0, 0, false, cmd_scroll_down_and_cancel },
	{ "scroll-up", 0, 0, true, cmd_scroll_up },
	{ "search-again", 0, 0, false, window_copy_cmd_search_again },
	{ "search-backward", 0, 1, false, window_copy_cmd_search_backward },
	{ "search-backward-text", 0, 1, false,
	    window_copy_cmd_search_backward_text },
	{ "search-backward-incremental", 1, 1, false,
	    window_copy_cmd_search_backward_incremental },
	{ "search-forward", 0, 1, false, window_copy_cmd_search_forward },
	{ "search-forward-text", 0, 1, false,
	    window_copy_cmd_search_forward_text },
	{ "search-forward-incremental", 1, 1, false,
	    window_copy_cmd_search_forward_incremental },
	{ "search-reverse", 0, 0, false, window_copy_cmd_search_reverse },
	{ "select-line", 0, 0, false, cmd_select_line },
	{ "select-word", 0, 0, false, cmd_select_word },
	{ "start-of-line", 0, 0, true, cmd_start_of_line },
	{ "stop-selection", 0, 0, false, cmd_stop_selection },
	{ "top-line", 0, 0, true, cmd_top_line },
};
// Adding or removing a row means changing this number too, or the build stops.
static_assert(std::size(window_copy_cmd_table) == 65);

} // namespace

// Moves the cursor to the mouse, runs the named handler, settles the search marks, resets the
// count and only then acts on the result. Handlers return what they want done instead of leaving
// the mode themselves, so the mode data stays usable until the end.
void
window_copy_command(window_mode_entry *wme, client *c, session *s,
    winlink *wl, args *a, mouse_event *m)
{
	window_copy_mode_data *data = window_copy_data(wme);
	window_pane *wp = wme->wp;

	if (a->argv.empty())
		return;
	// Done before the lookup so that the handler acts at the pointer, not at the old cursor
	// position.
	window_copy_mouse_cursor(m);

	std::string_view name = a->argv[0];
	int argc = (int)a->argv.size() - 1;
	action result = action::nothing;
	bool motion = false;
	for (const window_copy_cmd_entry &e : window_copy_cmd_table) {
		if (name != e.name)
			continue;
		// An unknown name or a wrong number of arguments runs nothing, but still goes on below
		// with motion false: marks are dropped and the count is reset.
		if (argc >= e.minargs && argc <= e.maxargs) {
			window_copy_cmd_state cs = { wme, a, m, c, s, wl };
			result = e.f(&cs);
			motion = e.motion;
		}
		break;
	}

	// Marks belong to the search that made them: anything else drops
	// them, but vi motions only forget which match is current.
	if (!name.starts_with("search-") && data->searchmark.has_value()) {
		// The test above is on the name itself, so a new search command must start with "search-"
		// or it would lose the marks it has just made.
		bool vi = window_copy_keys(wme) == 1;
		if (!vi || !motion) {
			window_copy_clear_marks(wme);
			data->searchx = data->searchy = -1;
			// Dropped marks have to disappear from the screen, so nothing is raised to redraw; a
			// cancel is left to stand.
			if (result == action::nothing)
				result = action::redraw;
		} else if (data->searchthis != -1) {
			// -1 stands for no current match. The marks stay, and the redraw shows them without
			// one singled out.
			data->searchthis = -1;
			result = action::redraw;
		} else if (result == action::nothing)
			result = action::redraw;
	}

	// This has to come before the mode is left, since the pane owns the entry and may free it in
	// window_pane_reset_mode. The pane pointer was taken from the entry earlier for the same
	// reason.
	wme->prefix = 1;
	if (result == action::cancel)
		window_pane_reset_mode(wp);
	else if (result == action::redraw)
		window_copy_redraw_screen(wme);
}
