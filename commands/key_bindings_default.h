// The default key bindings of both builds: the form of their lists, the
// copy-mode keys they share and how a list becomes bind-key commands. Each
// build keeps its own prefix and root tables and its own extra copy-mode
// keys (key_bindings_default_current.cpp here, older/key_bindings_default.cpp
// for the older build).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct cmd_parse_input;

// Renaming takes the current name into the prompt and gives the answer back
// in double quotes with the language's special characters escaped ("%%%"),
// so a name chosen by a pane's program cannot end the quotes and add
// commands. Its '#'s are doubled in the prompt, so the format expansion of
// the new name gives them back as they were instead of running a "#()" the
// name holds.
#define KEY_BINDINGS_RENAME_INPUT(input, command) \
	"command-prompt -I'" input "' '" command " -- \"%%%\"'"
#define KEY_BINDINGS_RENAME(variable, command) \
	KEY_BINDINGS_RENAME_INPUT("#{s/(#)/\\1\\1/:" variable "}", command)

struct key_bindings_default_entry {
	const char *key;
	bool repeat;
	const char *note;	// null for none
	const char *command;	// command text, appended as it is
};

// The mouse keys of the root table that both builds bind alike.
#define KEY_BINDINGS_ROOT_SHARED \
	{ "MouseDown1Pane", false, nullptr, \
	    "select-pane -t=\\; send-keys -M" }, \
	{ "MouseDrag1Border", false, nullptr, "resize-pane -M" }, \
	{ "MouseDown1Status", false, nullptr, "select-window -t=" }, \
	{ "WheelDownStatus", false, nullptr, "next-window" }, \
	{ "WheelUpStatus", false, nullptr, "previous-window" }, \
	{ "MouseDrag1Pane", false, nullptr, \
	    "if -Ft= '#{mouse_any_flag}' " \
	    "'if -Ft= \"#{pane_in_mode}\" \"copy-mode -M\" \"send-keys -M\"' " \
	    "'copy-mode -M'" }

// Copy mode keys: the command is one copy-mode command ("send -X") in the
// send lists, command text as it is in the others.
struct key_bindings_copy_entry {
	const char *key;
	const char *command;
};

// A build's default bindings: its prefix and root tables, and the copy-mode
// keys it binds beyond those both builds bind.
struct key_bindings_default_set {
	std::span<const key_bindings_default_entry> prefix;
	std::span<const key_bindings_default_entry> root;
	std::span<const key_bindings_copy_entry> copy_mode_send;
	std::span<const key_bindings_copy_entry> copy_mode_other;
	std::span<const key_bindings_copy_entry> copy_mode_vi_send;
	std::span<const key_bindings_copy_entry> copy_mode_vi_other;
};

// The bind-key commands of a build's default bindings, in installation
// order: prefix, root, copy-mode and copy-mode-vi (with the repeat-count
// keys last in each copy-mode table).
std::vector<std::string> key_bindings_default_lines(
    const key_bindings_default_set &set);

// Where default binding number index says it comes from when it is parsed:
// pi filled in, or null for nothing.
cmd_parse_input *key_bindings_default_input(size_t index,
    cmd_parse_input *pi);
