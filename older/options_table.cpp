// The older build's option table: 11 server, 58 session and 59 window rows.
// Beside the current options it has the colour and attribute options that
// feed the style options (each row names the style it feeds), and the
// force-width and force-height window options; it has no hooks (the older
// build keeps them in hook sets) and none of backspace, exit-empty,
// default-size, status-format and window-size.
#include "server/options_table_rows.h"
#include "terminal/colour.h"

#include <climits>
#include <iterator>

namespace {

// Colour numbers of the defaults below.
constexpr long long black = 0, green = 2, yellow = 3, default_colour = 8;

// A colour or attribute option: one part of the style option it feeds.
constexpr options_table_row
style_part_row(const char *name, options_table_type type, int scope,
    long long value, const char *style)
{
	// The style sync finds the two sides by name, so a row made here must be called "<prefix>-bg",
	// "-fg" or "-attr" and feed "<prefix>-style". For mode-bg the style field leads to mode-style;
	// from mode-style the name is cut at its last dash and "-bg" added to get back. Designated
	// initialisers have to keep the member order of options_table_row, and members left out take
	// their defaults.
	return {
		.name = name,
		.type = type,
		.scope = scope,
		.default_num = value,
		.style = style
	};
}

constexpr options_table_row
colour_row(const char *name, int scope, long long colour, const char *style)
{
	// For example, mode-bg becomes a window option of colour type with default 3, feeding
	// mode-style.
	return style_part_row(name, OPTIONS_TABLE_COLOUR, scope, colour, style);
}

constexpr options_table_row
attributes_row(const char *name, int scope, int attributes, const char *style)
{
	// The default is a set of GRID_ATTR_ bits, 0 for none, widened here from int to the row's long
	// long.
	return style_part_row(name, OPTIONS_TABLE_ATTRIBUTES, scope, attributes,
	    style);
}

constexpr options_table_row
force_row(const char *name)
{
	// Both force options are window numbers from 0 to INT_MAX with default 0, so only the name
	// differs.
	return {
		.name = name,
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_WINDOW,
		.minimum = 0,
		.maximum = INT_MAX,
		.default_num = 0
	};
}

// A current row that feeds a style option here.
constexpr options_table_row
feeding(options_table_row row, const char *style)
{
	// The row is passed by value, so the shared constant stays as it is and the table gets a
	// changed copy. Without a style name options_style_update_new returns at once, and setting
	// status-bg or status-fg would leave status-style as it was.
	row.style = style;
	return row;
}

// A current window-and-pane row: here a window option only.
constexpr options_table_row
window_only(options_table_row row)
{
	// This replaces the whole scope rather than clearing one bit, so it suits only rows that are
	// to end up as plain window options.
	row.scope = OPTIONS_TABLE_WINDOW;
	return row;
}

// Changes the text default alone; type, scope and the rest carry over. In the status-right
// default, "=21:" reaches format_trim as limit 21, which is positive and so keeps the start of the
// pane title, up to 21 columns. The row stores just the pointer, so value has to outlive the
// table, as a string literal does.
constexpr options_table_row
with_default(options_table_row row, const char *value)
{
	row.default_str = value;
	return row;
}

// Short names for the scope column of the table below; being in the unnamed namespace, they stay
// local to this file.
constexpr int S = OPTIONS_TABLE_SESSION;
constexpr int W = OPTIONS_TABLE_WINDOW;

// Here status is a plain on or off flag. Type and choices change together, since a flag has no
// list of choices to pick from; the default number still comes from the current row. The lambda is
// called on the spot so that the edited copy can be a compile-time constant.
constexpr options_table_row status_row = [] {
	options_table_row row = options_row_status;
	row.type = OPTIONS_TABLE_FLAG;
	row.choices = nullptr;
	return row;
}();

// Two changes to the current row: it becomes a window option only, and its default is 1, so
// renaming is allowed unless turned off.
constexpr options_table_row allow_rename_row = [] {
	options_table_row row = window_only(options_row_allow_rename);
	row.default_num = 1;
	return row;
}();

}

// Rows stand in three groups, server, session and window, each sorted by name except that
// window-style precedes the window-status rows. A colour or attribute row needs its style row in
// the table as well: when the set does not hold the style, options_style_update_new makes it from
// the one the chain knows, and without that it only logs and gives up. The part rows that differ
// from plain defaults are the message, mode, active border, activity and bell ones. The row with a
// null name marks the end and has to stay last.
const options_table_row options_table[] = {
	options_row_buffer_limit,
	options_row_command_alias,
	options_row_default_terminal,
	options_row_escape_time,
	options_row_exit_unattached,
	options_row_focus_events,
	options_row_history_file,
	options_row_message_limit,
	options_row_set_clipboard,
	options_row_terminal_overrides,
	options_row_user_keys,

	options_row_activity_action,
	options_row_assume_paste_time,
	options_row_base_index,
	options_row_bell_action,
	options_row_default_command,
	options_row_default_shell,
	options_row_destroy_unattached,
	options_row_detach_on_destroy,
	options_row_display_panes_active_colour,
	options_row_display_panes_colour,
	options_row_display_panes_time,
	options_row_display_time,
	options_row_history_limit,
	options_row_key_table,
	options_row_lock_after_time,
	options_row_lock_command,
	attributes_row("message-attr", S, 0, "message-style"),
	colour_row("message-bg", S, yellow, "message-style"),
	attributes_row("message-command-attr", S, 0, "message-command-style"),
	colour_row("message-command-bg", S, black, "message-command-style"),
	colour_row("message-command-fg", S, yellow, "message-command-style"),
	options_row_message_command_style,
	colour_row("message-fg", S, black, "message-style"),
	options_row_message_style,
	options_row_mouse,
	options_row_prefix,
	options_row_prefix2,
	options_row_renumber_windows,
	options_row_repeat_time,
	options_row_set_titles,
	options_row_set_titles_string,
	options_row_silence_action,
	status_row,
	attributes_row("status-attr", S, 0, "status-style"),
	feeding(options_row_status_bg, "status-style"),
	feeding(options_row_status_fg, "status-style"),
	options_row_status_interval,
	options_row_status_justify,
	options_row_status_keys,
	options_row_status_left,
	attributes_row("status-left-attr", S, 0, "status-left-style"),
	colour_row("status-left-bg", S, default_colour, "status-left-style"),
	colour_row("status-left-fg", S, default_colour, "status-left-style"),
	options_row_status_left_length,
	options_row_status_left_style,
	options_row_status_position,
	with_default(options_row_status_right,
	    " \"#{=21:pane_title}\" %H:%M %d-%b-%y"),
	attributes_row("status-right-attr", S, 0, "status-right-style"),
	colour_row("status-right-bg", S, default_colour, "status-right-style"),
	colour_row("status-right-fg", S, default_colour, "status-right-style"),
	options_row_status_right_length,
	options_row_status_right_style,
	options_row_status_style,
	with_default(options_row_update_environment,
	    "DISPLAY SSH_ASKPASS SSH_AUTH_SOCK SSH_AGENT_PID SSH_CONNECTION "
	    "WINDOWID XAUTHORITY"),
	options_row_visual_activity,
	options_row_visual_bell,
	options_row_visual_silence,
	with_default(options_row_word_separators, " -_@"),

	options_row_aggressive_resize,
	allow_rename_row,
	window_only(options_row_alternate_screen),
	options_row_automatic_rename,
	options_row_automatic_rename_format,
	options_row_clock_mode_colour,
	options_row_clock_mode_style,
	force_row("force-height"),
	force_row("force-width"),
	options_row_main_pane_height,
	options_row_main_pane_width,
	attributes_row("mode-attr", W, 0, "mode-style"),
	colour_row("mode-bg", W, yellow, "mode-style"),
	colour_row("mode-fg", W, black, "mode-style"),
	options_row_mode_keys,
	options_row_mode_style,
	options_row_monitor_activity,
	options_row_monitor_bell,
	options_row_monitor_silence,
	options_row_other_pane_height,
	options_row_other_pane_width,
	colour_row("pane-active-border-bg", W, default_colour,
	    "pane-active-border-style"),
	colour_row("pane-active-border-fg", W, green,
	    "pane-active-border-style"),
	options_row_pane_active_border_style,
	options_row_pane_base_index,
	colour_row("pane-border-bg", W, default_colour, "pane-border-style"),
	colour_row("pane-border-fg", W, default_colour, "pane-border-style"),
	options_row_pane_border_format,
	options_row_pane_border_status,
	options_row_pane_border_style,
	window_only(options_row_remain_on_exit),
	options_row_synchronize_panes,
	window_only(options_row_window_active_style),
	window_only(options_row_window_style),
	attributes_row("window-status-activity-attr", W, GRID_ATTR_REVERSE,
	    "window-status-activity-style"),
	colour_row("window-status-activity-bg", W, default_colour,
	    "window-status-activity-style"),
	colour_row("window-status-activity-fg", W, default_colour,
	    "window-status-activity-style"),
	options_row_window_status_activity_style,
	attributes_row("window-status-attr", W, 0, "window-status-style"),
	attributes_row("window-status-bell-attr", W, GRID_ATTR_REVERSE,
	    "window-status-bell-style"),
	colour_row("window-status-bell-bg", W, default_colour,
	    "window-status-bell-style"),
	colour_row("window-status-bell-fg", W, default_colour,
	    "window-status-bell-style"),
	options_row_window_status_bell_style,
	colour_row("window-status-bg", W, default_colour, "window-status-style"),
	attributes_row("window-status-current-attr", W, 0,
	    "window-status-current-style"),
	colour_row("window-status-current-bg", W, default_colour,
	    "window-status-current-style"),
	colour_row("window-status-current-fg", W, default_colour,
	    "window-status-current-style"),
	options_row_window_status_current_format,
	options_row_window_status_current_style,
	colour_row("window-status-fg", W, default_colour, "window-status-style"),
	options_row_window_status_format,
	attributes_row("window-status-last-attr", W, 0,
	    "window-status-last-style"),
	colour_row("window-status-last-bg", W, default_colour,
	    "window-status-last-style"),
	colour_row("window-status-last-fg", W, default_colour,
	    "window-status-last-style"),
	options_row_window_status_last_style,
	options_row_window_status_separator,
	options_row_window_status_style,
	options_row_wrap_search,
	options_row_xterm_keys,

	{ .name = nullptr }
};

// The 128 are 11 server, 58 session and 59 window rows, and the 1 is the closing null row. A row
// added or lost by accident stops the build, so a deliberate change has to update the number too.
static_assert(std::size(options_table) == 128 + 1);

// What the current build's options of these names steer stays as their
// current defaults: the window size follows the latest client, the server
// exits with its last session, and so on.
const options_table_row options_table_fixed[] = {
	options_row_backspace,
	options_row_default_size,
	options_row_exit_empty,
	options_row_window_size,
	{ .name = nullptr }
};
