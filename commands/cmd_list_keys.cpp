/*
 * Serves both list-keys and list-commands through one exec function, which splits on the entry it
 * was called by. For list-keys it turns the key and table arguments into filters, then prints
 * either notes (-N) or bind-key lines. Both forms measure column widths in one walk over the
 * bindings and print in a second. The printers return whether they printed, and the exec function
 * turns a miss into an error when a key was asked for.
 */
#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "commands/format.h"
#include "commands/key_bindings.h"
#include "commands/key_string.h"
#include "server/options.h"
#include "server/server_client.h"
#include "terminal/status.h"
#include "terminal/utf8.h"

#include <algorithm>
#include <cstring>

static cmd_retval cmd_list_keys_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_commands_entry = {
	.name = "list-commands",
	.alias = "lscm",

	.args = { "F:", 0, 1 },
	.usage = "[-F format] [command]",

	.flags = CMD_START_SERVER | CMD_AFTER_HOOK,
	.exec = cmd_list_keys_exec,
};

// -1, -a and -P are read by the notes form alone; without -N they change nothing.
const cmd_entry cmd_list_keys_entry = {
	.name = "list-keys",
	.alias = "lsk",

	.args = { "1aNP:T:", 0, 1 },
	.usage = "[-1aN] [-P prefix-string] [-T key-table] [key]",

	.flags = CMD_START_SERVER | CMD_AFTER_HOOK,
	.exec = cmd_list_keys_exec,
};

#define LIST_COMMANDS_TEMPLATE \
	"#{command_list_name}" \
	"#{?command_list_alias, (#{command_list_alias}),} " \
	"#{command_list_usage}"

// Whether a binding is listed in the notes form: not a mouse key, and the
// requested key when there is one.
static bool
cmd_list_keys_wanted(const key_binding *bd, key_code only)
{
	if (keyc_is_mouse(bd->key))
		return false;
	// KEYCODE_UNKNOWN stands for "no key asked for", so it lets any key that is not a mouse key
	// through.
	return only == KEYCODE_UNKNOWN || bd->key == only;
}

// The widest name of the table's noted bindings.
static u_int
cmd_list_keys_get_width(key_table *table, key_code only)
{
	u_int width = 0;

	for (key_binding *bd = key_bindings_first(table); bd != nullptr;
	    bd = key_bindings_next(table, bd)) {
		if (!cmd_list_keys_wanted(bd, only) || !bd->note.has_value())
			continue;
		width = std::max(width,
		    utf8_cstrwidth(key_string_lookup_key(bd->key)));
	}
	return width;
}

// Prints the table's notes, each line led by start; with -1 only the first,
// as a status message for an attached client. Whether it printed.
static bool
cmd_list_keys_print_notes(cmdq_item *item, args *a, key_table *table,
    u_int keywidth, key_code only, const std::string &start)
{
	client *tc = cmdq_get_client(item);
	// A status message needs a client with a session to show it; otherwise the single line of -1
	// goes to the item as usual.
	bool message = args_has(a, '1') && tc != nullptr &&
	    tc->session != nullptr;
	bool printed = false;

	for (key_binding *bd = key_bindings_first(table); bd != nullptr;
	    bd = key_bindings_next(table, bd)) {
		if (!cmd_list_keys_wanted(bd, only))
			continue;
		// A note wins over the command. Without a note the binding is skipped, unless -a asks for
		// its commands instead.
		std::string note;
		if (bd->note.has_value())
			note = *bd->note;
		else if (args_has(a, 'a'))
			note = cmd_list_print(bd->cmdlist, true);
		else
			continue;

		// The extra column keeps key and note apart: when the widest name takes 4 columns, names
		// are padded to 5.
		std::string key = utf8_padcstr(key_string_lookup_key(bd->key),
		    keywidth + 1);
		std::string line = start + key + note;
		if (message)
			status_message_set(tc, "%s", line.c_str());
		else
			cmdq_print(item, "%s", line.c_str());
		printed = true;
		// Skipped bindings never get here, so -1 stops at the first one printed, not the first one
		// in the table.
		if (args_has(a, '1'))
			break;
	}
	return printed;
}

// One note is enough for the prefix table to be worth showing, so the walk stops at the first.
static bool
cmd_list_keys_has_notes(key_table *table)
{
	for (key_binding *bd = key_bindings_first(table); bd != nullptr;
	    bd = key_bindings_next(table, bd)) {
		if (bd->note.has_value())
			return true;
	}
	return false;
}

// The notes form (-N). Whether anything was printed.
static bool
cmd_list_keys_notes(cmdq_item *item, args *a, key_table *only_table,
    key_code only)
{
	const char *prefixstr = args_get(a, 'P');

	// A single table has no other to line up with, so the lead is -P or nothing and the prefix key
	// is not named.
	if (only_table != nullptr) {
		return cmd_list_keys_print_notes(item, a, only_table,
		    cmd_list_keys_get_width(only_table, only), only,
		    prefixstr != nullptr ? prefixstr : "");
	}

	// Root keys are shown indented as far as the prefix key's name, so
	// both tables line up.
	auto prefix = (key_code)options_get_number(global_s_options, "prefix");
	// -P replaces the prefix key's name even when it is an empty string; both tables then start at
	// the left edge.
	std::string start;
	if (prefixstr != nullptr)
		start = prefixstr;
	else if (prefix != KEYCODE_NONE)
		start = key_string_lookup_key(prefix) + " ";

	key_table *root = key_bindings_get_table("root", false);
	key_table *table = key_bindings_get_table("prefix", false);
	// With no prefix key set, or no notes to show, the prefix table is dropped here. Its keys then
	// don't widen the column either.
	if (prefix == KEYCODE_NONE || table == nullptr ||
	    !cmd_list_keys_has_notes(table))
		table = nullptr;

	// Both tables share one width, so it must be known before either is printed.
	u_int keywidth = 0;
	if (root != nullptr)
		keywidth = cmd_list_keys_get_width(root, only);
	if (table != nullptr) {
		keywidth = std::max(keywidth,
		    cmd_list_keys_get_width(table, only));
	}

	bool printed = false;
	if (root != nullptr) {
		// For a start of "C-b " this makes four blanks, which puts root keys in the same column as
		// prefix keys.
		std::string blanks(utf8_cstrwidth(start), ' ');
		printed = cmd_list_keys_print_notes(item, a, root, keywidth,
		    only, blanks);
	}
	// A miss here must not clear printed, since the root table may have printed already.
	if (table != nullptr && cmd_list_keys_print_notes(item, a, table,
	    keywidth, only, start))
		printed = true;
	return printed;
}

// One line per binding, as the bind-key command that makes it. Whether
// anything was printed.
static bool
cmd_list_keys_commands(cmdq_item *item, key_table *only_table, key_code only)
{
	// Calls fn for each binding that passes the table and key filters. Both passes below go
	// through it, so what is measured is what gets printed.
	auto tables = [&](auto fn) {
		for (key_table *table = key_bindings_first_table();
		    table != nullptr; table = key_bindings_next_table(table)) {
			if (only_table != nullptr && table != only_table)
				continue;
			for (key_binding *bd = key_bindings_first(table);
			    bd != nullptr; bd = key_bindings_next(table, bd)) {
				if (only == KEYCODE_UNKNOWN || bd->key == only)
					fn(table, bd);
			}
		}
	};

	u_int tablewidth = 0, keywidth = 0;
	bool repeat = false;
	// Keys are measured after args_escape because they are printed escaped, and escaping can
	// lengthen a name.
	tables([&](key_table *table, key_binding *bd) {
		tablewidth = std::max(tablewidth, utf8_cstrwidth(table->name));
		keywidth = std::max(keywidth, utf8_cstrwidth(
		    args_escape(key_string_lookup_key(bd->key))));
		if (bd->flags & KEY_BINDING_REPEAT)
			repeat = true;
	});

	bool printed = false;
	tables([&](key_table *table, key_binding *bd) {
		std::string text;
		// The -r column appears only if some listed binding repeats. The others then get three
		// blanks, the width of "-r ", so that -T stays lined up.
		if (repeat)
			text = (bd->flags & KEY_BINDING_REPEAT) ? "-r " : "   ";
		text += "-T ";
		text += utf8_padcstr(table->name, tablewidth);
		text += ' ';
		text += utf8_padcstr(args_escape(
		    key_string_lookup_key(bd->key)), keywidth);
		text += ' ';
		text += cmd_list_print(bd->cmdlist, true);
		cmdq_print(item, "bind-key %s", text.c_str());
		printed = true;
	});
	return printed;
}

static cmd_retval
cmd_list_keys_commands_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	const char *command = a->argc != 0 ? a->argv[0].c_str() : nullptr;
	const char *template_ = args_get(a, 'F');
	if (template_ == nullptr)
		template_ = LIST_COMMANDS_TEMPLATE;

	// One tree serves all entries. Alias and usage are therefore set to an empty string when
	// absent, or the previous entry's value would carry over.
	format_tree *ft = format_create(cmdq_get_client(item), item,
	    FORMAT_TAG_NONE, 0);
	for (const cmd_entry *const *entryp = cmd_table; *entryp != nullptr;
	    entryp++) {
		const cmd_entry *entry = *entryp;
		// The argument must equal the whole name or the whole alias. If nothing matches, nothing
		// is printed and the command still succeeds.
		if (command != nullptr && strcmp(entry->name, command) != 0 &&
		    (entry->alias == nullptr ||
		    strcmp(entry->alias, command) != 0))
			continue;

		format_add_text(ft, "command_list_name", entry->name);
		format_add_text(ft, "command_list_alias",
		    entry->alias != nullptr ? entry->alias : "");
		format_add_text(ft, "command_list_usage",
		    entry->usage != nullptr ? entry->usage : "");

		std::string line = format_expand(ft, template_);
		// A -F format may expand to nothing for some entries; those are left out rather than shown
		// as blank lines.
		if (!line.empty())
			cmdq_print(item, "%s", line.c_str());
	}
	format_free(ft);
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_list_keys_exec(cmd *self, cmdq_item *item)
{
	if (cmd_is(self, cmd_list_commands_entry))
		return cmd_list_keys_commands_exec(self, item);

	args *a = self->args.get();
	key_code only = KEYCODE_UNKNOWN;
	if (a->argc != 0) {
		only = key_string_lookup_string(a->argv[0].c_str());
		// The same value means "no filter" further on, so a key that can't be read must stop here,
		// or all bindings would be listed.
		if (only == KEYCODE_UNKNOWN) {
			cmdq_error(item, "invalid key: %s", a->argv[0].c_str());
			return CMD_RETURN_ERROR;
		}
	}

	key_table *table = nullptr;
	const char *tablename = args_get(a, 'T');
	if (tablename != nullptr) {
		table = key_bindings_get_table(tablename, false);
		if (table == nullptr) {
			cmdq_error(item, "table %s doesn't exist", tablename);
			return CMD_RETURN_ERROR;
		}
	}

	bool printed;
	if (args_has(a, 'N')) {
		printed = cmd_list_keys_notes(item, a, table, only);
		if (printed && tablename == nullptr)
			return CMD_RETURN_NORMAL;
	} else
		printed = cmd_list_keys_commands(item, table, only);

	// Printing nothing is an error only when a key was asked for; an empty table alone still
	// succeeds.
	if (only != KEYCODE_UNKNOWN && !printed) {
		cmdq_error(item, "unknown key: %s", a->argv[0].c_str());
		return CMD_RETURN_ERROR;
	}
	return CMD_RETURN_NORMAL;
}
