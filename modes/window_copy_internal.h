// Shared by copy mode's own files: the mode data and the operations one
// part of the mode uses from another (drawing and scrolling in
// window_copy.cpp, commands and motions in window_copy_cmd.cpp and
// window_copy_motion.cpp, selection and copying in window_copy_select.cpp,
// searching in window_copy_search.cpp).
//
// Positions on the backing screen are (column, line index): line 0 is the
// oldest history line, line hsize + sy - 1 the last visible one. The mode
// screen shows lines hsize - oy to hsize - oy + sy - 1; the cursor (cx, cy)
// is on the mode screen.
#pragma once

#include "modes/window_copy.h"
#include "server/event_owner.h"
#include "server/window_pane.h"
#include "terminal/screen.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct args;
struct grid_cell;
struct screen_write_ctx;
struct session;
struct winlink;

enum class window_copy_drag { none, end, start };
enum class window_copy_line_sel { none, left_right, right_left };
enum class window_copy_unit { character, word, line };
enum class window_copy_search_dir { none, up, down };
enum class window_copy_jump { none, forward, backward, to_forward, to_backward };

struct window_copy_mode_data {
	struct screen screen;			// what the pane shows
	struct screen *backing = nullptr;	// the pane's base screen, or owned
	std::unique_ptr<struct screen> owned;	// view mode's backing
	bool backing_written = false;

	u_int oy = 0;

	u_int selx = 0, sely = 0;
	u_int endselx = 0, endsely = 0;
	window_copy_drag cursordrag = window_copy_drag::none;

	int modekeys = 0;	// "mode-keys" when the mode started
	window_copy_line_sel lineflag = window_copy_line_sel::none;
	bool rectflag = false;
	bool scroll_exit = false;
	bool hide_position = false;

	window_copy_unit selflag = window_copy_unit::character;
	std::string ws;		// separators of the last word selection
	bool ws_set = false;
	u_int dx = 0, dy = 0;
	u_int selrx = 0, selry = 0;
	u_int endselrx = 0, endselry = 0;

	u_int cx = 0, cy = 0;
	u_int lastcx = 0, lastsx = 0;

	window_copy_search_dir searchtype = window_copy_search_dir::none;
	bool searchregex = false;
	std::optional<std::string> searchstr;
	std::optional<std::vector<bool>> searchmark;	// bit y * sx + x
	u_int searchcount = 0;
	int searchthis = -1;
	int searchx = -1, searchy = -1, searcho = -1;
	bool timeout = false;

	window_copy_jump jumptype = window_copy_jump::none;
	char jumpchar = 0;

	unique_event dragtimer;
};

// What a command handler gets.
struct window_copy_cmd_state {
	window_mode_entry *wme;
	args *a;
	mouse_event *m;
	client *c;
	session *s;
	winlink *wl;
};

enum class window_copy_cmd_action { nothing, redraw, cancel };

inline window_copy_mode_data *
window_copy_data(window_mode_entry *wme)
{
	return static_cast<window_copy_mode_data *>(wme->data);
}

// Where the cursor is and what is around it.
u_int window_copy_cursor_line(const window_copy_mode_data *data);
u_int window_copy_find_length(window_copy_mode_data *data, u_int py);
bool window_copy_in_set(window_copy_mode_data *data, u_int px, u_int py,
    const std::string &set);
// The "mode-keys" value now (extraction and word ends read it now, not
// when the mode started).
int window_copy_keys(window_mode_entry *wme);
// The default cell in "mode-style", colours as they are.
void window_copy_mode_cell(window_mode_entry *wme, grid_cell *gc);

// Drawing (window_copy.cpp).
void window_copy_write_line(window_mode_entry *wme, screen_write_ctx *ctx,
    u_int py);
void window_copy_redraw_lines(window_mode_entry *wme, u_int py, u_int ny);
void window_copy_redraw_screen(window_mode_entry *wme);
void window_copy_update_cursor(window_mode_entry *wme, u_int cx, u_int cy);
// One line into the history (oy + 1) or towards the bottom (oy - 1).
void window_copy_scroll_back(window_mode_entry *wme);
void window_copy_scroll_forward(window_mode_entry *wme);
void window_copy_scroll_to(window_mode_entry *wme, u_int px, u_int py);
// After the view moved: the marks, the selection and the whole screen.
void window_copy_view_moved(window_mode_entry *wme);
// Recomputes the marks when there are some and the last marking did not
// time out.
void window_copy_remark(window_mode_entry *wme);

// Motions (window_copy_motion.cpp).
void window_copy_cursor_up(window_mode_entry *wme, bool scroll_only);
void window_copy_cursor_down(window_mode_entry *wme, bool scroll_only);
void window_copy_cursor_left(window_mode_entry *wme);
void window_copy_cursor_right(window_mode_entry *wme);
void window_copy_cursor_start_of_line(window_mode_entry *wme);
void window_copy_cursor_end_of_line(window_mode_entry *wme);
void window_copy_cursor_back_to_indentation(window_mode_entry *wme);
void window_copy_cursor_next_word(window_mode_entry *wme,
    const std::string &separators);
void window_copy_cursor_next_word_end(window_mode_entry *wme,
    const std::string &separators, bool no_reset);
void window_copy_cursor_next_word_end_pos(window_mode_entry *wme,
    const std::string &separators, u_int *ppx, u_int *ppy);
void window_copy_cursor_previous_word(window_mode_entry *wme,
    const std::string &separators, bool already);
void window_copy_cursor_previous_word_pos(window_mode_entry *wme,
    const std::string &separators, u_int *ppx, u_int *ppy);
void window_copy_cursor_jump(window_mode_entry *wme, window_copy_jump type);
void window_copy_pageup1(window_mode_entry *wme, bool half);
bool window_copy_pagedown1(window_mode_entry *wme, bool half,
    bool scroll_exit);
void window_copy_next_paragraph(window_mode_entry *wme);
void window_copy_previous_paragraph(window_mode_entry *wme);
// One step each; false on an empty line, which ends the command.
bool window_copy_cursor_next_matching_bracket(window_mode_entry *wme);
bool window_copy_cursor_previous_matching_bracket(window_mode_entry *wme);

// The mouse (window_copy_drag.cpp): a command's mouse event first moves
// the cursor of the copy or view mode under it.
void window_copy_mouse_cursor(mouse_event *m);

// Selection and copying (window_copy_select.cpp).
void window_copy_start_selection(window_mode_entry *wme);
void window_copy_clear_selection(window_mode_entry *wme);
bool window_copy_update_selection(window_mode_entry *wme, bool may_redraw,
    bool no_reset);
void window_copy_other_end(window_mode_entry *wme);
void window_copy_select_word(window_mode_entry *wme, session *s);
void window_copy_select_line(window_mode_entry *wme, u_int n);
// The selected text; none without a selection.
std::optional<std::string> window_copy_get_selection(window_mode_entry *wme);
void window_copy_copy_buffer(window_mode_entry *wme, const char *prefix,
    std::string text);
void window_copy_copy_selection(window_mode_entry *wme, const char *prefix);
void window_copy_copy_pipe(window_mode_entry *wme, client *c, session *s,
    winlink *wl, const char *prefix, const std::string &command);
void window_copy_append_selection(window_mode_entry *wme);

// Searching (window_copy_search.cpp).
bool window_copy_search(window_mode_entry *wme, bool forward, bool regex);
bool window_copy_search_marks(window_mode_entry *wme, bool regex);
void window_copy_clear_marks(window_mode_entry *wme);
// The search commands; the table in window_copy_cmd.cpp names them.
window_copy_cmd_action window_copy_cmd_search_again(window_copy_cmd_state *cs);
window_copy_cmd_action window_copy_cmd_search_reverse(
    window_copy_cmd_state *cs);
window_copy_cmd_action window_copy_cmd_search_backward(
    window_copy_cmd_state *cs);
window_copy_cmd_action window_copy_cmd_search_backward_text(
    window_copy_cmd_state *cs);
window_copy_cmd_action window_copy_cmd_search_forward(
    window_copy_cmd_state *cs);
window_copy_cmd_action window_copy_cmd_search_forward_text(
    window_copy_cmd_state *cs);
window_copy_cmd_action window_copy_cmd_search_backward_incremental(
    window_copy_cmd_state *cs);
window_copy_cmd_action window_copy_cmd_search_forward_incremental(
    window_copy_cmd_state *cs);

// The clock marking reads, in milliseconds (tests set their own; null
// restores the real one), and how long a marking may take.
void window_copy_set_clock(uint64_t (*clock)());
constexpr uint64_t WINDOW_COPY_SEARCH_TIMEOUT = 10000;

// The command operation, for tests and send-keys -X.
void window_copy_command(window_mode_entry *wme, client *c, session *s,
    winlink *wl, args *a, mouse_event *m);
