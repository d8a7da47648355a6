// The option table: one read-only row per built-in option, giving its type,
// the scopes it lives in, whether it is an array or a hook, its bounds or
// choices, its default and how a text splits into array items.
//
// Rows run: server options, session options, window options (some of them
// pane options too), then the hooks; alphabetical within each group, so an
// exact name always comes before the longer names that begin with it. The
// table ends with a row whose name is null. Option entries point at their
// row for as long as the process runs.
//
// Start-up fills the global sets with options_table_create_globals, then
// sets default-shell and the vi or emacs key choice.
#pragma once

#include <sys/types.h>

#include <string_view>

enum options_table_type : u_int {
	OPTIONS_TABLE_STRING,
	OPTIONS_TABLE_NUMBER,
	OPTIONS_TABLE_KEY,
	OPTIONS_TABLE_COLOUR,
	OPTIONS_TABLE_FLAG,
	OPTIONS_TABLE_CHOICE,
	OPTIONS_TABLE_STYLE,
	OPTIONS_TABLE_COMMAND,
	OPTIONS_TABLE_ATTRIBUTES	// attribute words; only the older table has them
};

// Scopes: bits of options_table_row::scope.
constexpr int OPTIONS_TABLE_NONE = 0;
constexpr int OPTIONS_TABLE_SERVER = 0x1;
constexpr int OPTIONS_TABLE_SESSION = 0x2;
constexpr int OPTIONS_TABLE_WINDOW = 0x4;
constexpr int OPTIONS_TABLE_PANE = 0x8;

// Bits of options_table_row::flags.
constexpr int OPTIONS_TABLE_IS_ARRAY = 0x1;
constexpr int OPTIONS_TABLE_IS_HOOK = 0x2;

struct options_table_row {
	const char *name = nullptr;
	options_table_type type = OPTIONS_TABLE_STRING;
	int scope = OPTIONS_TABLE_NONE;
	int flags = 0;

	u_int minimum = 0;
	u_int maximum = 0;
	const char *const *choices = nullptr;	// ended by null

	const char *default_str = nullptr;
	long long default_num = 0;
	const char *const *default_arr = nullptr;	// ended by null, or null

	const char *separator = nullptr;	// null: " ,"; empty: one item
	const char *pattern = nullptr;	// fnmatch pattern for values set from text

	// For the older table's colour and attribute options: the style option
	// each one feeds (and is fed by). Null everywhere else.
	const char *style = nullptr;
};

extern const options_table_row options_table[];

// Options the table lacks that code shared with the other build still reads
// and sets. No global set holds them: the typed getters give their rows'
// defaults, and a set that code sets one on (a session's default-size) keeps
// it where the option commands, which know only the table, never show it.
// Ended by a row whose name is null.
extern const options_table_row options_table_fixed[];

// The row of exactly this name, or null.
const options_table_row *options_table_find(std::string_view name);

// Creates global_options, global_s_options and global_w_options and fills
// each with the defaults of the rows of its scope.
void options_table_create_globals();
