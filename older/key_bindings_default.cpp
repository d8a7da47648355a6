// The older build's default key bindings: fewer keys, some bound to older
// commands, and no notes.
#include "commands/cmd_parse.h"
#include "commands/key_bindings.h"
#include "commands/key_bindings_default.h"

#include <iterator>

// Keys pressed after the prefix. The second field is true only for the arrow keys, alone or with
// M- or C-. Each command is text that is parsed later, so quotes inside it must survive both C++
// and the command parser. In the prompting commands the answer replaces %%: typing 12 at the
// "index" prompt runs select-window -t ':12'. The digit keys use := targets, where = asks for an
// exact match, so a window whose name merely starts with that digit is not taken.
static const key_bindings_default_entry key_bindings_prefix[] = {
	{ "C-b", false, nullptr, "send-prefix" },
	{ "C-o", false, nullptr, "rotate-window" },
	{ "C-z", false, nullptr, "suspend-client" },
	{ "Space", false, nullptr, "next-layout" },
	{ "!", false, nullptr, "break-pane" },
	{ "\"", false, nullptr, "split-window" },
	{ "#", false, nullptr, "list-buffers" },
	{ "$", false, nullptr,
	    KEY_BINDINGS_RENAME("session_name", "rename-session") },
	{ "%", false, nullptr, "split-window -h" },
	{ "&", false, nullptr,
	    "confirm-before -p\"kill-window #W? (y/n)\" kill-window" },
	{ "'", false, nullptr,
	    "command-prompt -pindex \"select-window -t ':%%'\"" },
	{ "(", false, nullptr, "switch-client -p" },
	{ ")", false, nullptr, "switch-client -n" },
	{ ",", false, nullptr,
	    KEY_BINDINGS_RENAME("window_name", "rename-window") },
	{ "-", false, nullptr, "delete-buffer" },
	{ ".", false, nullptr, "command-prompt \"move-window -t '%%'\"" },
	{ "0", false, nullptr, "select-window -t:=0" },
	{ "1", false, nullptr, "select-window -t:=1" },
	{ "2", false, nullptr, "select-window -t:=2" },
	{ "3", false, nullptr, "select-window -t:=3" },
	{ "4", false, nullptr, "select-window -t:=4" },
	{ "5", false, nullptr, "select-window -t:=5" },
	{ "6", false, nullptr, "select-window -t:=6" },
	{ "7", false, nullptr, "select-window -t:=7" },
	{ "8", false, nullptr, "select-window -t:=8" },
	{ "9", false, nullptr, "select-window -t:=9" },
	{ ":", false, nullptr, "command-prompt" },
	{ ";", false, nullptr, "last-pane" },
	{ "=", false, nullptr, "choose-buffer" },
	{ "?", false, nullptr, "list-keys" },
	{ "D", false, nullptr, "choose-client" },
	{ "L", false, nullptr, "switch-client -l" },
	{ "M", false, nullptr, "select-pane -M" },
	{ "[", false, nullptr, "copy-mode" },
	{ "]", false, nullptr, "paste-buffer" },
	{ "c", false, nullptr, "new-window" },
	{ "d", false, nullptr, "detach-client" },
	{ "f", false, nullptr, "command-prompt \"find-window '%%'\"" },
	{ "i", false, nullptr, "display-message" },
	{ "l", false, nullptr, "last-window" },
	{ "m", false, nullptr, "select-pane -m" },
	{ "n", false, nullptr, "next-window" },
	{ "o", false, nullptr, "select-pane -t:.+" },
	{ "p", false, nullptr, "previous-window" },
	{ "q", false, nullptr, "display-panes" },
	{ "r", false, nullptr, "refresh-client" },
	{ "s", false, nullptr, "choose-tree -s" },
	{ "t", false, nullptr, "clock-mode" },
	{ "w", false, nullptr, "choose-tree -w" },
	{ "x", false, nullptr,
	    "confirm-before -p\"kill-pane #P? (y/n)\" kill-pane" },
	{ "z", false, nullptr, "resize-pane -Z" },
	{ "{", false, nullptr, "swap-pane -U" },
	{ "}", false, nullptr, "swap-pane -D" },
	{ "~", false, nullptr, "show-messages" },
	{ "PPage", false, nullptr, "copy-mode -u" },
	{ "Up", true, nullptr, "select-pane -U" },
	{ "Down", true, nullptr, "select-pane -D" },
	{ "Left", true, nullptr, "select-pane -L" },
	{ "Right", true, nullptr, "select-pane -R" },
	{ "M-1", false, nullptr, "select-layout even-horizontal" },
	{ "M-2", false, nullptr, "select-layout even-vertical" },
	{ "M-3", false, nullptr, "select-layout main-horizontal" },
	{ "M-4", false, nullptr, "select-layout main-vertical" },
	{ "M-5", false, nullptr, "select-layout tiled" },
	{ "M-n", false, nullptr, "next-window -a" },
	{ "M-o", false, nullptr, "rotate-window -D" },
	{ "M-p", false, nullptr, "previous-window -a" },
	{ "M-Up", true, nullptr, "resize-pane -U 5" },
	{ "M-Down", true, nullptr, "resize-pane -D 5" },
	{ "M-Left", true, nullptr, "resize-pane -L 5" },
	{ "M-Right", true, nullptr, "resize-pane -R 5" },
	{ "C-Up", true, nullptr, "resize-pane -U" },
	{ "C-Down", true, nullptr, "resize-pane -D" },
	{ "C-Left", true, nullptr, "resize-pane -L" },
	{ "C-Right", true, nullptr, "resize-pane -R" },
};

// Keys that work without the prefix. With -F, if-shell tests the expanded format instead of
// running a shell, and -t= means the pane under the mouse. The wheel goes to the program when it
// asked for mouse events; otherwise to the pane's mode if it is in one, and failing that copy mode
// is entered. The inner if sits in single quotes and so uses double quotes itself. The space
// ending the first string literal of each command keeps its arguments apart once the literals are
// joined.
static const key_bindings_default_entry key_bindings_root[] = {
	KEY_BINDINGS_ROOT_SHARED,
	{ "WheelUpPane", false, nullptr,
	    "if-shell -Ft= '#{mouse_any_flag}' 'send-keys -M' "
	    "'if -Ft= \"#{pane_in_mode}\" \"send-keys -M\" \"copy-mode -et=\"'" },
	{ "MouseDown3Pane", false, nullptr,
	    "if-shell -Ft= '#{mouse_any_flag}' "
	    "'select-pane -t=; send-keys -M' 'select-pane -mt='" },
};

// Adding or dropping a key means changing these counts too. The root table's 8 are the two written
// out above and 6 from KEY_BINDINGS_ROOT_SHARED, so a change to that shared list also stops the
// build here.
static_assert(std::size(key_bindings_prefix) == 75);
static_assert(std::size(key_bindings_root) == 8);

const std::vector<std::string> &
key_bindings_defaults()
{
	// Built on the first call and kept until exit, so callers may hold the reference. The tables
	// are told apart by position alone: prefix first, root second, and four that are empty here.
	// Swapping the first two would bind every prefix key without its prefix.
	static const std::vector<std::string> lines =
	    key_bindings_default_lines({ key_bindings_prefix,
	    key_bindings_root, {}, {}, {}, {} });
	return lines;
}

// Each default binding is parsed as line number index of "<default>".
cmd_parse_input *
key_bindings_default_input(size_t index, cmd_parse_input *pi)
{
	// Only these two fields are set, so the caller has to have initialised the rest of pi. The
	// same pointer comes back, which lets the call stand directly as an argument.
	pi->file = "<default>";
	pi->line = (uint32_t)index;
	return pi;
}
