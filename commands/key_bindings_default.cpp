/*
 * Builds the default bindings as bind-key command lines and installs them by parsing those lines.
 * The static tables hold copy-mode keys, which key_bindings_default_lines joins with the entries
 * of a key_bindings_default_set. key_bindings_init then parses the lines given by
 * key_bindings_defaults and queues them one by one. Order matters: a later line for the same key
 * in the same table replaces the earlier binding. As every line goes through the parser, keys and
 * notes are quoted while it is put together.
 */
#include "commands/key_bindings_default.h"

#include "commands/args.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "commands/key_bindings.h"
#include "server/log.h"

#include <iterator>

// The second field is only the copy-mode command name; key_bindings_default_copy puts "send -X "
// before it. A binding that needs a prompt or several commands belongs in the table of other
// entries, which are used as written.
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
	{ "M-f", "next-word-end" },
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
// The doubled backslash leaves \; in the line, so the separator is passed on to bind-key and both
// commands become part of the binding. A bare semicolon would end bind-key there, and the send
// would run by itself while the defaults are being installed.
#define KEY_BINDINGS_COPY_MOUSE \
	{ "MouseDown1Pane", "select-pane" }, \
	{ "MouseDrag1Pane", "select-pane\\; send -X begin-selection" }, \
	{ "WheelUpPane", "select-pane\\; send -N5 -X scroll-up" }, \
	{ "WheelDownPane", "select-pane\\; send -N5 -X scroll-down" }, \
	{ "DoubleClick1Pane", "select-pane\\; send -X select-word" }, \
	{ "TripleClick1Pane", "select-pane\\; send -X select-line" }

// Each prompt's template is in single quotes so that it reaches command-prompt as one argument.
// The double quotes inside it keep an answer with spaces together as one argument of the send
// command.
static const key_bindings_copy_entry key_bindings_copy_mode_other[] = {
	{ "C-r", "command-prompt -ip'(search up)' -I'#{pane_search_string}' "
	    "'send -X search-backward-incremental \"%%%\"'" },
	{ "C-s", "command-prompt -ip'(search down)' -I'#{pane_search_string}' "
	    "'send -X search-forward-incremental \"%%%\"'" },
	KEY_BINDINGS_JUMP,
	{ "g", "command-prompt -p'(goto line)' 'send -X goto-line \"%%%\"'" },
	KEY_BINDINGS_COPY_MOUSE,
};

// Goto line is on ":" here, since "g" is already history-top in the vi send table.
static const key_bindings_copy_entry key_bindings_copy_mode_vi_other[] = {
	{ "/", "command-prompt -p'(search down)' "
	    "'send -X search-forward \"%%%\"'" },
	{ ":", "command-prompt -p'(goto line)' 'send -X goto-line \"%%%\"'" },
	{ "?", "command-prompt -p'(search up)' "
	    "'send -X search-backward \"%%%\"'" },
	KEY_BINDINGS_JUMP,
	KEY_BINDINGS_COPY_MOUSE,
};

// With their build's extra keys and the nine repeat-count keys, the two
// tables hold 68 and 80 keys in this build and 66 and 77 in the older one.
static_assert(std::size(key_bindings_copy_mode_send) +
    std::size(key_bindings_copy_mode_other) == 57);
// These sums count rows, not distinct keys, so a duplicated key still adds one. Here 55 send rows
// and 13 others make 68; the 13 are three prompts, four jump keys and six mouse keys.
static_assert(std::size(key_bindings_copy_mode_vi_send) +
    std::size(key_bindings_copy_mode_vi_other) == 68);

// A key as a word that both builds read back as that key: the older
// build's splitter knows no backslash escapes outside quotes, and ends a
// command at a word ending in ';' unless a backslash comes before it.
static std::string
key_bindings_default_key(std::string_view key)
{
	if (key.size() == 1 && key[0] == ';')
		return "\\;";
	// Only the final semicolon is split off, and the rest is quoted by itself, which keeps the
	// backslash outside any quotes. When args_escape leaves "M-" unchanged, "M-;" becomes M-\; in
	// the line.
	if (!key.empty() && key.back() == ';')
		return key_bindings_default_key(key.substr(0, key.size() - 1)) +
		    "\\;";
	std::string escaped = args_escape(key);
	// An unchanged key needs no quoting. An empty key also stops here and takes whatever
	// args_escape made of it.
	if (key.empty() || escaped == key)
		return escaped;
	// Single quotes keep everything between them literal, so they suit any key that has no single
	// quote of its own: a lone double quote becomes '"'.
	if (key.find('\'') == key.npos)
		return "'" + std::string(key) + "'";
	// A key with a single quote goes in double quotes, but only if it has none of the characters
	// that stay special there. A key with both kinds falls through to the args_escape form.
	if (key.find_first_of("\"\\$") == key.npos)
		return "\"" + std::string(key) + "\"";
	return escaped;
}

static std::string
key_bindings_default_line(const char *table, const char *key, bool repeat,
    const char *note, std::string_view command)
{
	// For example, C-Space in copy-mode gives "bind-key -T copy-mode C-Space send -X
	// begin-selection". The table name and command are added unquoted, so callers must pass text
	// that already parses as intended.
	std::string line = "bind-key ";
	if (repeat)
		line += "-r ";
	if (note != nullptr)
		line += "-N " + args_escape(note) + " ";
	line += "-T ";
	line += table;
	line += " " + key_bindings_default_key(key) + " ";
	line += command;
	return line;
}

static void
key_bindings_default_table(std::vector<std::string> *lines, const char *table,
    std::span<const key_bindings_default_entry> entries)
{
	for (const auto &e : entries) {
		lines->push_back(key_bindings_default_line(table, e.key,
		    e.repeat, e.note, e.command));
	}
}

static void
key_bindings_default_copy(std::vector<std::string> *lines, const char *table,
    std::span<const key_bindings_copy_entry> send,
    std::span<const key_bindings_copy_entry> other)
{
	for (const auto &e : send) {
		lines->push_back(key_bindings_default_line(table, e.key,
		    false, nullptr, std::string("send -X ") + e.command));
	}
	for (const auto &e : other) {
		lines->push_back(key_bindings_default_line(table, e.key,
		    false, nullptr, e.command));
	}
}

// The repeat count prompt, started with the digit pressed.
static void
key_bindings_default_repeat(std::vector<std::string> *lines,
    const char *table, const char *digit)
{
	// The loop starts at 1 because 0 is start-of-line in the vi table. With "M-" as digit, the
	// third pass binds M-3 to a prompt that already contains 3; with an empty prefix it binds
	// plain 3.
	for (char d = '1'; d <= '9'; d++) {
		std::string key = std::string(digit) + d;
		std::string command = std::string("command-prompt "
		    "-Np'(repeat)' -I") + d + " 'send -N \"%%%\"'";
		lines->push_back(key_bindings_default_line(table, key.c_str(),
		    false, nullptr, command));
	}
}

std::vector<std::string>
key_bindings_default_lines(const key_bindings_default_set &set)
{
	std::vector<std::string> lines;
	key_bindings_default_table(&lines, "prefix", set.prefix);
	key_bindings_default_table(&lines, "root", set.root);
	key_bindings_default_copy(&lines, "copy-mode",
	    key_bindings_copy_mode_send, key_bindings_copy_mode_other);
	// The set's entries come after the shared ones, so a set can override a shared key by listing
	// it again.
	key_bindings_default_copy(&lines, "copy-mode", set.copy_mode_send,
	    set.copy_mode_other);
	key_bindings_default_repeat(&lines, "copy-mode", "M-");
	key_bindings_default_copy(&lines, "copy-mode-vi",
	    key_bindings_copy_mode_vi_send, key_bindings_copy_mode_vi_other);
	key_bindings_default_copy(&lines, "copy-mode-vi",
	    set.copy_mode_vi_send, set.copy_mode_vi_other);
	key_bindings_default_repeat(&lines, "copy-mode-vi", "");
	return lines;
}

void
key_bindings_init()
{
	const std::vector<std::string> &lines = key_bindings_defaults();
	for (size_t i = 0; i < lines.size(); i++) {
		cmd_parse_input input;
		cmd_parse_result pr = cmd_parse_from_string(lines[i].c_str(),
		    key_bindings_default_input(i, &input));
		if (pr.status != CMD_PARSE_SUCCESS)
			fatalx("bad default key: %s", lines[i].c_str());
		// The null client selects the global queue. The commands are only queued here, so the
		// tables are not filled until that queue runs.
		cmdq_append(nullptr, cmdq_get_command(pr.cmdlist, nullptr,
		    nullptr, 0));
		// Drops this function's reference; the queued item keeps the list alive until it has run.
		cmd_list_free(pr.cmdlist);
	}
}
