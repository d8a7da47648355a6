#include "server/options_table.h"

#include "commands/key_code.h"
#include "server/options.h"

#include <iterator>

static const char *const options_table_set_clipboard_list[] = {
	"off", "external", "on", nullptr
};
static const char *const options_table_action_list[] = {
	"none", "any", "current", "other", nullptr
};
static const char *const options_table_status_list[] = {
	"off", "on", "2", "3", "4", "5", nullptr
};
static const char *const options_table_status_justify_list[] = {
	"left", "centre", "right", nullptr
};
static const char *const options_table_keys_list[] = {
	"emacs", "vi", nullptr
};
static const char *const options_table_status_position_list[] = {
	"top", "bottom", nullptr
};
static const char *const options_table_visual_list[] = {
	"off", "on", "both", nullptr
};
static const char *const options_table_clock_mode_style_list[] = {
	"12", "24", nullptr
};
static const char *const options_table_pane_border_status_list[] = {
	"off", "top", "bottom", nullptr
};
static const char *const options_table_window_size_list[] = {
	"largest", "smallest", "manual", "latest", nullptr
};
static const char *const options_table_status_format_default[] = {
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

// Every hook is an array of command lists in the session scope; a text set
// on one is a single command list.
static constexpr options_table_row
options_table_hook(const char *name)
{
	return {
		.name = name,
		.type = OPTIONS_TABLE_COMMAND,
		.scope = OPTIONS_TABLE_SESSION,
		.flags = OPTIONS_TABLE_IS_ARRAY | OPTIONS_TABLE_IS_HOOK,
		.default_str = "",
		.separator = ""
	};
}

const options_table_row options_table[] = {
	{
		.name = "backspace",
		.type = OPTIONS_TABLE_KEY,
		.scope = OPTIONS_TABLE_SERVER,
		.default_num = 127
	},
	{
		.name = "buffer-limit",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SERVER,
		.minimum = 1,
		.maximum = 2147483647,
		.default_num = 50
	},
	{
		.name = "command-alias",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SERVER,
		.flags = OPTIONS_TABLE_IS_ARRAY,
		.default_str =
		    "split-pane=split-window,splitp=split-window,server-info=show"
		    "-messages -JT,info=show-messages -JT,choose-window=choose-tr"
		    "ee -w,choose-session=choose-tree -s",
		.separator = ","
	},
	{
		.name = "default-terminal",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SERVER,
		.default_str = "screen"
	},
	{
		.name = "escape-time",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SERVER,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 500
	},
	{
		.name = "exit-empty",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_SERVER,
		.default_num = 1
	},
	{
		.name = "exit-unattached",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_SERVER,
		.default_num = 0
	},
	{
		.name = "focus-events",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_SERVER,
		.default_num = 0
	},
	{
		.name = "history-file",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SERVER,
		.default_str = ""
	},
	{
		.name = "message-limit",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SERVER,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 100
	},
	{
		.name = "set-clipboard",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SERVER,
		.choices = options_table_set_clipboard_list,
		.default_num = 1
	},
	{
		.name = "terminal-overrides",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SERVER,
		.flags = OPTIONS_TABLE_IS_ARRAY,
		.default_str =
		    "xterm*:XT:Ms=\\E]52;%p1%s;%p2%s\\007:Cs=\\E]12;%p1%s\\007:Cr"
		    "=\\E]112\\007:Ss=\\E[%p1%d q:Se=\\E[2 q,screen*:XT",
		.separator = ","
	},
	{
		.name = "user-keys",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SERVER,
		.flags = OPTIONS_TABLE_IS_ARRAY,
		.default_str = "",
		.separator = ","
	},
	{
		.name = "activity-action",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_action_list,
		.default_num = 3
	},
	{
		.name = "assume-paste-time",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 1
	},
	{
		.name = "base-index",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 0
	},
	{
		.name = "bell-action",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_action_list,
		.default_num = 1
	},
	{
		.name = "default-command",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = ""
	},
	{
		.name = "default-shell",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "/bin/sh"
	},
	{
		.name = "default-size",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "80x24",
		.pattern = "[0-9]*x[0-9]*"
	},
	{
		.name = "destroy-unattached",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 0
	},
	{
		.name = "detach-on-destroy",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 1
	},
	{
		.name = "display-panes-active-colour",
		.type = OPTIONS_TABLE_COLOUR,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 1
	},
	{
		.name = "display-panes-colour",
		.type = OPTIONS_TABLE_COLOUR,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 4
	},
	{
		.name = "display-panes-time",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 1,
		.maximum = 2147483647,
		.default_num = 1000
	},
	{
		.name = "display-time",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 750
	},
	{
		.name = "history-limit",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 2000
	},
	{
		.name = "key-table",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "root"
	},
	{
		.name = "lock-after-time",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 0
	},
	{
		.name = "lock-command",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "lock -np"
	},
	{
		.name = "message-command-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "bg=black,fg=yellow"
	},
	{
		.name = "message-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "bg=yellow,fg=black"
	},
	{
		.name = "mouse",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 0
	},
	{
		.name = "prefix",
		.type = OPTIONS_TABLE_KEY,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 2
	},
	{
		.name = "prefix2",
		.type = OPTIONS_TABLE_KEY,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = (long long)KEYCODE_NONE
	},
	{
		.name = "renumber-windows",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 0
	},
	{
		.name = "repeat-time",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 32767,
		.default_num = 500
	},
	{
		.name = "set-titles",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 0
	},
	{
		.name = "set-titles-string",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "#S:#I:#W - \"#T\" #{session_alerts}"
	},
	{
		.name = "silence-action",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_action_list,
		.default_num = 3
	},
	{
		.name = "status",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_status_list,
		.default_num = 1
	},
	{
		.name = "status-bg",
		.type = OPTIONS_TABLE_COLOUR,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 2
	},
	{
		.name = "status-fg",
		.type = OPTIONS_TABLE_COLOUR,
		.scope = OPTIONS_TABLE_SESSION,
		.default_num = 0
	},
	{
		.name = "status-format",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.flags = OPTIONS_TABLE_IS_ARRAY,
		.default_arr = options_table_status_format_default
	},
	{
		.name = "status-interval",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 15
	},
	{
		.name = "status-justify",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_status_justify_list,
		.default_num = 0
	},
	{
		.name = "status-keys",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_keys_list,
		.default_num = 0
	},
	{
		.name = "status-left",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "[#S] "
	},
	{
		.name = "status-left-length",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 32767,
		.default_num = 10
	},
	{
		.name = "status-left-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "default"
	},
	{
		.name = "status-position",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_status_position_list,
		.default_num = 1
	},
	{
		.name = "status-right",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str =
		    "#{?window_bigger,[#{window_offset_x}#,#{window_offset_y}] ,}"
		    "\"#{=21:pane_title}\" %H:%M %d-%b-%y"
	},
	{
		.name = "status-right-length",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SESSION,
		.minimum = 0,
		.maximum = 32767,
		.default_num = 40
	},
	{
		.name = "status-right-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "default"
	},
	{
		.name = "status-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = "bg=green,fg=black"
	},
	{
		.name = "update-environment",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.flags = OPTIONS_TABLE_IS_ARRAY,
		.default_str =
		    "DISPLAY KRB5CCNAME SSH_ASKPASS SSH_AUTH_SOCK SSH_AGENT_PID S"
		    "SH_CONNECTION WINDOWID XAUTHORITY"
	},
	{
		.name = "visual-activity",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_visual_list,
		.default_num = 0
	},
	{
		.name = "visual-bell",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_visual_list,
		.default_num = 0
	},
	{
		.name = "visual-silence",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_SESSION,
		.choices = options_table_visual_list,
		.default_num = 0
	},
	{
		.name = "word-separators",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_SESSION,
		.default_str = " "
	},
	{
		.name = "aggressive-resize",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_num = 0
	},
	{
		.name = "allow-rename",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
		.default_num = 0
	},
	{
		.name = "alternate-screen",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
		.default_num = 1
	},
	{
		.name = "automatic-rename",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_num = 1
	},
	{
		.name = "automatic-rename-format",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str =
		    "#{?pane_in_mode,[ferl],#{pane_current_command}}#{?pane_dead,"
		    "[dead],}"
	},
	{
		.name = "clock-mode-colour",
		.type = OPTIONS_TABLE_COLOUR,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_num = 4
	},
	{
		.name = "clock-mode-style",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_WINDOW,
		.choices = options_table_clock_mode_style_list,
		.default_num = 1
	},
	{
		.name = "main-pane-height",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_WINDOW,
		.minimum = 1,
		.maximum = 2147483647,
		.default_num = 24
	},
	{
		.name = "main-pane-width",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_WINDOW,
		.minimum = 1,
		.maximum = 2147483647,
		.default_num = 80
	},
	{
		.name = "mode-keys",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_WINDOW,
		.choices = options_table_keys_list,
		.default_num = 0
	},
	{
		.name = "mode-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "bg=yellow,fg=black"
	},
	{
		.name = "monitor-activity",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_num = 0
	},
	{
		.name = "monitor-bell",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_num = 1
	},
	{
		.name = "monitor-silence",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_WINDOW,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 0
	},
	{
		.name = "other-pane-height",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_WINDOW,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 0
	},
	{
		.name = "other-pane-width",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_WINDOW,
		.minimum = 0,
		.maximum = 2147483647,
		.default_num = 0
	},
	{
		.name = "pane-active-border-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "fg=green"
	},
	{
		.name = "pane-base-index",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_WINDOW,
		.minimum = 0,
		.maximum = 65535,
		.default_num = 0
	},
	{
		.name = "pane-border-format",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str =
		    "#{?pane_active,#[reverse],}#{pane_index}#[default] \"#{pane_"
		    "title}\""
	},
	{
		.name = "pane-border-status",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_WINDOW,
		.choices = options_table_pane_border_status_list,
		.default_num = 0
	},
	{
		.name = "pane-border-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "default"
	},
	{
		.name = "remain-on-exit",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
		.default_num = 0
	},
	{
		.name = "synchronize-panes",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_num = 0
	},
	{
		.name = "window-active-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
		.default_str = "default"
	},
	{
		.name = "window-size",
		.type = OPTIONS_TABLE_CHOICE,
		.scope = OPTIONS_TABLE_WINDOW,
		.choices = options_table_window_size_list,
		.default_num = 3
	},
	{
		.name = "window-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE,
		.default_str = "default"
	},
	{
		.name = "window-status-activity-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "reverse"
	},
	{
		.name = "window-status-bell-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "reverse"
	},
	{
		.name = "window-status-current-format",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "#I:#W#{?window_flags,#{window_flags}, }"
	},
	{
		.name = "window-status-current-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "default"
	},
	{
		.name = "window-status-format",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "#I:#W#{?window_flags,#{window_flags}, }"
	},
	{
		.name = "window-status-last-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "default"
	},
	{
		.name = "window-status-separator",
		.type = OPTIONS_TABLE_STRING,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = " "
	},
	{
		.name = "window-status-style",
		.type = OPTIONS_TABLE_STYLE,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_str = "default"
	},
	{
		.name = "wrap-search",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_num = 1
	},
	{
		.name = "xterm-keys",
		.type = OPTIONS_TABLE_FLAG,
		.scope = OPTIONS_TABLE_WINDOW,
		.default_num = 1
	},

	options_table_hook("after-bind-key"),
	options_table_hook("after-capture-pane"),
	options_table_hook("after-copy-mode"),
	options_table_hook("after-display-message"),
	options_table_hook("after-display-panes"),
	options_table_hook("after-kill-pane"),
	options_table_hook("after-list-buffers"),
	options_table_hook("after-list-clients"),
	options_table_hook("after-list-keys"),
	options_table_hook("after-list-panes"),
	options_table_hook("after-list-sessions"),
	options_table_hook("after-list-windows"),
	options_table_hook("after-load-buffer"),
	options_table_hook("after-lock-server"),
	options_table_hook("after-new-session"),
	options_table_hook("after-new-window"),
	options_table_hook("after-paste-buffer"),
	options_table_hook("after-pipe-pane"),
	options_table_hook("after-queue"),
	options_table_hook("after-refresh-client"),
	options_table_hook("after-rename-session"),
	options_table_hook("after-rename-window"),
	options_table_hook("after-resize-pane"),
	options_table_hook("after-resize-window"),
	options_table_hook("after-save-buffer"),
	options_table_hook("after-select-layout"),
	options_table_hook("after-select-pane"),
	options_table_hook("after-select-window"),
	options_table_hook("after-send-keys"),
	options_table_hook("after-set-buffer"),
	options_table_hook("after-set-environment"),
	options_table_hook("after-set-hook"),
	options_table_hook("after-set-option"),
	options_table_hook("after-show-environment"),
	options_table_hook("after-show-messages"),
	options_table_hook("after-show-options"),
	options_table_hook("after-split-window"),
	options_table_hook("after-unbind-key"),
	options_table_hook("alert-activity"),
	options_table_hook("alert-bell"),
	options_table_hook("alert-silence"),
	options_table_hook("client-attached"),
	options_table_hook("client-detached"),
	options_table_hook("client-resized"),
	options_table_hook("client-session-changed"),
	options_table_hook("pane-died"),
	options_table_hook("pane-exited"),
	options_table_hook("pane-focus-in"),
	options_table_hook("pane-focus-out"),
	options_table_hook("pane-mode-changed"),
	options_table_hook("pane-set-clipboard"),
	options_table_hook("session-closed"),
	options_table_hook("session-created"),
	options_table_hook("session-renamed"),
	options_table_hook("session-window-changed"),
	options_table_hook("window-layout-changed"),
	options_table_hook("window-linked"),
	options_table_hook("window-pane-changed"),
	options_table_hook("window-renamed"),
	options_table_hook("window-unlinked"),

	{ .name = nullptr }
};

// 13 server, 47 session and 36 window rows, then 60 hooks.
static_assert(std::size(options_table) == 156 + 1);

const options_table_row *
options_table_find(std::string_view name)
{
	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		if (name == row->name)
			return row;
	}
	return nullptr;
}

void
options_table_create_globals()
{
	global_options = options_create(nullptr);
	global_s_options = options_create(nullptr);
	global_w_options = options_create(nullptr);

	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		if (row->scope & OPTIONS_TABLE_SERVER)
			options_default(global_options, row);
		if (row->scope & OPTIONS_TABLE_SESSION)
			options_default(global_s_options, row);
		if (row->scope & OPTIONS_TABLE_WINDOW)
			options_default(global_w_options, row);
	}
}

