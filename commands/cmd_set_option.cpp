/*
 * Changes one option, or one item of an array option, in a single option set. Three commands share
 * the exec function: it expands and matches the name, picks the set from the flags and target,
 * then branches to unset, user option, plain table option or array. The helpers that write return
 * 0, or -1 with a reason which exec reports. After a successful change exec syncs the option's
 * style where that applies and pushes the change; early returns skip both.
 */
#include "commands/cmd.h"
#include "commands/cmd_find.h"
#include "commands/cmd_options.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "commands/format.h"
#include "commands/key_string.h"
#include "server/build_texts.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/options_changes.h"
#include "server/options_table.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"
#include "terminal/colour.h"

#include <bsd/stdlib.h>
#include <fnmatch.h>
#include <strings.h>

#include <cstring>

#include <optional>

static cmd_retval cmd_set_option_exec(cmd *, cmdq_item *);

const cmd_entry cmd_set_hook_entry = {
	.name = "set-hook",
	.alias = nullptr,

	.args = { "agRt:u", 1, 2 },
	.usage = "[-agRu] [-t target-session] hook [command]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_option_exec,
};

const cmd_entry cmd_set_option_entry = {
	.name = "set-option",
	.alias = "set",

	.args = { "aFgopqst:uw", 1, 2 },
	.usage = "[-aFgopqsuw] [-t target-pane] option [value]",

	.target = { 't', CMD_FIND_PANE, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_option_exec,
};

const cmd_entry cmd_set_window_option_entry = {
	.name = "set-window-option",
	.alias = "setw",

	.args = { "aFgoqt:u", 1, 2 },
	.usage = "[-aFgoqu] [-t target-window] option [value]",

	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_option_exec,
};

// A flag from its text: none or empty toggles.
static int
cmd_set_option_flag(const std::optional<std::string> &value, int current)
{
	if (!value.has_value() || value->empty())
		return !current;
	const char *s = value->c_str();
	if (strcmp(s, "1") == 0 || strcasecmp(s, "on") == 0 ||
	    strcasecmp(s, "yes") == 0)
		return 1;
	if (strcmp(s, "0") == 0 || strcasecmp(s, "off") == 0 ||
	    strcasecmp(s, "no") == 0)
		return 0;
	// -1 cannot be a flag's value, so the caller can take it as bad text. It does not arise when
	// the value is missing or empty.
	return -1;
}

// A choice from its text; with none, 0 and 1 swap and others stay.
static int
cmd_set_option_choice(const options_table_row *row,
    const std::optional<std::string> &value, int current)
{
	// Only a missing value swaps here. Unlike a flag, an empty one is compared with the choices
	// like other text.
	if (!value.has_value()) {
		if (current < 2)
			return !current;
		return current;
	}
	// The stored number is the position in the null-terminated list: with choices off, on, both,
	// the text both gives 2. Case matters.
	for (int i = 0; row->choices[i] != nullptr; i++) {
		if (strcmp(row->choices[i], value->c_str()) == 0)
			return i;
	}
	return -1;
}

// Sets a plain (not array) table option from text: 0, or -1 with *cause.
static int
cmd_set_option_set(options *oo, const options_table_row *row, bool append,
    const std::optional<std::string> &value, std::string *cause)
{
	const char *name = row->name;
	// Past this check text is null only for flags and choices. Their helpers do not return -1
	// without a value, so the error messages below have text to print.
	if (!value.has_value() && row->type != OPTIONS_TABLE_FLAG &&
	    row->type != OPTIONS_TABLE_CHOICE) {
		*cause = "empty value";
		return -1;
	}
	const char *text = value.has_value() ? value->c_str() : nullptr;

	switch (row->type) {
	case OPTIONS_TABLE_STRING: {
		// A value that fails the pattern leaves the set as it was.
		options_entry *had = options_get_only(oo, name);
		// The pattern is tested on the stored result because -a joins old and new text: ab with c
		// appended must match as abc. That needs a copy of the old text for undoing the change,
		// and had to tell whether this set held the option itself. If it did not, the new entry is
		// removed rather than filled with what may be an inherited value.
		std::string old = options_get_string(oo, name);
		options_set_string(oo, name, append, "%s", text);
		if (row->pattern != nullptr &&
		    fnmatch(row->pattern, options_get_string(oo, name), 0) != 0) {
			if (had == nullptr)
				options_remove(options_get_only(oo, name));
			else
				options_set_string(oo, name, false, "%s",
				    old.c_str());
			*cause = xstrformat("value is invalid: %s", text);
			return -1;
		}
		return 0;
	}
	case OPTIONS_TABLE_NUMBER: {
		const char *errstr;
		// strtonum sets errstr to a phrase such as "too large" when the text is outside the row's
		// range, which completes the message below.
		long long n = strtonum(text, row->minimum, row->maximum,
		    &errstr);
		if (errstr != nullptr) {
			*cause = xstrformat("value is %s: %s", errstr, text);
			return -1;
		}
		options_set_number(oo, name, n);
		return 0;
	}
	case OPTIONS_TABLE_KEY: {
		key_code key = key_string_lookup_string(text);
		// Only KEYCODE_UNKNOWN is refused; KEYCODE_NONE passes and is stored.
		if (key == KEYCODE_UNKNOWN) {
			*cause = xstrformat("bad key: %s", text);
			return -1;
		}
		options_set_number(oo, name, key);
		return 0;
	}
	case OPTIONS_TABLE_COLOUR: {
		int colour = colour_fromstring(text);
		if (colour == -1) {
			*cause = xstrformat("bad colour: %s", text);
			return -1;
		}
		options_set_number(oo, name, colour);
		return 0;
	}
	case OPTIONS_TABLE_FLAG: {
		int flag = cmd_set_option_flag(value,
		    options_get_number(oo, name));
		if (flag == -1) {
			*cause = xstrformat("bad value: %s", text);
			return -1;
		}
		options_set_number(oo, name, flag);
		return 0;
	}
	case OPTIONS_TABLE_CHOICE: {
		int choice = cmd_set_option_choice(row, value,
		    options_get_number(oo, name));
		if (choice == -1) {
			*cause = xstrformat("unknown value: %s", text);
			return -1;
		}
		options_set_number(oo, name, choice);
		return 0;
	}
	case OPTIONS_TABLE_STYLE:
		if (options_set_style(oo, name, append, text) == nullptr) {
			*cause = xstrformat("bad style: %s", text);
			return -1;
		}
		return 0;
	case OPTIONS_TABLE_ATTRIBUTES: {
		int attr = attributes_fromstring(text);
		if (attr == -1) {
			*cause = xstrformat("bad attributes: %s", text);
			return -1;
		}
		options_set_number(oo, name, attr);
		return 0;
	}
	case OPTIONS_TABLE_COMMAND:
		break;
	}
	*cause = "empty value";
	return -1;
}

// Unsets the option (or one item of it) in oo: a user option goes, a table
// option in a global set returns to its default, elsewhere it goes so that
// the parent's value shows through.
static int
cmd_set_option_unset(options *oo, options_entry *o, int idx,
    std::string *cause)
{
	// A null value stands for removing the item; the rest of the array stays.
	if (idx != -1)
		return options_array_set(o, idx, nullptr, false, cause);
	// A user option has no table row, hence no default to return to, and is removed even from a
	// global set.
	const options_table_row *row = options_table_entry(o);
	if (row != nullptr && (oo == global_options ||
	    oo == global_s_options || oo == global_w_options))
		options_default(oo, row);
	else
		options_remove(o);
	return 0;
}

// Sets an array option, or one item of it (named by argument, the option as
// typed): 0, or -1 with *cause.
static int
cmd_set_option_array(options *oo, const options_table_row *row, int idx,
    bool append, const std::optional<std::string> &value,
    const std::string &argument, std::string *cause)
{
	if (!value.has_value()) {
		*cause = "empty value";
		return -1;
	}
	// Only this set is searched, so a session's first change to an array makes an entry of its own
	// instead of altering the parent's.
	options_entry *o = options_get_only(oo, row->name);
	if (o == nullptr)
		o = options_empty(oo, row);
	if (idx == -1) {
		// Without -a the given text replaces the whole array, so the old items go first; with -a
		// they are kept and added to.
		if (!append)
			options_array_clear(o);
		return options_array_assign(o, value->c_str(), cause);
	}
	if (options_array_set(o, idx, value->c_str(), append, cause) != 0) {
		*cause = xstrformat(build_text.option_item_failed,
		    cause->c_str(), argument.c_str());
		return -1;
	}
	return 0;
}

static cmd_retval
cmd_set_option_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	bool window = self->entry == &cmd_set_window_option_entry;
	bool quiet = args_has(a, 'q');
	cmd_find_state *fs = cmdq_get_target(item);
	client *c = cmd_find_client(item, nullptr, true);

	// The option name is itself a format, so it can depend on the target.
	std::string argument = format_single(item, a->argv[0], c, fs->s,
	    fs->wl, nullptr);

	// -R runs the hook at once and changes no option, so it comes before the name is matched; a
	// command argument is not used.
	if (self->entry == &cmd_set_hook_entry && args_has(a, 'R')) {
		notify_hook(item, argument.c_str());
		return CMD_RETURN_NORMAL;
	}

	// idx is -1 when the whole option is meant, otherwise the number of an array item.
	int idx;
	std::string name = cmd_options_match(item, argument, &idx, quiet);
	if (name.empty())
		return quiet ? CMD_RETURN_NORMAL : CMD_RETURN_ERROR;

	// No value and an empty value are kept apart: a choice option toggles only on the first, and a
	// string option accepts only the second.
	std::optional<std::string> value;
	if (a->argc >= 2) {
		if (args_has(a, 'F')) {
			value = format_single(item, a->argv[1], c, fs->s, fs->wl,
			    nullptr);
		} else
			value = a->argv[1];
	}

	options *oo;
	std::string cause;
	if (cmd_options_scope(item, a, window, name, &oo, &cause) == 0) {
		if (quiet)
			return CMD_RETURN_NORMAL;
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	const options_table_row *row = options_table_find(name);
	bool user = name[0] == '@';
	// user is tested first because row is looked up in the table and is not to be read for a name
	// starting with @.
	if (idx != -1 && (user || (~row->flags & OPTIONS_TABLE_IS_ARRAY))) {
		cmdq_error(item, "not an array: %s", argument.c_str());
		return CMD_RETURN_ERROR;
	}

	options_entry *o = options_get_only(oo, name);
	bool append = args_has(a, 'a') != 0;
	// -o looks only at this set: a value inherited from a parent does not count as already set.
	// With an index only that item counts, so a free item of an existing array can still be
	// filled. -u turns the check off.
	if (args_has(a, 'o') && !args_has(a, 'u') && o != nullptr &&
	    (idx == -1 || options_array_get(o, idx) != nullptr)) {
		if (quiet)
			return CMD_RETURN_NORMAL;
		cmdq_error(item, "already set: %s", argument.c_str());
		return CMD_RETURN_ERROR;
	}

	int error = 0;
	if (args_has(a, 'u')) {
		// Unsetting what this set does not hold is a success, and no change is pushed.
		if (o == nullptr)
			return CMD_RETURN_NORMAL;
		error = cmd_set_option_unset(oo, o, idx, &cause);
	} else if (user) {
		if (!value.has_value()) {
			cause = "empty value";
			error = -1;
		} else
			options_set_string(oo, name, append, "%s",
			    value->c_str());
	} else if (idx == -1 && (~row->flags & OPTIONS_TABLE_IS_ARRAY))
		error = cmd_set_option_set(oo, row, append, value, &cause);
	else
		error = cmd_set_option_array(oo, row, idx, append, value,
		    argument, &cause);
	// -q does not reach this far: a bad value is reported even when quiet.
	if (error != 0) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	// The entry is looked up again because the one found earlier may have been null before a set
	// or removed by an unset.
	if (!user && idx == -1 && (o = options_get_only(oo, name)) != nullptr)
		options_style_sync(oo, o);
	options_push_changes(oo, name.c_str());
	return CMD_RETURN_NORMAL;
}
