/*
 * Holds one build's own default bindings as constant tables and turns them into bind-key command
 * text. The menu macros are string pieces joined at compile time with a title and a display-menu
 * command, so a prefix key and a mouse click can open the same menu. key_bindings_defaults() hands
 * the tables to key_bindings_default_lines(), which combines them with the copy-mode keys both
 * builds share, and keeps the result for later calls. key_bindings_default_input() reports no
 * origin for these lines when they are parsed.
 */
#include "commands/key_bindings.h"
#include "commands/key_bindings_default.h"

#include <iterator>

// A menu expands its items' commands before parsing them, which would put
// the name itself between the quotes: l: hands the prompt the same format
// as the rename keys, so the name never reaches the parser.
#define KEY_BINDINGS_MENU_RENAME(variable, command) \
	KEY_BINDINGS_RENAME_INPUT("#{l:#{s/(#)/\\1\\1/:" variable "}}", \
	command)

// The menus that the default bindings pop up: label, key and command of
// each item ('' alone is a separator). Labels are formats; an item whose
// label expands to nothing is left out.
#define KEY_BINDINGS_MENU_SESSION \
	" 'Next' 'n' {switch-client -n}" \
	" 'Previous' 'p' {switch-client -p}" \
	" ''" \
	" 'Renumber' 'N' {move-window -r}" \
	" 'Rename' 'r' {" \
	KEY_BINDINGS_MENU_RENAME("session_name", "rename-session") "}" \
	" ''" \
	" 'New Session' 's' {new-session}" \
	" 'New Window' 'w' {new-window}"
// The string starts with a space because it is joined straight onto a title ending in a quote;
// without it the title and first label would run together. A label starting with '-' is shown
// disabled, so Swap Marked stays visible but cannot be chosen while no pane is marked. select-pane
// -m toggles the mark, so one item serves under both labels.
#define KEY_BINDINGS_MENU_WINDOW \
	" 'Swap Left' 'l' {swap-window -t:-1}" \
	" 'Swap Right' 'r' {swap-window -t:+1}" \
	" '#{?pane_marked_set,,-}Swap Marked' 's' {swap-window}" \
	" ''" \
	" 'Kill' 'X' {kill-window}" \
	" 'Respawn' 'R' {respawn-window -k}" \
	" '#{?pane_marked,Unmark,Mark}' 'm' {select-pane -m}" \
	" 'Rename' 'n' {" \
	KEY_BINDINGS_MENU_RENAME("window_name", "rename-window") "}" \
	" ''" \
	" 'New After' 'w' {new-window -a}" \
	" 'New At End' 'W' {new-window}"
// The word and line items have labels that expand to nothing when the mouse is on no word or line,
// so they drop out. Labels cut the word at 9 characters: "configuration" shows as "configura...",
// while the command still gets the whole word. The q: escapes special characters, as the text is
// expanded into the command before parsing, and -- keeps a word such as "-a" from being read as a
// flag.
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

// Ends at its closing quote, without a space: the menu string that follows brings its own.
#define KEY_BINDINGS_MENU_TITLE_WINDOW \
	"-T \"#[align=centre]#{window_index}:#{window_name}\""
#define KEY_BINDINGS_MENU_TITLE_PANE \
	"-T \"#[align=centre]#{pane_index} (#{pane_id})\""

// The rows that repeat are the arrow keys, plain or with S-, M- or C-, and DC, so a pane can be
// resized in steps without pressing the prefix again. In prompts %% becomes the answer and %%% the
// answer with its double quotes escaped, which "/" needs because the key asked about may itself be
// a double quote.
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

// With -F, if tests a format instead of running a shell command; -t= aims at what is under the
// mouse. WheelUpPane hands the event to a program that tracks the mouse, else to a mode already
// open, else enters copy mode with -e, which exits on scrolling back to the bottom. MouseDown3Pane
// passes the click on in the same two cases before falling back to the menu; M-MouseDown3Pane
// opens the menu regardless. Braces nest, so those around menu items do not end the outer block.
static const key_bindings_default_entry key_bindings_root[] = {
	KEY_BINDINGS_ROOT_SHARED,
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

// The copy-mode keys only this build binds.
static const key_bindings_copy_entry key_bindings_copy_mode_send_own[] = {
	{ "C-M-b", "previous-matching-bracket" },
	{ "C-M-f", "next-matching-bracket" },
};
// A row of a send list names just the copy-mode command; the "send -X" is added when the lines are
// made.
static const key_bindings_copy_entry key_bindings_copy_mode_vi_send_own[] = {
	{ "%", "next-matching-bracket" },
};
// These need -F so that copy_cursor_word is expanded when the key is pressed. A send list would
// give them a plain "send -X", so they carry the whole command here.
static const key_bindings_copy_entry key_bindings_copy_mode_vi_other_own[] = {
	{ "#", "send -FX search-backward '#{copy_cursor_word}'" },
	{ "*", "send -FX search-forward '#{copy_cursor_word}'" },
};

// A row added or lost by accident stops the build; change the number together with the table.
static_assert(std::size(key_bindings_prefix) == 84);
// Six rows come from KEY_BINDINGS_ROOT_SHARED and five are written here, so a change to the shared
// macro trips this check too.
static_assert(std::size(key_bindings_root) == 11);

// The returned reference is to one list that lives until the program ends, so callers need not
// copy it.
const std::vector<std::string> &
key_bindings_defaults()
{
	// Built once, on the first call. The set is filled by position and its copy-mode members share
	// one type, so two lists in the wrong order would still compile but end up in the wrong table
	// or form. The {} is copy_mode_other, where this build adds nothing.
	static const std::vector<std::string> lines =
	    key_bindings_default_lines({ key_bindings_prefix,
	    key_bindings_root, key_bindings_copy_mode_send_own, {},
	    key_bindings_copy_mode_vi_send_own,
	    key_bindings_copy_mode_vi_other_own });
	return lines;
}

// Ignores both arguments and leaves pi untouched; a caller has to accept null for every index.
cmd_parse_input *
key_bindings_default_input(size_t, cmd_parse_input *)
{
	return nullptr;
}
