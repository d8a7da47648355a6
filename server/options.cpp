/*
 * Stores option values in sets chained by parent pointers and converts them to and from text. A
 * read walks from the given set up through its parents, while a write goes to the given set alone
 * and first creates a missing entry there, with the row of a built-in option found through the
 * parent. That row picks the member of the value in use, and the typed functions check it before
 * they touch the value. Arrays go through the options_array functions instead; the scope functions
 * at the end pick the set a command works on.
 */
#include "server/options.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/key_string.h"
#include "server/log.h"
#include "server/options_table.h"
#include "server/xmalloc.h"
#include "terminal/colour.h"

#include <climits>
#include <cstdarg>
#include <cstring>

options *global_options;
options *global_s_options;
options *global_w_options;

options_value::~options_value()
{
	// A parsed command list is counted, and this value holds one reference, so removing an entry,
	// an array item or a whole set releases it here.
	if (cmdlist != nullptr)
		cmd_list_free(cmdlist);
}

static bool
options_is_user(std::string_view name)
{
	return !name.empty() && name[0] == '@';
}

// The classes of the typed getters and setters. An array holds its values in
// its items, so it is none of these.
static bool
options_is_string_value(options_entry *o)
{
	return options_isstring(o) && !options_isarray(o);
}

static bool
options_is_number_value(options_entry *o)
{
	if (o->row == nullptr || options_isarray(o))
		return false;
	switch (o->row->type) {
	case OPTIONS_TABLE_NUMBER:
	case OPTIONS_TABLE_KEY:
	case OPTIONS_TABLE_COLOUR:
	case OPTIONS_TABLE_FLAG:
	case OPTIONS_TABLE_CHOICE:
	case OPTIONS_TABLE_ATTRIBUTES:
		return true;
	default:
		return false;
	}
}

static bool
options_is_style_value(options_entry *o)
{
	return o->row != nullptr && o->row->type == OPTIONS_TABLE_STYLE &&
	    !options_isarray(o);
}

static bool
options_is_command(options_entry *o)
{
	// Arrays are not excluded here, unlike above: command lists are stored in array items, and
	// options_array_set asks this of the array's entry.
	return o->row != nullptr && o->row->type == OPTIONS_TABLE_COMMAND;
}

options *
options_create(options *parent)
{
	options *oo = new options;
	oo->parent = parent;
	return oo;
}

void
options_free(options *oo)
{
	// Entries and their values go with the set. A set that still names this one as parent must be
	// freed or given another parent first, since lookups follow that pointer.
	delete oo;
}

void
options_set_parent(options *oo, options *parent)
{
	oo->parent = parent;
}

options_entry *
options_first(options *oo)
{
	if (oo->entries.empty())
		return nullptr;
	return oo->entries.begin()->second.get();
}

options_entry *
options_next(options_entry *o)
{
	// Steps by name rather than by a stored iterator, so entries may be added or removed between
	// calls as long as o itself remains.
	auto it = o->owner->entries.upper_bound(o->name);
	if (it == o->owner->entries.end())
		return nullptr;
	return it->second.get();
}

options_entry *
options_get_only(options *oo, std::string_view name)
{
	auto it = oo->entries.find(name);
	if (it == oo->entries.end())
		return nullptr;
	return it->second.get();
}

options_entry *
options_get(options *oo, std::string_view name)
{
	// The nearest set wins: a window's own entry hides the one in global_w_options.
	for (; oo != nullptr; oo = oo->parent) {
		options_entry *o = options_get_only(oo, name);
		if (o != nullptr)
			return o;
	}
	return nullptr;
}

// Adds an entry with no row and no value, replacing any of the same name.
static options_entry *
options_add(options *oo, std::string_view name)
{
	// The old entry is destroyed before name is copied, so name must not point into that entry.
	options_entry *old = options_get_only(oo, name);
	if (old != nullptr)
		options_remove(old);

	auto o = std::make_unique<options_entry>();
	o->owner = oo;
	o->name = name;
	o->row = nullptr;
	options_entry *added = o.get();
	oo->entries.emplace(o->name, std::move(o));
	return added;
}

options_entry *
options_empty(options *oo, const options_table_row *row)
{
	options_entry *o = options_add(oo, row->name);
	o->row = row;
	return o;
}

options_entry *
options_default(options *oo, const options_table_row *row)
{
	// Replaces any entry of that name in oo, so pointers to the old one are dead afterwards.
	options_entry *o = options_empty(oo, row);

	if (row->flags & OPTIONS_TABLE_IS_ARRAY) {
		if (row->default_arr != nullptr) {
			// Each default keeps its place in the list as its index, whereas a default_str is
			// split by options_array_assign.
			for (u_int i = 0; row->default_arr[i] != nullptr; i++) {
				options_array_set(o, i, row->default_arr[i], false,
				    nullptr);
			}
		} else if (row->default_str != nullptr)
			options_array_assign(o, row->default_str, nullptr);
		return o;
	}

	switch (row->type) {
	case OPTIONS_TABLE_STRING:
		if (row->default_str != nullptr)
			o->value.string = row->default_str;
		break;
	case OPTIONS_TABLE_STYLE:
		style_set(&o->value.style, &grid_default_cell);
		if (row->default_str != nullptr) {
			style_parse(&o->value.style, &grid_default_cell,
			    row->default_str);
		}
		break;
	default:
		o->value.number = row->default_num;
		break;
	}
	return o;
}

void
options_remove(options_entry *o)
{
	options *oo = o->owner;
	// o is destroyed here, along with its value and items; a caller that walks the set must fetch
	// options_next first.
	oo->entries.erase(oo->entries.find(o->name));
}

const char *
options_name(options_entry *o)
{
	return o->name.c_str();
}

const options_table_row *
options_table_entry(options_entry *o)
{
	return o->row;
}

void
options_array_clear(options_entry *o)
{
	if (options_isarray(o))
		o->array.clear();
}

options_value *
options_array_get(options_entry *o, u_int idx)
{
	if (!options_isarray(o))
		return nullptr;
	auto it = o->array.find(idx);
	if (it == o->array.end())
		return nullptr;
	return &it->second.value;
}

static options_array_item *
options_array_item_at(options_entry *o, u_int idx)
{
	// try_emplace builds a missing item in place, which options_value needs as it cannot be
	// copied. Map nodes do not move, so the returned pointer stays good while other items come and
	// go.
	auto [it, added] = o->array.try_emplace(idx);
	if (added) {
		it->second.entry = o;
		it->second.index = idx;
	}
	return &it->second;
}

static int
options_array_fail(std::string *cause, const char *text)
{
	if (cause != nullptr)
		*cause = text;
	return -1;
}

int
options_array_set(options_entry *o, u_int idx, const char *value,
    bool append, std::string *cause)
{
	if (!options_isarray(o))
		return options_array_fail(cause, "not an array");

	if (value == nullptr) {
		o->array.erase(idx);
		return 0;
	}

	if (options_is_command(o)) {
		// Parsing comes before the item is looked up, so a refused command neither creates an item
		// nor disturbs the old one.
		cmd_parse_result pr = cmd_parse_from_string(value, nullptr);
		switch (pr.status) {
		case CMD_PARSE_EMPTY:
			return options_array_fail(cause, "empty command");
		case CMD_PARSE_ERROR:
			return options_array_fail(cause, pr.error.c_str());
		case CMD_PARSE_SUCCESS:
			break;
		}
		options_value *ov = &options_array_item_at(o, idx)->value;
		// The value takes over the parser's reference, so the old list must be released first or
		// its reference would be lost. append plays no part: a command is replaced whole.
		if (ov->cmdlist != nullptr)
			cmd_list_free(ov->cmdlist);
		ov->cmdlist = pr.cmdlist;
		return 0;
	}

	if (options_isstring(o)) {
		options_value *ov = options_array_get(o, idx);
		if (ov != nullptr && append)
			ov->string += value;
		else
			options_array_item_at(o, idx)->value.string = value;
		return 0;
	}

	return options_array_fail(cause, "wrong array type");
}

// The lowest index at or above from that holds no item; false when every
// index up to the largest is taken.
static bool
options_array_free_index(options_entry *o, u_int from, u_int *idx)
{
	// Stopping short of UINT_MAX means that index is never handed out, so idx + 1 in
	// options_array_assign cannot wrap to 0.
	for (u_int i = from; i < UINT_MAX; i++) {
		if (o->array.find(i) == o->array.end()) {
			*idx = i;
			return true;
		}
	}
	return false;
}

int
options_array_assign(options_entry *o, const char *text, std::string *cause)
{
	const char *separator = o->row->separator;
	if (separator == nullptr)
		separator = " ,";

	// An empty separator means the text is not split: it becomes one item, and empty text adds
	// nothing.
	if (*separator == '\0') {
		u_int idx;
		if (*text == '\0' || !options_array_free_index(o, 0, &idx))
			return 0;
		return options_array_set(o, idx, text, false, cause);
	}

	std::string_view rest = text;
	u_int next = 0;
	// Any one character of separator ends a piece, and empty pieces are dropped. With a comma as
	// separator and items 0 and 2 taken, "a,,b" stores a at 1, skips the empty piece, then
	// searches from 2 and stores b at 3. Pieces stored before a refused one stay.
	while (!rest.empty()) {
		size_t end = rest.find_first_of(separator);
		std::string token(rest.substr(0, end));
		rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
		if (token.empty())
			continue;

		// Items are only ever added here, so no index below the last
		// one used can have come free.
		u_int idx;
		if (!options_array_free_index(o, next, &idx))
			break;
		if (options_array_set(o, idx, token.c_str(), false, cause) != 0)
			return -1;
		next = idx + 1;
	}
	return 0;
}

options_array_item *
options_array_first(options_entry *o)
{
	if (!options_isarray(o) || o->array.empty())
		return nullptr;
	return &o->array.begin()->second;
}

options_array_item *
options_array_next(options_array_item *a)
{
	std::map<u_int, options_array_item> &array = a->entry->array;
	// Finds the successor by index, so a must still be in the array; fetch the next item before
	// deleting this one.
	auto it = array.upper_bound(a->index);
	if (it == array.end())
		return nullptr;
	return &it->second;
}

u_int
options_array_item_index(options_array_item *a)
{
	return a->index;
}

options_value *
options_array_item_value(options_array_item *a)
{
	return &a->value;
}

bool
options_isarray(options_entry *o)
{
	return o->row != nullptr && (o->row->flags & OPTIONS_TABLE_IS_ARRAY);
}

bool
options_isstring(options_entry *o)
{
	// Also true for an array of strings, which is why the typed functions ask
	// options_is_string_value instead.
	return o->row == nullptr || o->row->type == OPTIONS_TABLE_STRING;
}

static std::string
options_value_tostring(options_entry *o, options_value *ov, bool numeric)
{
	if (options_is_command(o)) {
		if (ov->cmdlist == nullptr)
			return "";
		return cmd_list_print(ov->cmdlist, false);
	}
	if (o->row == nullptr)
		return ov->string;

	const options_table_row *row = o->row;
	switch (row->type) {
	case OPTIONS_TABLE_STRING:
		return ov->string;
	case OPTIONS_TABLE_NUMBER:
		return xstrformat("%lld", ov->number);
	case OPTIONS_TABLE_KEY:
		return key_string_lookup_key(ov->number);
	case OPTIONS_TABLE_COLOUR:
		return colour_tostring(ov->number);
	case OPTIONS_TABLE_FLAG:
		if (numeric)
			return xstrformat("%lld", ov->number);
		return ov->number ? "on" : "off";
	case OPTIONS_TABLE_CHOICE: {
		// Never read past the end of the choices, whatever was
		// stored.
		for (long long i = 0; row->choices[i] != nullptr; i++) {
			if (i == ov->number)
				return row->choices[i];
		}
		return "";
	}
	case OPTIONS_TABLE_STYLE:
		return style_tostring(&ov->style);
	case OPTIONS_TABLE_ATTRIBUTES:
		return attributes_tostring(ov->number);
	case OPTIONS_TABLE_COMMAND:
		break;
	}
	return "";
}

std::string
options_tostring(options_entry *o, int idx, bool numeric)
{
	if (options_isarray(o)) {
		// An array as a whole has no text; a caller prints it item by item.
		if (idx == -1)
			return "";
		options_value *ov = options_array_get(o, idx);
		if (ov == nullptr)
			return "";
		return options_value_tostring(o, ov, numeric);
	}
	return options_value_tostring(o, &o->value, numeric);
}

// options_parse without copying the name.
static bool
options_parse_view(std::string_view text, std::string_view *name, int *idx)
{
	if (text.empty())
		return false;

	size_t open = text.find('[');
	if (open == text.npos) {
		*name = text;
		*idx = -1;
		return true;
	}

	std::string_view number = text.substr(open + 1);
	// At least one digit and a closing bracket must follow, and the bracket must be last: name[]
	// and name[1]x are refused.
	if (number.size() < 2 || number.back() != ']')
		return false;
	number.remove_suffix(1);
	if (number.find_first_not_of("0123456789") != number.npos)
		return false;
	long long n = 0;
	for (char ch : number) {
		n = n * 10 + (ch - '0');
		// Checked after each digit, so n never grows past about ten times INT_MAX and cannot
		// overflow however many digits there are. 2147483647 passes and 2147483648 does not.
		if (n > INT_MAX)
			return false;
	}

	*name = text.substr(0, open);
	*idx = n;
	return true;
}

std::string
options_parse(std::string_view text, int *idx)
{
	std::string_view name;
	if (!options_parse_view(text, &name, idx))
		return "";
	return std::string(name);
}

options_entry *
options_parse_get(options *oo, std::string_view text, int *idx, bool only)
{
	std::string_view name;
	if (!options_parse_view(text, &name, idx))
		return nullptr;
	if (only)
		return options_get_only(oo, name);
	return options_get(oo, name);
}

std::string
options_match(std::string_view text, int *idx, int *ambiguous)
{
	std::string_view name;
	if (!options_parse_view(text, &name, idx))
		return "";

	// User options are not in the table, so the name is taken as it is and cannot be shortened.
	if (options_is_user(name)) {
		*ambiguous = 0;
		return std::string(name);
	}

	*ambiguous = 0;
	const options_table_row *found = nullptr;
	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		std::string_view row_name = row->name;
		// A full match wins over a prefix match noted earlier, and a prefix match only counts once
		// the rest of the table shows no second. With only rows alpha and alps, alph gives alpha
		// while al is ambiguous.
		if (row_name == name)
			return row->name;
		if (row_name.starts_with(name)) {
			if (found != nullptr) {
				*ambiguous = 1;
				return "";
			}
			found = row;
		}
	}
	if (found == nullptr)
		return "";
	return found->name;
}

options_entry *
options_match_get(options *oo, std::string_view text, int *idx, bool only,
    int *ambiguous)
{
	std::string name = options_match(text, idx, ambiguous);
	if (name.empty())
		return nullptr;
	if (only)
		return options_get_only(oo, name);
	return options_get(oo, name);
}

static options_entry *
options_get_or_die(options *oo, std::string_view name)
{
	options_entry *o = options_get(oo, name);
	if (o == nullptr)
		fatalx("missing option %.*s", (int)name.size(), name.data());
	return o;
}

// The row of an option this build's table lacks but shared code reads and
// sets (options_table_fixed): no global set holds it, so its default stands
// unless code sets it on a set of its own.
static const options_table_row *
options_fixed_find(std::string_view name)
{
	for (const options_table_row *row = options_table_fixed;
	    row->name != nullptr; row++) {
		if (name == row->name)
			return row;
	}
	return nullptr;
}

// An option no set holds: a fixed one, or a programming error.
static const options_table_row *
options_get_fixed(std::string_view name)
{
	const options_table_row *row = options_fixed_find(name);
	if (row == nullptr)
		fatalx("missing option %.*s", (int)name.size(), name.data());
	return row;
}

const char *
options_get_string(options *oo, std::string_view name)
{
	options_entry *o = options_get(oo, name);
	if (o == nullptr) {
		// No set in the chain has it: a fixed row supplies its default, and options_get_fixed ends
		// the process for any other name.
		const options_table_row *row = options_get_fixed(name);
		if (row->type == OPTIONS_TABLE_STRING)
			return row->default_str;
	} else if (options_is_string_value(o))
		return o->value.string.c_str();
	fatalx("option %.*s is not a string", (int)name.size(), name.data());
}

long long
options_get_number(options *oo, std::string_view name)
{
	options_entry *o = options_get(oo, name);
	if (o == nullptr) {
		const options_table_row *row = options_get_fixed(name);
		if (row->type != OPTIONS_TABLE_STRING &&
		    row->type != OPTIONS_TABLE_STYLE)
			return row->default_num;
	} else if (options_is_number_value(o))
		return o->value.number;
	fatalx("option %.*s is not a number", (int)name.size(), name.data());
}

const struct style *
options_get_style(options *oo, std::string_view name)
{
	options_entry *o = options_get_or_die(oo, name);
	if (!options_is_style_value(o))
		fatalx("option %.*s is not a style", (int)name.size(), name.data());
	return &o->value.style;
}

// The row of the option that oo inherits: a set gets its own entry for a
// built-in option from there.
static const options_table_row *
options_parent_table_entry(options *oo, std::string_view name)
{
	if (oo->parent == nullptr) {
		fatalx("no parent options for %.*s", (int)name.size(),
		    name.data());
	}
	// The search starts at the parent because oo has no entry of its own; the caller checked that.
	options_entry *o = options_get(oo->parent, name);
	if (o != nullptr)
		return o->row;
	const options_table_row *row = options_fixed_find(name);
	if (row == nullptr)
		fatalx("%.*s not in parent options", (int)name.size(), name.data());
	return row;
}

options_entry *
options_set_string(options *oo, std::string_view name, bool append,
    const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	// The text is built before the old value is touched, so the arguments may point into it.
	std::string value = xvstrformat(fmt, ap);
	va_end(ap);

	options_entry *o = options_get_only(oo, name);
	// Only oo's own value is extended. If oo has none, an inherited ab with c appended gives c,
	// not abc.
	if (o != nullptr && append && options_is_string_value(o))
		value = o->value.string + value;
	if (o == nullptr) {
		if (options_is_user(name))
			o = options_add(oo, name);
		else
			o = options_default(oo, options_parent_table_entry(oo, name));
	}

	if (!options_is_string_value(o))
		fatalx("option %.*s is not a string", (int)name.size(), name.data());
	o->value.string = std::move(value);
	return o;
}

options_entry *
options_set_number(options *oo, std::string_view name, long long value)
{
	if (options_is_user(name)) {
		fatalx("user option %.*s must be a string", (int)name.size(),
		    name.data());
	}

	options_entry *o = options_get_only(oo, name);
	// The new entry starts from the table default, not the inherited value, and is then
	// overwritten.
	if (o == nullptr)
		o = options_default(oo, options_parent_table_entry(oo, name));
	if (!options_is_number_value(o))
		fatalx("option %.*s is not a number", (int)name.size(), name.data());
	o->value.number = value;
	return o;
}

options_entry *
options_set_style(options *oo, std::string_view name, bool append,
    const char *text)
{
	if (options_is_user(name)) {
		fatalx("user option %.*s must be a string", (int)name.size(),
		    name.data());
	}

	options_entry *o = options_get_only(oo, name);
	// Parsing works on a copy, so text that does not parse neither changes the entry nor adds one.
	// Appending starts the copy from the set's own style; otherwise it starts from the default.
	style sy;
	if (o != nullptr && append && options_is_style_value(o))
		style_copy(&sy, &o->value.style);
	else
		style_set(&sy, &grid_default_cell);
	if (style_parse(&sy, &grid_default_cell, text) == -1)
		return nullptr;

	if (o == nullptr)
		o = options_default(oo, options_parent_table_entry(oo, name));
	if (!options_is_style_value(o))
		fatalx("option %.*s is not a style", (int)name.size(), name.data());
	style_copy(&o->value.style, &sy);
	return o;
}

static int
options_scope_fail(const options_scope_request *request, const char *what,
    std::string *cause)
{
	// A target that was named but lacks the object gives "no such window: foo"; without one the
	// message speaks of the current window. The 0 is passed up as the failed scope.
	if (request->target != nullptr)
		*cause = xstrformat("no such %s: %s", what, request->target);
	else
		*cause = xstrformat("no current %s", what);
	return 0;
}

static int
options_scope_pane(const options_scope_request *request, options **oo,
    std::string *cause)
{
	if (request->pane_options == nullptr)
		return options_scope_fail(request, "pane", cause);
	*oo = request->pane_options;
	return OPTIONS_TABLE_PANE;
}

static int
options_scope_window(const options_scope_request *request, options **oo,
    std::string *cause)
{
	// global comes first so that -g works with no window at all.
	if (request->global)
		*oo = global_w_options;
	else if (request->window_options != nullptr)
		*oo = request->window_options;
	else
		return options_scope_fail(request, "window", cause);
	return OPTIONS_TABLE_WINDOW;
}

static int
options_scope_session(const options_scope_request *request, options **oo,
    std::string *cause)
{
	if (request->global)
		*oo = global_s_options;
	else if (request->session_options != nullptr)
		*oo = request->session_options;
	else
		return options_scope_fail(request, "session", cause);
	return OPTIONS_TABLE_SESSION;
}

int
options_scope_choose(const options_scope_request *request, options **oo,
    std::string *cause)
{
	// The order settles conflicting flags: server beats pane, pane beats window, and session is
	// what remains.
	if (request->server) {
		*oo = global_options;
		return OPTIONS_TABLE_SERVER;
	}
	if (request->pane)
		return options_scope_pane(request, oo, cause);
	if (request->window)
		return options_scope_window(request, oo, cause);
	return options_scope_session(request, oo, cause);
}

int
options_scope_choose_for_name(const options_scope_request *request,
    std::string_view name, options **oo, std::string *cause)
{
	// User options have no row, so only the flags can place them.
	if (options_is_user(name))
		return options_scope_choose(request, oo, cause);

	const options_table_row *row = options_table_find(name);
	if (row == nullptr) {
		*cause = xstrformat("unknown option: %.*s", (int)name.size(),
		    name.data());
		return 0;
	}

	// The table decides here and the flags only choose where it leaves room: a server option
	// ignores them all, and an option for windows and panes goes to the pane only with -p,
	// otherwise to the window.
	if (row->scope & OPTIONS_TABLE_SERVER) {
		*oo = global_options;
		return OPTIONS_TABLE_SERVER;
	}
	if (row->scope & OPTIONS_TABLE_SESSION)
		return options_scope_session(request, oo, cause);
	if ((row->scope & OPTIONS_TABLE_PANE) && request->pane)
		return options_scope_pane(request, oo, cause);
	return options_scope_window(request, oo, cause);
}
