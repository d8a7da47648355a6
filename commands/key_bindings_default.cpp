#include "commands/key_bindings.h"

#include "commands/args.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/log.h"

#include <iterator>

// Renaming takes the current name into the prompt and gives the answer back
// in double quotes with the language's special characters escaped ("%%%"),
// so a name chosen by a pane's program cannot end the quotes and add
// commands. Its '#'s are doubled in the prompt, so the format expansion of
// the new name gives them back as they were instead of running a "#()" the
// name holds.
#define KEY_BINDINGS_RENAME(variable, command) \
	"command-prompt -I'#{s/(#)/\\1\\1/:" variable "}' " \
	"'" command " -- \"%%%\"'"

// The menus that the default bindings pop up: label, key and command of
// each item ('' alone is a separator). Labels are formats; an item whose
// label expands to nothing is left out.
#define KEY_BINDINGS_MENU_SESSION \
	" 'Next' 'n' {switch-client -n}" \
	" 'Previous' 'p' {switch-client -p}" \
	" ''" \
	" 'Renumber' 'N' {move-window -r}" \
	" 'Rename' 'r' {" \
	KEY_BINDINGS_RENAME("session_name", "rename-session") "}" \
	" ''" \
	" 'New Session' 's' {new-session}" \
	" 'New Window' 'w' {new-window}"
#define KEY_BINDINGS_MENU_WINDOW \
	" 'Swap Left' 'l' {swap-window -t:-1}" \
	" 'Swap Right' 'r' {swap-window -t:+1}" \
	" '#{?pane_marked_set,,-}Swap Marked' 's' {swap-window}" \
	" ''" \
	" 'Kill' 'X' {kill-window}" \
	" 'Respawn' 'R' {respawn-window -k}" \
	" '#{?pane_marked,Unmark,Mark}' 'm' {select-pane -m}" \
	" 'Rename' 'n' {" \
	KEY_BINDINGS_RENAME("window_name", "rename-window") "}" \
	" ''" \
	" 'New After' 'w' {new-window -a}" \
	" 'New At End' 'W' {new-window}"
#define KEY_BINDINGS_MENU_PANE \
	" '#{?mouse_word,Search For #[underscore]#{=/9/...:mouse_word},}'" \
	" 'C-r' {copy-mode -t=; send -Xt= search-backward \"#{q:mouse_word}\"}" \
	" '#{?mouse_word,Type #[underscore]#{=/9/...:mouse_word},}'" \
	" 'C-y' {send-keys -l -- \"#{q:mouse_word}\"}" \
	" '#{?mouse_word,Copy #[underscore]#{=/9/...:mouse_word},}'" \
	" 'c' {set-buffer -- \"#{q:mouse_word}\"}" \
	" '#{?mouse_line,Copy Line,}' 'l' {set-buffer -- \"#{q:mouse_line}\"}" \
	" ''" \
	" 'Horizontal Split' 'h' {split-window -h}" \
	" 'Vertical Split' 'v' {split-window -v}" \
	" ''" \
	" 'Swap Up' 'u' {swap-pane -U}" \
	" 'Swap Down' 'd' {swap-pane -D}" \
	" '#{?pane_marked_set,,-}Swap Marked' 's' {swap-pane}" \
	" ''" \
	" 'Kill' 'X' {kill-pane}" \
	" 'Respawn' 'R' {respawn-pane -k}" \
	" '#{?pane_marked,Unmark,Mark}' 'm' {select-pane -m}" \
	" '#{?window_zoomed_flag,Unzoom,Zoom}' 'z' {resize-pane -Z}"

#define KEY_BINDINGS_MENU_TITLE_WINDOW \
	"-T \"#[align=centre]#{window_index}:#{window_name}\""
#define KEY_BINDINGS_MENU_TITLE_PANE \
	"-T \"#[align=centre]#{pane_index} (#{pane_id})\""

struct key_bindings_default_entry {
	const char *key;
	bool repeat;
	const char *note;	// null for none
	const char *command;	// command text, appended as it is
};

static const key_bindings_default_entry key_bindings_prefix[] = {
	{ "C-b", false, "Send the prefix key", "send-prefix" },
	{ "C-o", false, "Rotate through the panes", "rotate-window" },
	{ "C-z", false, "Suspend the current client", "suspend-client" },
	{ "Space", false, "Select next layout", "next-layout" },
	{ "!", false, "Break pane to a new window", "break-pane" },
	{ "\"", false, "Split window vertically", "split-window" },
	{ "#", false, "List all paste buffers", "list-buffers" },
	{ "$", false, "Rename current session",
	    KEY_BINDINGS_RENAME("session_name", "rename-session") },
	{ "%", false, "Split window horizontally", "split-window -h" },
	{ "&", false, "Kill current window",
	    "confirm-before -p\"kill-window #W? (y/n)\" kill-window" },
	{ "'", false, "Prompt for window index to select",
	    "command-prompt -pindex \"select-window -t ':%%'\"" },
	{ "(", false, "Switch to previous client", "switch-client -p" },
	{ ")", false, "Switch to next client", "switch-client -n" },
	{ ",", false, "Rename current window",
	    KEY_BINDINGS_RENAME("window_name", "rename-window") },
	{ "-", false, "Delete the most recent paste buffer", "delete-buffer" },
	{ ".", false, "Move the current window",
	    "command-prompt \"move-window -t '%%'\"" },
	{ "/", false, "Describe key binding",
	    "command-prompt -kpkey 'list-keys -1N \"%%%\"'" },
	{ "0", false, "Select window 0", "select-window -t:=0" },
	{ "1", false, "Select window 1", "select-window -t:=1" },
	{ "2", false, "Select window 2", "select-window -t:=2" },
	{ "3", false, "Select window 3", "select-window -t:=3" },
	{ "4", false, "Select window 4", "select-window -t:=4" },
	{ "5", false, "Select window 5", "select-window -t:=5" },
	{ "6", false, "Select window 6", "select-window -t:=6" },
	{ "7", false, "Select window 7", "select-window -t:=7" },
	{ "8", false, "Select window 8", "select-window -t:=8" },
	{ "9", false, "Select window 9", "select-window -t:=9" },
	{ ":", false, "Prompt for a command", "command-prompt" },
	{ ";", false, "Move to the previously active pane", "last-pane" },
	{ "=", false, "Choose a paste buffer from a list", "choose-buffer -Z" },
	{ "?", false, "List key bindings", "list-keys -N" },
	{ "D", false, "Choose a client from a list", "choose-client -Z" },
	{ "E", false, "Spread panes out evenly", "select-layout -E" },
	{ "L", false, "Switch to the last client", "switch-client -l" },
	{ "M", false, "Clear the marked pane", "select-pane -M" },
	{ "[", false, "Enter copy mode", "copy-mode" },
	{ "]", false, "Paste the most recent paste buffer", "paste-buffer" },
	{ "c", false, "Create a new window", "new-window" },
	{ "d", false, "Detach the current client", "detach-client" },
	{ "f", false, "Search for a pane",
	    "command-prompt \"find-window -Z -- '%%'\"" },
	{ "i", false, "Display window information", "display-message" },
	{ "l", false, "Select the previously current window", "last-window" },
	{ "m", false, "Toggle the marked pane", "select-pane -m" },
	{ "n", false, "Select the next window", "next-window" },
	{ "o", false, "Select the next pane", "select-pane -t:.+" },
	{ "p", false, "Select the previous window", "previous-window" },
	{ "q", false, "Display pane numbers", "display-panes" },
	{ "r", false, "Redraw the current client", "refresh-client" },
	{ "s", false, "Choose a session from a list", "choose-tree -Zs" },
	{ "t", false, "Show a clock", "clock-mode" },
	{ "w", false, "Choose a window from a list", "choose-tree -Zw" },
	{ "x", false, "Kill the active pane",
	    "confirm-before -p\"kill-pane #P? (y/n)\" kill-pane" },
	{ "z", false, "Zoom the active pane", "resize-pane -Z" },
	{ "{", false, "Swap the active pane with the pane above",
	    "swap-pane -U" },
	{ "}", false, "Swap the active pane with the pane below",
	    "swap-pane -D" },
	{ "~", false, "Show messages", "show-messages" },
	{ "PPage", false, "Enter copy mode and scroll up", "copy-mode -u" },
	{ "Up", true, "Select the pane above the active pane",
	    "select-pane -U" },
	{ "Down", true, "Select the pane below the active pane",
	    "select-pane -D" },
	{ "Left", true, "Select the pane to the left of the active pane",
	    "select-pane -L" },
	{ "Right", true, "Select the pane to the right of the active pane",
	    "select-pane -R" },
	{ "M-1", false, "Set the even-horizontal layout",
	    "select-layout even-horizontal" },
	{ "M-2", false, "Set the even-vertical layout",
	    "select-layout even-vertical" },
	{ "M-3", false, "Set the main-horizontal layout",
	    "select-layout main-horizontal" },
	{ "M-4", false, "Set the main-vertical layout",
	    "select-layout main-vertical" },
	{ "M-5", false, "Select the tiled layout", "select-layout tiled" },
	{ "M-n", false, "Select the next window with an alert",
	    "next-window -a" },
	{ "M-o", false, "Rotate through the panes in reverse",
	    "rotate-window -D" },
	{ "M-p", false, "Select the previous window with an alert",
	    "previous-window -a" },
	{ "S-Up", true, "Move the visible part of the window up",
	    "refresh-client -U 10" },
	{ "S-Down", true, "Move the visible part of the window down",
	    "refresh-client -D 10" },
	{ "S-Left", true, "Move the visible part of the window left",
	    "refresh-client -L 10" },
	{ "S-Right", true, "Move the visible part of the window right",
	    "refresh-client -R 10" },
	{ "DC", true,
	    "Reset so the visible part of the window follows the cursor",
	    "refresh-client -c" },
	{ "M-Up", true, "Resize the pane up by 5", "resize-pane -U 5" },
	{ "M-Down", true, "Resize the pane down by 5", "resize-pane -D 5" },
	{ "M-Left", true, "Resize the pane left by 5", "resize-pane -L 5" },
	{ "M-Right", true, "Resize the pane right by 5", "resize-pane -R 5" },
	{ "C-Up", true, "Resize the pane up", "resize-pane -U" },
	{ "C-Down", true, "Resize the pane down", "resize-pane -D" },
	{ "C-Left", true, "Resize the pane left", "resize-pane -L" },
	{ "C-Right", true, "Resize the pane right", "resize-pane -R" },
	{ "<", false, nullptr,
	    "display-menu -xW -yS " KEY_BINDINGS_MENU_TITLE_WINDOW
	    KEY_BINDINGS_MENU_WINDOW },
	{ ">", false, nullptr,
	    "display-menu -xP -yP " KEY_BINDINGS_MENU_TITLE_PANE
	    KEY_BINDINGS_MENU_PANE },
};

static const key_bindings_default_entry key_bindings_root[] = {
	{ "MouseDown1Pane", false, nullptr, "select-pane -t=\\; send-keys -M" },
	{ "MouseDrag1Border", false, nullptr, "resize-pane -M" },
	{ "MouseDown1Status", false, nullptr, "select-window -t=" },
	{ "WheelDownStatus", false, nullptr, "next-window" },
	{ "WheelUpStatus", false, nullptr, "previous-window" },
	{ "MouseDrag1Pane", false, nullptr,
	    "if -Ft= '#{mouse_any_flag}' "
	    "'if -Ft= \"#{pane_in_mode}\" \"copy-mode -M\" \"send-keys -M\"' "
	    "'copy-mode -M'" },
	{ "WheelUpPane", false, nullptr,
	    "if -Ft= '#{mouse_any_flag}' 'send-keys -M' "
	    "'if -Ft= \"#{pane_in_mode}\" \"send-keys -M\" \"copy-mode -et=\"'" },
	{ "MouseDown3StatusLeft", false, nullptr,
	    "display-menu -t= -xM -yS -T \"#[align=centre]#{session_name}\""
	    KEY_BINDINGS_MENU_SESSION },
	{ "MouseDown3Status", false, nullptr,
	    "display-menu -t= -xW -yS " KEY_BINDINGS_MENU_TITLE_WINDOW
	    KEY_BINDINGS_MENU_WINDOW },
	{ "MouseDown3Pane", false, nullptr,
	    "if-shell -Ft= \"#{||:#{mouse_any_flag},#{pane_in_mode}}\" "
	    "\"select-pane -t=; send-keys -M\" "
	    "{display-menu -t= -xM -yM " KEY_BINDINGS_MENU_TITLE_PANE
	    KEY_BINDINGS_MENU_PANE "}" },
	{ "M-MouseDown3Pane", false, nullptr,
	    "display-menu -t= -xM -yM " KEY_BINDINGS_MENU_TITLE_PANE
	    KEY_BINDINGS_MENU_PANE },
};

// Copy mode keys that run one copy-mode command ("send -X").
struct key_bindings_copy_entry {
	const char *key;
	const char *command;
};

static const key_bindings_copy_entry key_bindings_copy_mode_send[] = {
	{ "C-Space", "begin-selection" }, { "C-a", "start-of-line" },
	{ "C-c", "cancel" }, { "C-e", "end-of-line" },
	{ "C-f", "cursor-right" }, { "C-b", "cursor-left" },
	{ "C-g", "clear-selection" }, { "C-k", "copy-end-of-line" },
	{ "C-n", "cursor-down" }, { "C-p", "cursor-up" },
	{ "C-v", "page-down" }, { "C-w", "copy-selection-and-cancel" },
	{ "Escape", "cancel" }, { "Space", "page-down" },
	{ ",", "jump-reverse" }, { ";", "jump-again" },
	{ "N", "search-reverse" }, { "R", "rectangle-toggle" },
	{ "n", "search-again" }, { "q", "cancel" },
	{ "Home", "start-of-line" }, { "End", "end-of-line" },
	{ "MouseDragEnd1Pane", "copy-selection-and-cancel" },
	{ "NPage", "page-down" }, { "PPage", "page-up" },
	{ "Up", "cursor-up" }, { "Down", "cursor-down" },
	{ "Left", "cursor-left" }, { "Right", "cursor-right" },
	{ "M-<", "history-top" }, { "M->", "history-bottom" },
	{ "M-R", "top-line" }, { "M-b", "previous-word" },
	{ "C-M-b", "previous-matching-bracket" }, { "M-f", "next-word-end" },
	{ "C-M-f", "next-matching-bracket" },
	{ "M-m", "back-to-indentation" }, { "M-r", "middle-line" },
	{ "M-v", "page-up" }, { "M-w", "copy-selection-and-cancel" },
	{ "M-{", "previous-paragraph" }, { "M-}", "next-paragraph" },
	{ "M-Up", "halfpage-up" }, { "M-Down", "halfpage-down" },
	{ "C-Up", "scroll-up" }, { "C-Down", "scroll-down" },
};

static const key_bindings_copy_entry key_bindings_copy_mode_vi_send[] = {
	{ "C-c", "cancel" }, { "C-d", "halfpage-down" },
	{ "C-e", "scroll-down" }, { "C-b", "page-up" },
	{ "C-f", "page-down" }, { "C-h", "cursor-left" },
	{ "C-j", "copy-selection-and-cancel" },
	{ "Enter", "copy-selection-and-cancel" },
	{ "C-u", "halfpage-up" }, { "C-v", "rectangle-toggle" },
	{ "C-y", "scroll-up" }, { "Escape", "clear-selection" },
	{ "Space", "begin-selection" }, { "$", "end-of-line" },
	{ ",", "jump-reverse" }, { "0", "start-of-line" },
	{ ";", "jump-again" }, { "A", "append-selection-and-cancel" },
	{ "B", "previous-space" }, { "D", "copy-end-of-line" },
	{ "E", "next-space-end" }, { "G", "history-bottom" },
	{ "H", "top-line" }, { "J", "scroll-down" }, { "K", "scroll-up" },
	{ "L", "bottom-line" }, { "M", "middle-line" },
	{ "N", "search-reverse" }, { "V", "select-line" },
	{ "W", "next-space" }, { "^", "back-to-indentation" },
	{ "b", "previous-word" }, { "e", "next-word-end" },
	{ "g", "history-top" }, { "h", "cursor-left" },
	{ "j", "cursor-down" }, { "k", "cursor-up" },
	{ "l", "cursor-right" }, { "n", "search-again" },
	{ "o", "other-end" }, { "q", "cancel" },
	{ "v", "rectangle-toggle" }, { "w", "next-word" },
	{ "{", "previous-paragraph" }, { "}", "next-paragraph" },
	{ "%", "next-matching-bracket" },
	{ "MouseDragEnd1Pane", "copy-selection-and-cancel" },
	{ "BSpace", "cursor-left" }, { "NPage", "page-down" },
	{ "PPage", "page-up" }, { "Up", "cursor-up" },
	{ "Down", "cursor-down" }, { "Left", "cursor-left" },
	{ "Right", "cursor-right" }, { "C-Up", "scroll-up" },
	{ "C-Down", "scroll-down" },
};

// The jump and search prompts both copy-mode tables share.
#define KEY_BINDINGS_JUMP \
	{ "F", "command-prompt -1p'(jump backward)' " \
	    "'send -X jump-backward \"%%%\"'" }, \
	{ "T", "command-prompt -1p'(jump to backward)' " \
	    "'send -X jump-to-backward \"%%%\"'" }, \
	{ "f", "command-prompt -1p'(jump forward)' " \
	    "'send -X jump-forward \"%%%\"'" }, \
	{ "t", "command-prompt -1p'(jump to forward)' " \
	    "'send -X jump-to-forward \"%%%\"'" }
#define KEY_BINDINGS_COPY_MOUSE \
	{ "MouseDown1Pane", "select-pane" }, \
	{ "MouseDrag1Pane", "select-pane\\; send -X begin-selection" }, \
	{ "WheelUpPane", "select-pane\\; send -N5 -X scroll-up" }, \
	{ "WheelDownPane", "select-pane\\; send -N5 -X scroll-down" }, \
	{ "DoubleClick1Pane", "select-pane\\; send -X select-word" }, \
	{ "TripleClick1Pane", "select-pane\\; send -X select-line" }

static const key_bindings_copy_entry key_bindings_copy_mode_other[] = {
	{ "C-r", "command-prompt -ip'(search up)' -I'#{pane_search_string}' "
	    "'send -X search-backward-incremental \"%%%\"'" },
	{ "C-s", "command-prompt -ip'(search down)' -I'#{pane_search_string}' "
	    "'send -X search-forward-incremental \"%%%\"'" },
	KEY_BINDINGS_JUMP,
	{ "g", "command-prompt -p'(goto line)' 'send -X goto-line \"%%%\"'" },
	KEY_BINDINGS_COPY_MOUSE,
};

static const key_bindings_copy_entry key_bindings_copy_mode_vi_other[] = {
	{ "#", "send -FX search-backward '#{copy_cursor_word}'" },
	{ "*", "send -FX search-forward '#{copy_cursor_word}'" },
	{ "/", "command-prompt -p'(search down)' "
	    "'send -X search-forward \"%%%\"'" },
	{ ":", "command-prompt -p'(goto line)' 'send -X goto-line \"%%%\"'" },
	{ "?", "command-prompt -p'(search up)' "
	    "'send -X search-backward \"%%%\"'" },
	KEY_BINDINGS_JUMP,
	KEY_BINDINGS_COPY_MOUSE,
};

static_assert(std::size(key_bindings_prefix) == 84);
static_assert(std::size(key_bindings_root) == 11);
// With the nine repeat-count keys: 68 and 80.
static_assert(std::size(key_bindings_copy_mode_send) +
    std::size(key_bindings_copy_mode_other) == 59);
static_assert(std::size(key_bindings_copy_mode_vi_send) +
    std::size(key_bindings_copy_mode_vi_other) == 71);

static std::string
key_bindings_default_line(const char *table, const char *key, bool repeat,
    const char *note, std::string_view command)
{
	std::string line = "bind-key ";
	if (repeat)
		line += "-r ";
	if (note != nullptr)
		line += "-N " + args_escape(note) + " ";
	line += "-T ";
	line += table;
	line += " " + args_escape(key) + " ";
	line += command;
	return line;
}

static void
key_bindings_default_copy(std::vector<std::string> *lines, const char *table,
    const key_bindings_copy_entry *send, size_t nsend,
    const key_bindings_copy_entry *other, size_t nother, const char *digit)
{
	for (size_t i = 0; i < nsend; i++) {
		lines->push_back(key_bindings_default_line(table, send[i].key,
		    false, nullptr, std::string("send -X ") + send[i].command));
	}
	for (size_t i = 0; i < nother; i++) {
		lines->push_back(key_bindings_default_line(table, other[i].key,
		    false, nullptr, other[i].command));
	}
	// The repeat count prompt, started with the digit pressed.
	for (char d = '1'; d <= '9'; d++) {
		std::string key = std::string(digit) + d;
		std::string command = std::string("command-prompt "
		    "-Np'(repeat)' -I") + d + " 'send -N \"%%%\"'";
		lines->push_back(key_bindings_default_line(table, key.c_str(),
		    false, nullptr, command));
	}
}

const std::vector<std::string> &
key_bindings_defaults()
{
	static const std::vector<std::string> lines = [] {
		std::vector<std::string> l;
		for (const auto &e : key_bindings_prefix) {
			l.push_back(key_bindings_default_line("prefix", e.key,
			    e.repeat, e.note, e.command));
		}
		for (const auto &e : key_bindings_root) {
			l.push_back(key_bindings_default_line("root", e.key,
			    e.repeat, e.note, e.command));
		}
		key_bindings_default_copy(&l, "copy-mode",
		    key_bindings_copy_mode_send,
		    std::size(key_bindings_copy_mode_send),
		    key_bindings_copy_mode_other,
		    std::size(key_bindings_copy_mode_other), "M-");
		key_bindings_default_copy(&l, "copy-mode-vi",
		    key_bindings_copy_mode_vi_send,
		    std::size(key_bindings_copy_mode_vi_send),
		    key_bindings_copy_mode_vi_other,
		    std::size(key_bindings_copy_mode_vi_other), "");
		return l;
	}();
	return lines;
}

void
key_bindings_init()
{
	for (const std::string &line : key_bindings_defaults()) {
		cmd_parse_result pr = cmd_parse_from_string(line.c_str(),
		    nullptr);
		if (pr.status != CMD_PARSE_SUCCESS)
			fatalx("bad default key: %s", line.c_str());
		cmdq_append(nullptr, cmdq_get_command(pr.cmdlist, nullptr,
		    nullptr, 0));
		cmd_list_free(pr.cmdlist);
	}
}
