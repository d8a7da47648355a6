// Option sets.
//
// Every setting lives in an option set (options). A set holds entries by
// name and inherits what it does not hold from its parent: a session's set
// from global_s_options, a window's from global_w_options, a pane's from its
// window's; global_options (the server's) has no parent. Start-up creates the
// three global sets and fills them from the option table (server/
// options_table.h).
//
// An entry holds one value chosen by its table row: a string (also every user
// option, whose name begins with "@"), a number (numbers, keys, colours,
// flags, choices), a style, or, for array options, items by index holding
// strings or command lists. A set owns its entries; an entry owns its value.
// Entry pointers stay valid until the entry is removed or replaced (setting
// an option that the set does not hold yet adds an entry; nothing else
// moves entries).
//
// Lookups by name allocate nothing. The typed getters and setters end the
// process for a name no set of the chain holds or for a value of the wrong
// class: those are programming errors, never user input, since every global
// set holds every built-in option.
#pragma once

#include "terminal/style.h"

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

struct cmd_list;
struct options;
struct options_entry;
struct options_table_row;

extern options *global_options;
extern options *global_s_options;
extern options *global_w_options;

// One value. Which member counts is decided by the entry's row.
struct options_value {
	std::string string;
	long long number = 0;
	struct style style = style_default;
	cmd_list *cmdlist = nullptr;	// a reference that this value holds

	options_value() = default;
	options_value(const options_value &) = delete;
	options_value &operator=(const options_value &) = delete;
	~options_value();
};

struct options_array_item {
	options_entry *entry;
	u_int index;
	options_value value;
};

struct options_entry {
	options *owner;
	std::string name;
	const options_table_row *row;	// null for a user option

	options_value value;
	std::map<u_int, options_array_item> array;	// array options only
};

struct options {
	std::map<std::string, std::unique_ptr<options_entry>, std::less<>> entries;
	options *parent;
};

options *options_create(options *parent);
void options_free(options *oo);
void options_set_parent(options *oo, options *parent);
options_entry *options_first(options *oo);
options_entry *options_next(options_entry *o);
options_entry *options_get_only(options *oo, std::string_view name);
options_entry *options_get(options *oo, std::string_view name);
options_entry *options_empty(options *oo, const options_table_row *row);
options_entry *options_default(options *oo, const options_table_row *row);
void options_remove(options_entry *o);
const char *options_name(options_entry *o);
const options_table_row *options_table_entry(options_entry *o);

void options_array_clear(options_entry *o);
options_value *options_array_get(options_entry *o, u_int idx);
// Sets item idx to value (appending to its text when append is set and the
// item exists), or deletes it when value is null. Returns 0, or -1 with
// *cause set when cause is not null.
int options_array_set(options_entry *o, u_int idx, const char *value,
    bool append, std::string *cause);
// Splits text at the row's separator and stores each piece at the lowest
// free index. Returns 0, or -1 with *cause set at the first piece refused.
int options_array_assign(options_entry *o, const char *text,
    std::string *cause);
options_array_item *options_array_first(options_entry *o);
options_array_item *options_array_next(options_array_item *a);
u_int options_array_item_index(options_array_item *a);
options_value *options_array_item_value(options_array_item *a);
bool options_isarray(options_entry *o);
bool options_isstring(options_entry *o);

// The value (or item idx of an array; -1 for none) as text. numeric prints
// flags as 1 and 0, as format variables want.
std::string options_tostring(options_entry *o, int idx, bool numeric);
// Splits "name[index]"; empty for a malformed text. *idx is -1 without an
// index.
std::string options_parse(std::string_view text, int *idx);
options_entry *options_parse_get(options *oo, std::string_view text, int *idx,
    bool only);
// Resolves a possibly shortened option name against the table: the full
// name, or empty with *ambiguous set to 1 when more than one row begins with
// it and to 0 when none does.
std::string options_match(std::string_view text, int *idx, int *ambiguous);
options_entry *options_match_get(options *oo, std::string_view text, int *idx,
    bool only, int *ambiguous);

const char *options_get_string(options *oo, std::string_view name);
long long options_get_number(options *oo, std::string_view name);
const struct style *options_get_style(options *oo, std::string_view name);

options_entry *options_set_string(options *oo, std::string_view name,
    bool append, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
options_entry *options_set_number(options *oo, std::string_view name,
    long long value);
// Null, with the option unchanged, when text does not parse as a style.
options_entry *options_set_style(options *oo, std::string_view name,
    bool append, const char *text);

// Called by set-option after it set option o of set oo: keeps options that
// say the same thing in step. Nothing in this build
// (options_style_current.cpp); the older build's colour and attribute
// options feed their style options and back (older/options_style.cpp).
void options_style_sync(options *oo, options_entry *o);

// Choosing the set a command works on. The option commands know their flags
// and target; they describe them here and options_scope_choose picks the
// set, as options_scope_from_flags and options_scope_from_name do for a
// command's args and resolved target.
struct options_scope_request {
	bool server;	// -s
	bool pane;	// -p
	bool window;	// -w, or the command is the window variant
	bool global;	// -g
	const char *target;	// the -t text, or null

	// The resolved target's sets; null where it has no such object.
	options *session_options;
	options *window_options;
	options *pane_options;
};

// Returns the scope (OPTIONS_TABLE_SERVER ... OPTIONS_TABLE_PANE) with *oo
// set, or 0 with *cause set.
int options_scope_choose(const options_scope_request *request, options **oo,
    std::string *cause);
int options_scope_choose_for_name(const options_scope_request *request,
    std::string_view name, options **oo, std::string *cause);
