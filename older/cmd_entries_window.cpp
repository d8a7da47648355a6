// Older entries of the session, window, chooser and option commands.
#include "older/cmd_entries.h"

#include "commands/cmd_table.h"

// -F and -f both take values, a format and a filter, so neither can be run together with letters
// after it; -N is the only switch.
const cmd_entry cmd_choose_buffer_entry_older = {
	.name = "choose-buffer",
	.alias = nullptr,

	.args = { "F:f:NO:t:", 0, 1 },
	.usage = "[-N] [-F format] [-f filter] [-O sort-order] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_choose_buffer_entry>,
};

// Options, bounds and target are the same as for choose-buffer; only the name and exec differ.
const cmd_entry cmd_choose_client_entry_older = {
	.name = "choose-client",
	.alias = nullptr,

	.args = { "F:f:NO:t:", 0, 1 },
	.usage = "[-N] [-F format] [-f filter] [-O sort-order] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_choose_client_entry>,
};

// The choose-buffer options plus the switches -s and -w, which take no value.
const cmd_entry cmd_choose_tree_entry_older = {
	.name = "choose-tree",
	.alias = nullptr,

	.args = { "F:f:NO:st:w", 0, 1 },
	.usage = "[-Nsw] [-F format] [-f filter] [-O sort-order] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_choose_tree_entry>,
};

// -t names a pane although the command searches windows. Exactly one match string is required, so
// a pattern with a space must be quoted: "find-window foo bar" has two words and is refused.
const cmd_entry cmd_find_window_entry_older = {
	.name = "find-window",
	.alias = "findw",

	.args = { "CNt:T", 1, 1 },
	.usage = "[-CNT] [-t target-pane] match-string",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_find_window_entry>,
};

// CMD_FIND_CANFAIL lets the command run when no session matches -t or none exists yet, so exec
// must cope with an empty target. CMD_START_SERVER is there because this may be the first command,
// with no server running.
const cmd_entry cmd_new_session_entry_older = {
	.name = "new-session",
	.alias = "new",

	.args = { "Ac:dDEF:n:Ps:t:x:y:", 0, -1 },
	.usage = "[-AdDEP] [-c start-directory] [-F format] [-n window-name] "
	    "[-s session-name] [-t target-session] [-x width] [-y height] "
	    "[command]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_START_SERVER,
	.exec = cmd_exec_current<cmd_new_session_entry>,
};

// CMD_FIND_WINDOW_INDEX allows -t to give an index that no window holds yet, so "new-window -t :5"
// can name the place for the new window. Without it the lookup would want an existing window.
const cmd_entry cmd_new_window_entry_older = {
	.name = "new-window",
	.alias = "neww",

	.args = { "ac:dF:kn:Pt:", 0, -1 },
	.usage = "[-adkP] [-c start-directory] [-F format] [-n window-name] "
	    "[-t target-window] [command]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX },

	.flags = 0,
	.exec = cmd_exec_current<cmd_new_window_entry>,
};

const cmd_entry cmd_respawn_window_entry_older = {
	.name = "respawn-window",
	.alias = "respawnw",

	.args = { "c:kt:", 0, -1 },
	.usage = "[-c start-directory] [-k] [-t target-window] [command]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_respawn_window_entry>,
};

const cmd_entry cmd_rotate_window_entry_older = {
	.name = "rotate-window",
	.alias = "rotatew",

	.args = { "Dt:U", 0, 0 },
	.usage = "[-DU] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_rotate_window_entry>,
};

// The layout name is optional, so -n, -o or -p can be given alone.
const cmd_entry cmd_select_layout_entry_older = {
	.name = "select-layout",
	.alias = "selectl",

	.args = { "nopt:", 0, 1 },
	.usage = "[-nop] [-t target-window] [layout-name]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_select_layout_entry>,
};

// One word names the option and a second gives its value; the value may be missing, for instance
// with -u. CMD_FIND_CANFAIL keeps a failed window lookup from ending the command, since -g and -s
// do not need a window, so exec has to check the target itself.
const cmd_entry cmd_set_option_entry_older = {
	.name = "set-option",
	.alias = "set",

	.args = { "aFgoqst:uw", 1, 2 },
	.usage = "[-aFgosquw] [-t target-window] option [value]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_set_option_entry>,
};

// The lower bound of 0 lets the command run without an option name. The target may be unresolved
// here as well, for the same reason as in set-option.
const cmd_entry cmd_show_options_entry_older = {
	.name = "show-options",
	.alias = "show",

	.args = { "gqst:vw", 0, 1 },
	.usage = "[-gqsvw] [-t target-session|target-window] [option]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_show_options_entry>,
};
