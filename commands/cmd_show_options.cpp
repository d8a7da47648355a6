/*
 * Prints options or hooks for three commands that share one handler, which tells them apart by
 * comparing the entry it was started from. Without an argument it works out a scope and lists that
 * whole set; with one it expands the argument as a format, matches it to an option name and
 * perhaps an array index, and prints just that. Both paths end in the same entry printer, which
 * splits arrays into items.
 */
#include "commands/cmd.h"
#include "commands/cmd_find.h"
#include "commands/cmd_options.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "commands/format.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

static cmd_retval cmd_show_options_exec(cmd *, cmdq_item *);

const cmd_entry cmd_show_hooks_entry = {
	.name = "show-hooks",
	.alias = nullptr,

	.args = { "gt:", 0, 1 },
	.usage = "[-g] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_options_exec,
};

const cmd_entry cmd_show_options_entry = {
	.name = "show-options",
	.alias = "show",

	.args = { "AgHpqst:vw", 0, 1 },
	.usage = "[-AgHpqsvw] [-t target-pane] [option]",

	.target = { 't', CMD_FIND_PANE, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_options_exec,
};

const cmd_entry cmd_show_window_options_entry = {
	.name = "show-window-options",
	.alias = "showw",

	.args = { "gvt:", 0, 1 },
	.usage = "[-gv] [-t target-window] [option]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_options_exec,
};

// One entry, or one item of an array (idx not -1).
static void
cmd_show_options_print(cmdq_item *item, const args *a, options_entry *o,
    int idx, bool inherited)
{
	// Index -1 stands for the option as a whole; item 3 of an array foo is named foo[3].
	std::string name = idx == -1 ? options_name(o) :
	    xstrformat("%s[%d]", options_name(o), idx);
	std::string value = options_tostring(o, idx, false);

	if (args_has(a, 'v')) {
		cmdq_print(item, "%s", value.c_str());
		return;
	}
	// Reached only without -v, so strings are escaped when a name goes with them and printed raw
	// under -v.
	if (options_isstring(o))
		value = args_escape(value);
	cmdq_print(item, inherited ? "%s* %s" : "%s %s", name.c_str(),
	    value.c_str());
}

// An entry: an array item by item (its bare name when it has none), or the
// one item idx selects; a plain option on one line.
static void
cmd_show_options_entry_print(cmdq_item *item, const args *a,
    options_entry *o, int idx, bool inherited)
{
	if (!options_isarray(o)) {
		cmd_show_options_print(item, a, o, -1, inherited);
		return;
	}
	// An index that the array lacks prints nothing and raises no error.
	if (idx != -1) {
		if (options_array_get(o, idx) != nullptr)
			cmd_show_options_print(item, a, o, idx, inherited);
		return;
	}
	options_array_item *ai = options_array_first(o);
	if (ai == nullptr) {
		// Under -v just values are printed, and an empty array has none to show.
		if (!args_has(a, 'v')) {
			cmdq_print(item, inherited ? "%s*" : "%s",
			    options_name(o));
		}
		return;
	}
	// The index comes from the item, so an array holding 0 and 5 prints [0] and [5].
	for (; ai != nullptr; ai = options_array_next(ai)) {
		cmd_show_options_print(item, a, o, options_array_item_index(ai),
		    inherited);
	}
}

// Every user option of the set, then the table's options of the scope.
static void
cmd_show_options_all(cmd *self, cmdq_item *item, int scope, options *oo)
{
	const args *a = self->args.get();
	bool hooks = self->entry == &cmd_show_hooks_entry;

	for (options_entry *o = options_first(oo); o != nullptr;
	    o = options_next(o)) {
		if (options_table_entry(o) == nullptr)
			cmd_show_options_entry_print(item, a, o, -1, false);
	}

	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		// Skips a row unless it covers every bit of scope: with scope 4, a row of 6 stays (~6 & 4
		// is 0) and a row of 2 goes (~2 & 4 is 4).
		if (~row->scope & scope)
			continue;
		bool is_hook = (row->flags & OPTIONS_TABLE_IS_HOOK) != 0;
		// show-hooks lists nothing but hooks from the table; the other two commands leave hooks
		// out unless -H is given.
		if (hooks ? !is_hook : (is_hook && !args_has(a, 'H')))
			continue;

		bool inherited = false;
		options_entry *o = options_get_only(oo, row->name);
		// Not set in this very set: -A widens the lookup with options_get, and what that finds is
		// marked with a star.
		if (o == nullptr) {
			if (!args_has(a, 'A'))
				continue;
			o = options_get(oo, row->name);
			if (o == nullptr)
				continue;
			inherited = true;
		}
		cmd_show_options_entry_print(item, a, o, -1, inherited);
	}
}

static cmd_retval
cmd_show_options_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	bool window = self->entry == &cmd_show_window_options_entry;
	bool quiet = args_has(a, 'q');
	cmd_find_state *fs = cmdq_get_target(item);

	options *oo;
	std::string cause;

	if (a->argc == 0) {
		int scope = cmd_options_scope(item, a, window, {}, &oo, &cause);
		if (scope == 0) {
			if (quiet)
				return CMD_RETURN_NORMAL;
			cmdq_error(item, "%s", cause.c_str());
			return CMD_RETURN_ERROR;
		}
		cmd_show_options_all(self, item, scope, oo);
		return CMD_RETURN_NORMAL;
	}

	client *c = cmd_find_client(item, nullptr, true);
	std::string argument = format_single(item, a->argv[0], c, fs->s,
	    fs->wl, fs->wp);
	int idx;
	std::string name = cmd_options_match(item, argument, &idx, quiet);
	if (name.empty())
		return CMD_RETURN_ERROR;
	if (cmd_options_scope(item, a, window, name, &oo, &cause) == 0) {
		if (!quiet)
			cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	bool inherited = false;
	options_entry *o = options_get_only(oo, name);
	if (o == nullptr && args_has(a, 'A')) {
		o = options_get(oo, name);
		inherited = o != nullptr;
	}
	// An option that is not set here prints nothing and the command still succeeds.
	if (o != nullptr)
		cmd_show_options_entry_print(item, a, o, idx, inherited);
	return CMD_RETURN_NORMAL;
}
