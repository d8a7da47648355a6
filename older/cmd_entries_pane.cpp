// Older entries of the pane commands.
#include "older/cmd_entries.h"

#include "commands/cmd_table.h"

// Case matters in the option letters: -e is a plain switch while -E takes the end line, and -p and
// -P are two separate switches. Of the others, -b, -S and -t take values.
const cmd_entry cmd_capture_pane_entry_older = {
	.name = "capture-pane",
	.alias = "capturep",

	.args = { "ab:CeE:JpPqS:t:", 0, 0 },
	.usage = "[-aCeJpPq] [-b buffer-name] [-E end-line] [-S start-line]"
	    "[-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_capture_pane_entry>,
};

const cmd_entry cmd_copy_mode_entry_older = {
	.name = "copy-mode",
	.alias = nullptr,

	.args = { "Met:u", 0, 0 },
	.usage = "[-Mu] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_copy_mode_entry>,
};

// Without -s the source falls back to the marked pane, which CMD_FIND_DEFAULT_MARKED asks for. The
// args string accepts -p and -l together; that they are alternatives is stated only in the usage
// text.
const cmd_entry cmd_join_pane_entry_older = {
	.name = "join-pane",
	.alias = "joinp",

	.args = { "bdhvp:l:s:t:", 0, 0 },
	.usage = "[-bdhv] [-p percentage|-l size] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_join_pane_entry>,
};

const cmd_entry cmd_kill_pane_entry_older = {
	.name = "kill-pane",
	.alias = "killp",

	.args = { "at:", 0, 0 },
	.usage = "[-a] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_kill_pane_entry>,
};

// The target is a window, not a pane: which pane was last is a question asked of a window.
const cmd_entry cmd_last_pane_entry_older = {
	.name = "last-pane",
	.alias = "lastp",

	.args = { "det:", 0, 0 },
	.usage = "[-de] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_last_pane_entry>,
};

// The options are those of join-pane, but the source flags are 0, so a missing -s does not pick
// the marked pane. Keep that difference when changing either entry.
const cmd_entry cmd_move_pane_entry_older = {
	.name = "move-pane",
	.alias = "movep",

	.args = { "bdhvp:l:s:t:", 0, 0 },
	.usage = "[-bdhv] [-p percentage|-l size] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, 0 },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_move_pane_entry>,
};

// At most one word may follow the options, so a shell command with spaces has to be quoted into a
// single argument. Giving none is valid too.
const cmd_entry cmd_pipe_pane_entry_older = {
	.name = "pipe-pane",
	.alias = "pipep",

	.args = { "ot:", 0, 1 },
	.usage = "[-o] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_pipe_pane_entry>,
};

// Unlike pipe-pane, the command may be spread over any number of words: "respawn-pane -k sleep 5"
// leaves two, "sleep" and "5".
const cmd_entry cmd_respawn_pane_entry_older = {
	.name = "respawn-pane",
	.alias = "respawnp",

	.args = { "c:kt:", 0, -1 },
	.usage = "[-c start-directory] [-k] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_respawn_pane_entry>,
};

// Upper and lower case letters are different options here: -D and -d, -L and -l, -M and -m are six
// separate switches. Only -P, -T and -t take a value.
const cmd_entry cmd_select_pane_entry_older = {
	.name = "select-pane",
	.alias = "selectp",

	.args = { "DdegLlMmP:RT:t:U", 0, 0 },
	.usage = "[-DdegLlMmRU] [-P style] [-T title] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_select_pane_entry>,
};

// The lower bound is 0, so a call with switches alone, such as "send-keys -R", passes the count
// check without a key.
const cmd_entry cmd_send_keys_entry_older = {
	.name = "send-keys",
	.alias = "send",

	.args = { "lXRMN:t:", 0, -1 },
	.usage = "[-lXRM] [-N repeat-count] [-t target-pane] key ...",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_send_keys_entry>,
};

// -f is a switch but -F takes a format, and -P is a switch but -p takes a percentage, so in "-P -p
// 30" the 30 belongs to -p.
const cmd_entry cmd_split_window_entry_older = {
	.name = "split-window",
	.alias = "splitw",

	.args = { "bc:dfF:l:hp:Pt:v", 0, -1 },
	.usage = "[-bdfhvP] [-c start-directory] [-F format] "
	    "[-p percentage|-l size] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_split_window_entry>,
};

// As in join-pane, a missing -s means the marked pane; the destination has no such default.
const cmd_entry cmd_swap_pane_entry_older = {
	.name = "swap-pane",
	.alias = "swapp",

	.args = { "dDs:t:U", 0, 0 },
	.usage = "[-dDU] [-s src-pane] [-t dst-pane]",

	.source = { 's', CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_exec_current<cmd_swap_pane_entry>,
};
