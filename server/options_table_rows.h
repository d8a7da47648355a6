// The rows the option tables of both builds are made of: each built-in
// option's row, named after it, for the tables to list in their own order.
// Only the table files include this.
#pragma once

#include "commands/key_code.h"
#include "server/options_table.h"

// In the choice lists a row's default_num is a position counted from 0, so the 1 in
// set-clipboard's row means external. Reordering a list, or inserting a word before the end,
// changes what the numbers stand for. The closing null is the only mark of a list's length,
// because a row holds just the pointer.
inline constexpr const char *options_table_set_clipboard_list[] = {
	"off", "external", "on", nullptr
};
// Shared by activity-action, bell-action and silence-action, so a word added here becomes a choice
// for all three. bell-action starts at position 1, any; the other two start at position 3, other.
inline constexpr const char *options_table_action_list[] = {
	"none", "any", "current", "other", nullptr
};
// Each numeral sits at the position of the same value: 2 is at position 2 and 5 at position 5,
// with off at 0 and on at 1. A word inserted before them would break that match.
inline constexpr const char *options_table_status_list[] = {
	"off", "on", "2", "3", "4", "5", nullptr
};
// status-format places the chosen word directly after align=, so each word here must also be a
// valid alignment in a style.
inline constexpr const char *options_table_status_justify_list[] = {
	"left", "centre", "right", nullptr
};
// One vocabulary for two separate options: status-keys in session scope and mode-keys in window
// scope.
inline constexpr const char *options_table_keys_list[] = {
	"emacs", "vi", nullptr
};
inline constexpr const char *options_table_status_position_list[] = {
	"top", "bottom", nullptr
};
// Shared by visual-activity, visual-bell and visual-silence, which all start at position 0, off.
inline constexpr const char *options_table_visual_list[] = {
	"off", "on", "both", nullptr
};
// The words look like numbers but are choices: 12 is stored as 0 and 24 as 1, so the row's default
// of 1 means 24.
inline constexpr const char *options_table_clock_mode_style_list[] = {
	"12", "24", nullptr
};
inline constexpr const char *options_table_pane_border_status_list[] = {
	"off", "top", "bottom", nullptr
};
// The order carries meaning. window-size defaults to 3, which is latest; if the words were sorted
// alphabetically, position 3 would be smallest and the default would change silently.
inline constexpr const char *options_table_window_size_list[] = {
	"largest", "smallest", "manual", "latest", nullptr
};
// Two items only: adjacent string pieces join, and just the commas outside the quotes end an item.
// A piece may break inside a word, as defaul and t do, so a space or comma added at a break alters
// the format. Item 0 draws the left text, the window list and the right text; item 1 draws a
// centred list of panes. Inside #{W:...} the comma after the first window-status-separator block
// divides the form for ordinary windows from the form for the current window, so it must stay
// outside any inner braces.
inline constexpr const char *options_table_status_format_default[] = {
	"#[align=left range=left #{status-left-style}]"
	"#[push-default]#{T;=/#{status-left-length}:status-left}"
	"#[pop-default]#[norange default]"
	"#[list=on align=#{status-justify}]#[list=left-marker]<"
	"#[list=right-marker]>#[list=on]#{W:"
	"#[range=window|#{window_index} #{window-status-style}#{?#{&&"
	":#{window_last_flag},#{!=:#{window-status-last-style},defaul"
	"t}}, #{window-status-last-style},}#{?#{&&:#{window_bell_flag"
	"},#{!=:#{window-status-bell-style},default}}, #{window-statu"
	"s-bell-style},#{?#{&&:#{||:#{window_activity_flag},#{window_"
	"silence_flag}},#{!=:#{window-status-activity-style},default}"
	"}, #{window-status-activity-style},}}]"
	"#[push-default]#{T:window-status-format}#[pop-default]"
	"#[norange default]#{?window_end_flag,,#{window-status-separator}},"
	"#[range=window|#{window_index} list=focus #{?#{!=:#{window-s"
	"tatus-current-style},default},#{window-status-current-style}"
	",#{window-status-style}}#{?#{&&:#{window_last_flag},#{!=:#{w"
	"indow-status-last-style},default}}, #{window-status-last-sty"
	"le},}#{?#{&&:#{window_bell_flag},#{!=:#{window-status-bell-s"
	"tyle},default}}, #{window-status-bell-style},#{?#{&&:#{||:#{"
	"window_activity_flag},#{window_silence_flag}},#{!=:#{window-"
	"status-activity-style},default}}, #{window-status-activity-s"
	"tyle},}}]"
	"#[push-default]#{T:window-status-current-format}"
	"#[pop-default]"
	"#[norange list=on default]#{?window_end_flag,,#{window-status-separator}}}"
	"#[nolist align=right range=right #{status-right-style}]"
	"#[push-default]#{T;=/#{status-right-length}:status-right}"
	"#[pop-default]#[norange default]",
	"#[align=centre]#{P:#{?pane_active,#[reverse],}#{pane_index}["
	"#{pane_width}x#{pane_height}]#[default] }",
	nullptr
};

// A row names only the members it needs; the others keep the defaults of options_table_row, such
// as null choices and zero bounds. Designated initialisers must follow the order of the struct's
// members, so flags come before bounds, bounds before choices, and defaults before separator and
// pattern. Being inline, a row is one object however many table files include it. Defining a row
// here does not make it an option: a table has to list it.
inline constexpr options_table_row options_row_backspace = {
	.name = "backspace",
	.type = OPTIONS_TABLE_KEY,
	.scope = OPTIONS_TABLE_SERVER,
	.default_num = 127
};
// The minimum is 1, so zero lies outside the bounds. When bounds are edited, the default has to
// stay between them.
inline constexpr options_table_row options_row_buffer_limit = {
	.name = "buffer-limit",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SERVER,
	.minimum = 1,
	.maximum = 2147483647,
	.default_num = 50
};
// The text splits into six items. The separator is a comma alone because the values contain
// spaces: with the usual " ," the item server-info=show-messages -JT would fall apart at the
// space. The pieces join inside words, show and -messages for one, so they need no space at the
// break.
inline constexpr options_table_row options_row_command_alias = {
	.name = "command-alias",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SERVER,
	.flags = OPTIONS_TABLE_IS_ARRAY,
	.default_str =
	    "split-pane=split-window,splitp=split-window,server-info=show"
	    "-messages -JT,info=show-messages -JT,choose-window=choose-tr"
	    "ee -w,choose-session=choose-tree -s",
	.separator = ","
};
inline constexpr options_table_row options_row_default_terminal = {
	.name = "default-terminal",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SERVER,
	.default_str = "screen"
};
inline constexpr options_table_row options_row_escape_time = {
	.name = "escape-time",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SERVER,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 500
};
// Flag rows keep their state in default_num, 1 for on and 0 for off, and need neither bounds nor
// choices.
inline constexpr options_table_row options_row_exit_empty = {
	.name = "exit-empty",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_SERVER,
	.default_num = 1
};
inline constexpr options_table_row options_row_exit_unattached = {
	.name = "exit-unattached",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_SERVER,
	.default_num = 0
};
inline constexpr options_table_row options_row_focus_events = {
	.name = "focus-events",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_SERVER,
	.default_num = 0
};
inline constexpr options_table_row options_row_history_file = {
	.name = "history-file",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SERVER,
	.default_str = ""
};
// Unlike buffer-limit, zero is within the bounds here.
inline constexpr options_table_row options_row_message_limit = {
	.name = "message-limit",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SERVER,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 100
};
inline constexpr options_table_row options_row_set_clipboard = {
	.name = "set-clipboard",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SERVER,
	.choices = options_table_set_clipboard_list,
	.default_num = 1
};
// Splits at its single comma into two items, one for xterm* and one for screen*. Spaces must not
// split it, as the Ss and Se parts each have a space before their q. The doubled backslashes leave
// one backslash in the text, so \E and \007 reach the option as written characters, not as control
// bytes.
inline constexpr options_table_row options_row_terminal_overrides = {
	.name = "terminal-overrides",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SERVER,
	.flags = OPTIONS_TABLE_IS_ARRAY,
	.default_str =
	    "xterm*:XT:Ms=\\E]52;%p1%s;%p2%s\\007:Cs=\\E]12;%p1%s\\007:Cr"
	    "=\\E]112\\007:Ss=\\E[%p1%d q:Se=\\E[2 q,screen*:XT",
	.separator = ","
};
// Only a comma separates items, so a space can be part of one. A change makes options_push_changes
// rebuild the keys of each client that has CLIENT_TERMINAL set.
inline constexpr options_table_row options_row_user_keys = {
	.name = "user-keys",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SERVER,
	.flags = OPTIONS_TABLE_IS_ARRAY,
	.default_str = "",
	.separator = ","
};
inline constexpr options_table_row options_row_activity_action = {
	.name = "activity-action",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_action_list,
	.default_num = 3
};
inline constexpr options_table_row options_row_assume_paste_time = {
	.name = "assume-paste-time",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 1
};
inline constexpr options_table_row options_row_base_index = {
	.name = "base-index",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 0
};
inline constexpr options_table_row options_row_bell_action = {
	.name = "bell-action",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_action_list,
	.default_num = 1
};
inline constexpr options_table_row options_row_default_command = {
	.name = "default-command",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = ""
};
// This value goes in when options_table_create_globals runs. Start-up's own choice has to be set
// after that call, or the default would replace it.
inline constexpr options_table_row options_row_default_shell = {
	.name = "default-shell",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "/bin/sh"
};
// The fnmatch pattern wants a digit first and another digit right after an x: 80x24 passes, while
// 80 and x24 do not. The value stays a string, so code that needs the two numbers has to parse
// them.
inline constexpr options_table_row options_row_default_size = {
	.name = "default-size",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "80x24",
	.pattern = "[0-9]*x[0-9]*"
};
inline constexpr options_table_row options_row_destroy_unattached = {
	.name = "destroy-unattached",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 0
};
inline constexpr options_table_row options_row_detach_on_destroy = {
	.name = "detach-on-destroy",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 1
};
// A colour row gives its default as a number in default_num, where a style row gives text in
// default_str, so a colour name cannot be written here.
inline constexpr options_table_row options_row_display_panes_active_colour = {
	.name = "display-panes-active-colour",
	.type = OPTIONS_TABLE_COLOUR,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 1
};
inline constexpr options_table_row options_row_display_panes_colour = {
	.name = "display-panes-colour",
	.type = OPTIONS_TABLE_COLOUR,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 4
};
// The minimum is 1, so zero is not in range, whereas display-time accepts it.
inline constexpr options_table_row options_row_display_panes_time = {
	.name = "display-panes-time",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 1,
	.maximum = 2147483647,
	.default_num = 1000
};
inline constexpr options_table_row options_row_display_time = {
	.name = "display-time",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 750
};
inline constexpr options_table_row options_row_history_limit = {
	.name = "history-limit",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 2000
};
// When this changes, options_push_changes passes a null table to server_client_set_key_table for
// every client, not just for those on the session that was changed.
inline constexpr options_table_row options_row_key_table = {
	.name = "key-table",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "root"
};
inline constexpr options_table_row options_row_lock_after_time = {
	.name = "lock-after-time",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 0
};
inline constexpr options_table_row options_row_lock_command = {
	.name = "lock-command",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "lock -np"
};
// The same two colours as message-style with foreground and background exchanged. The comma
// belongs to the style's own syntax and splits nothing, because the row is not an array.
inline constexpr options_table_row options_row_message_command_style = {
	.name = "message-command-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "bg=black,fg=yellow"
};
inline constexpr options_table_row options_row_message_style = {
	.name = "message-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "bg=yellow,fg=black"
};
inline constexpr options_table_row options_row_mouse = {
	.name = "mouse",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 0
};
// A key default is a code held as a plain number, with no bounds. options_seam_key_name turns the
// code 2 into the text 2.
inline constexpr options_table_row options_row_prefix = {
	.name = "prefix",
	.type = OPTIONS_TABLE_KEY,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 2
};
// The cast is explicit because default_num is signed and a braced initialiser refuses an implicit
// conversion that could narrow the key constant.
inline constexpr options_table_row options_row_prefix2 = {
	.name = "prefix2",
	.type = OPTIONS_TABLE_KEY,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = (long long)KEYCODE_NONE
};
inline constexpr options_table_row options_row_renumber_windows = {
	.name = "renumber-windows",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 0
};
// The upper bound is 32767, far below the 2147483647 that escape-time and display-time allow, so a
// value valid for those can be refused here.
inline constexpr options_table_row options_row_repeat_time = {
	.name = "repeat-time",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 32767,
	.default_num = 500
};
inline constexpr options_table_row options_row_set_titles = {
	.name = "set-titles",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 0
};
// The backslashes belong to the C++ literal: the option's text has plain double quotes around #T.
inline constexpr options_table_row options_row_set_titles_string = {
	.name = "set-titles-string",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "#S:#I:#W - \"#T\" #{session_alerts}"
};
inline constexpr options_table_row options_row_silence_action = {
	.name = "silence-action",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_action_list,
	.default_num = 3
};
// Position 1 is on. A change to this option or to status-interval makes options_push_changes call
// status_timer_start_all, and the sizes are recalculated afterwards as for any option.
inline constexpr options_table_row options_row_status = {
	.name = "status",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_status_list,
	.default_num = 1
};
// Green is 2 and, in the next row, black is 0: the same pair as bg=green,fg=black in status-style.
// options_table_create_globals does not call options_push_changes, so it will not bring differing
// defaults into step. Edit the three rows together.
inline constexpr options_table_row options_row_status_bg = {
	.name = "status-bg",
	.type = OPTIONS_TABLE_COLOUR,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 2
};
inline constexpr options_table_row options_row_status_fg = {
	.name = "status-fg",
	.type = OPTIONS_TABLE_COLOUR,
	.scope = OPTIONS_TABLE_SESSION,
	.default_num = 0
};
// The default comes from default_arr, one string per item, because the formats are full of commas
// and spaces and could not be split from a single text. With two strings before the null, items 0
// and 1 are filled.
inline constexpr options_table_row options_row_status_format = {
	.name = "status-format",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.flags = OPTIONS_TABLE_IS_ARRAY,
	.default_arr = options_table_status_format_default
};
inline constexpr options_table_row options_row_status_interval = {
	.name = "status-interval",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 15
};
inline constexpr options_table_row options_row_status_justify = {
	.name = "status-justify",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_status_justify_list,
	.default_num = 0
};
inline constexpr options_table_row options_row_status_keys = {
	.name = "status-keys",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_keys_list,
	.default_num = 0
};
inline constexpr options_table_row options_row_status_left = {
	.name = "status-left",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "[#S] "
};
// status-format cuts status-left to this length. The default "[#S] " adds three characters to the
// session name, so a name of 7 just fits in 10, and a name of 8 makes 11 and loses the trailing
// space.
inline constexpr options_table_row options_row_status_left_length = {
	.name = "status-left-length",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 32767,
	.default_num = 10
};
inline constexpr options_table_row options_row_status_left_style = {
	.name = "status-left-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "default"
};
// Position 1 in its list is bottom, so the status line starts below the windows.
inline constexpr options_table_row options_row_status_position = {
	.name = "status-position",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_status_position_list,
	.default_num = 1
};
// The conditional adds the offsets only when window_bigger is true; its other branch, after the
// last comma, is empty. The comma between the offsets is written #, so that it is not taken for
// the one that ends the branch. The title is cut to 21 characters, and the % parts are filled in
// from the time.
inline constexpr options_table_row options_row_status_right = {
	.name = "status-right",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str =
	    "#{?window_bigger,[#{window_offset_x}#,#{window_offset_y}] ,}"
	    "\"#{=21:pane_title}\" %H:%M %d-%b-%y"
};
// Room for the default text without its offsets: 21 for the title, 2 quotes, a space, 5 for the
// hour and minute, a space and 9 for a date with a three-letter month make 39. The offsets, when
// shown, take it past 40 and the end is cut.
inline constexpr options_table_row options_row_status_right_length = {
	.name = "status-right-length",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_SESSION,
	.minimum = 0,
	.maximum = 32767,
	.default_num = 40
};
inline constexpr options_table_row options_row_status_right_style = {
	.name = "status-right-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "default"
};
// options_push_changes copies this style's foreground and background into status-fg and status-bg,
// and copies them back when either of those is changed.
inline constexpr options_table_row options_row_status_style = {
	.name = "status-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = "bg=green,fg=black"
};
// No separator is given, so the usual " ," applies and the spaces split the text into eight names.
// The S at the end of the first piece joins SH_CONNECTION in the second to make SSH_CONNECTION.
inline constexpr options_table_row options_row_update_environment = {
	.name = "update-environment",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.flags = OPTIONS_TABLE_IS_ARRAY,
	.default_str =
	    "DISPLAY KRB5CCNAME SSH_ASKPASS SSH_AUTH_SOCK SSH_AGENT_PID S"
	    "SH_CONNECTION WINDOWID XAUTHORITY"
};
inline constexpr options_table_row options_row_visual_activity = {
	.name = "visual-activity",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_visual_list,
	.default_num = 0
};
inline constexpr options_table_row options_row_visual_bell = {
	.name = "visual-bell",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_visual_list,
	.default_num = 0
};
inline constexpr options_table_row options_row_visual_silence = {
	.name = "visual-silence",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_SESSION,
	.choices = options_table_visual_list,
	.default_num = 0
};
inline constexpr options_table_row options_row_word_separators = {
	.name = "word-separators",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_SESSION,
	.default_str = " "
};
inline constexpr options_table_row options_row_aggressive_resize = {
	.name = "aggressive-resize",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_num = 0
};
// A pane option also carries the window bit. That bit is what puts its default into
// global_w_options; with the pane bit alone, options_table_create_globals would skip the row.
inline constexpr options_table_row options_row_allow_rename = {
	.name = "allow-rename",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
	.default_num = 0
};
inline constexpr options_table_row options_row_alternate_screen = {
	.name = "alternate-screen",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
	.default_num = 1
};
// After a change, options_push_changes marks the active pane of each window where the option is
// on, so windows where it is off are left alone.
inline constexpr options_table_row options_row_automatic_rename = {
	.name = "automatic-rename",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_num = 1
};
// Two conditionals side by side. The first gives [ferl] for a pane in a mode and the current
// command otherwise; the second appends [dead] for a dead pane. A dead pane whose command is sh,
// in no mode, gives sh[dead].
inline constexpr options_table_row options_row_automatic_rename_format = {
	.name = "automatic-rename-format",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str =
	    "#{?pane_in_mode,[ferl],#{pane_current_command}}#{?pane_dead,"
	    "[dead],}"
};
inline constexpr options_table_row options_row_clock_mode_colour = {
	.name = "clock-mode-colour",
	.type = OPTIONS_TABLE_COLOUR,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_num = 4
};
inline constexpr options_table_row options_row_clock_mode_style = {
	.name = "clock-mode-style",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_WINDOW,
	.choices = options_table_clock_mode_style_list,
	.default_num = 1
};
// At least 1, as for main-pane-width, while other-pane-height and other-pane-width accept 0 and
// start there.
inline constexpr options_table_row options_row_main_pane_height = {
	.name = "main-pane-height",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_WINDOW,
	.minimum = 1,
	.maximum = 2147483647,
	.default_num = 24
};
inline constexpr options_table_row options_row_main_pane_width = {
	.name = "main-pane-width",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_WINDOW,
	.minimum = 1,
	.maximum = 2147483647,
	.default_num = 80
};
inline constexpr options_table_row options_row_mode_keys = {
	.name = "mode-keys",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_WINDOW,
	.choices = options_table_keys_list,
	.default_num = 0
};
// The same text as message-style, but an independent default: changing one row leaves the other as
// it is.
inline constexpr options_table_row options_row_mode_style = {
	.name = "mode-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "bg=yellow,fg=black"
};
inline constexpr options_table_row options_row_monitor_activity = {
	.name = "monitor-activity",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_num = 0
};
inline constexpr options_table_row options_row_monitor_bell = {
	.name = "monitor-bell",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_num = 1
};
// A number, where monitor-activity and monitor-bell are flags. A change runs alerts_reset_all,
// which is given no window and so is not told where the option was set.
inline constexpr options_table_row options_row_monitor_silence = {
	.name = "monitor-silence",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_WINDOW,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 0
};
inline constexpr options_table_row options_row_other_pane_height = {
	.name = "other-pane-height",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_WINDOW,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 0
};
inline constexpr options_table_row options_row_other_pane_width = {
	.name = "other-pane-width",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_WINDOW,
	.minimum = 0,
	.maximum = 2147483647,
	.default_num = 0
};
inline constexpr options_table_row options_row_pane_active_border_style = {
	.name = "pane-active-border-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "fg=green"
};
// Bounded at 65535, whereas base-index for windows goes up to 2147483647.
inline constexpr options_table_row options_row_pane_base_index = {
	.name = "pane-base-index",
	.type = OPTIONS_TABLE_NUMBER,
	.scope = OPTIONS_TABLE_WINDOW,
	.minimum = 0,
	.maximum = 65535,
	.default_num = 0
};
// The #[default] after the index ends the reverse, so in the active pane's border only the index
// is highlighted and the quoted title keeps the ordinary style.
inline constexpr options_table_row options_row_pane_border_format = {
	.name = "pane-border-format",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str =
	    "#{?pane_active,#[reverse],}#{pane_index}#[default] \"#{pane_"
	    "title}\""
};
// Position 0 is off. A change makes options_push_changes run layout_fix_panes on every window, so
// that pane positions follow the new setting.
inline constexpr options_table_row options_row_pane_border_status = {
	.name = "pane-border-status",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_WINDOW,
	.choices = options_table_pane_border_status_list,
	.default_num = 0
};
inline constexpr options_table_row options_row_pane_border_style = {
	.name = "pane-border-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "default"
};
inline constexpr options_table_row options_row_remain_on_exit = {
	.name = "remain-on-exit",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
	.default_num = 0
};
inline constexpr options_table_row options_row_synchronize_panes = {
	.name = "synchronize-panes",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_num = 0
};
// A change to this or to window-style sets PANE_STYLECHANGED on every pane, even if only one
// window's or pane's option was touched.
inline constexpr options_table_row options_row_window_active_style = {
	.name = "window-active-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
	.default_str = "default"
};
inline constexpr options_table_row options_row_window_size = {
	.name = "window-size",
	.type = OPTIONS_TABLE_CHOICE,
	.scope = OPTIONS_TABLE_WINDOW,
	.choices = options_table_window_size_list,
	.default_num = 3
};
inline constexpr options_table_row options_row_window_style = {
	.name = "window-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
	.default_str = "default"
};
// status-format uses this style for a window with the activity or silence flag, but only if no
// bell style was applied first. The word default would switch it off, since the format skips a
// style equal to that word.
inline constexpr options_table_row options_row_window_status_activity_style = {
	.name = "window-status-activity-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "reverse"
};
// Tested before the activity style in status-format, so a window with both flags shows the bell
// style alone. If this were default, the test would fail and the activity style would get its
// turn.
inline constexpr options_table_row options_row_window_status_bell_style = {
	.name = "window-status-bell-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "reverse"
};
// The same text as window-status-format, so by default the current window differs by its style and
// flags only. To change the look of both, edit both rows.
inline constexpr options_table_row options_row_window_status_current_format = {
	.name = "window-status-current-format",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "#I:#W#{?window_flags,#{window_flags}, }"
};
// To status-format the word default here means not set: the current window then takes
// window-status-style instead.
inline constexpr options_table_row options_row_window_status_current_style = {
	.name = "window-status-current-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "default"
};
inline constexpr options_table_row options_row_window_status_format = {
	.name = "window-status-format",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "#I:#W#{?window_flags,#{window_flags}, }"
};
// Added for the window with window_last_flag, before the bell and activity styles, so those can
// still override its colours. As default it adds nothing.
inline constexpr options_table_row options_row_window_status_last_style = {
	.name = "window-status-last-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "default"
};
// status-format leaves this out after the window with window_end_flag, so three windows get two
// separators.
inline constexpr options_table_row options_row_window_status_separator = {
	.name = "window-status-separator",
	.type = OPTIONS_TABLE_STRING,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = " "
};
// The base style of each window in the list; the last, bell and activity styles are added after it
// in the same #[...] block.
inline constexpr options_table_row options_row_window_status_style = {
	.name = "window-status-style",
	.type = OPTIONS_TABLE_STYLE,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_str = "default"
};
inline constexpr options_table_row options_row_wrap_search = {
	.name = "wrap-search",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_num = 1
};
// With the window bit alone, this default of 1 goes into global_w_options and neither of the other
// two global sets.
inline constexpr options_table_row options_row_xterm_keys = {
	.name = "xterm-keys",
	.type = OPTIONS_TABLE_FLAG,
	.scope = OPTIONS_TABLE_WINDOW,
	.default_num = 1
};
