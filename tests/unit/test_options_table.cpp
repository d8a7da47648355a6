/*
 * Checks the option table and the global option sets built from it. The first test pins the order
 * and size of the scope groups, the second checks the default in each non-array row by the row's
 * type, and the third reads values back from the three global sets. Loops over the table stop at
 * the row with a null name. The same numbers recur across the tests, so adding a row means
 * changing its group count, the total, the start indexes of later groups and the size of the set
 * that holds it.
 */
#include "server/options_table.h"

#include "server/options.h"
#include "terminal/colour.h"
#include "values_globals.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

using OptionsTableTest = ValuesGlobalsTest;

TEST(OptionsTable, RowsComeInScopeGroups)
{
	std::map<std::string, int> counts;
	size_t n = 0;
	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++, n++) {
		std::string this_group;
		// The hook flag is tested before the scope because hook rows also carry session scope;
		// tested later, they would be counted as session rows, giving 107 instead of 47.
		if (row->flags & OPTIONS_TABLE_IS_HOOK)
			this_group = "hook";
		else if (row->scope == OPTIONS_TABLE_SERVER)
			this_group = "server";
		else if (row->scope == OPTIONS_TABLE_SESSION)
			this_group = "session";
		else if (row->scope & OPTIONS_TABLE_WINDOW)
			this_group = "window";
		// A row that fits no group stops the test here, with its name in the failure.
		ASSERT_FALSE(this_group.empty()) << row->name;
		counts[this_group]++;
		// Counted in addition to "window", so the 5 such rows are part of the 36 and don't add to
		// the total: 13 + 47 + 36 + 60 = 156.
		if (row->scope == (OPTIONS_TABLE_WINDOW | OPTIONS_TABLE_PANE))
			counts["window and pane"]++;

		// Comparing addresses, not names, shows that the lookup returns this very row.
		EXPECT_EQ(options_table_find(row->name), row);

		// Every name is found whole, before longer names that begin
		// with it.
		int idx, ambiguous;
		EXPECT_EQ(options_match(row->name, &idx, &ambiguous), row->name);
		// Only earlier rows matter: a longer name may follow its prefix but not precede it. A
		// duplicate name fails here too, since a string begins with itself.
		for (const options_table_row *before = options_table;
		    before != row; before++) {
			EXPECT_FALSE(std::string_view(before->name).starts_with(
			    row->name)) << before->name << " " << row->name;
		}
	}
	EXPECT_EQ(n, 156u);
	EXPECT_EQ(counts, (std::map<std::string, int>{ { "server", 13 },
	    { "session", 47 }, { "window", 36 }, { "window and pane", 5 },
	    { "hook", 60 } }));

	// The groups run server, session, window, hooks.
	EXPECT_STREQ(options_table[0].name, "backspace");
	// Each index is the sum of the group sizes before it: 13 session, 13 + 47 = 60 window, 60 + 36
	// = 96 hooks. Index 155 is the last of the 156 rows.
	EXPECT_STREQ(options_table[13].name, "activity-action");
	EXPECT_STREQ(options_table[60].name, "aggressive-resize");
	EXPECT_STREQ(options_table[96].name, "after-bind-key");
	EXPECT_STREQ(options_table[155].name, "window-unlinked");
}

TEST(OptionsTable, DefaultsAreValid)
{
	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		// Puts the row's name into any failure below, as most of the checks don't print it.
		SCOPED_TRACE(row->name);
		bool array = row->flags & OPTIONS_TABLE_IS_ARRAY;
		if (row->type == OPTIONS_TABLE_COMMAND) {
			EXPECT_TRUE(array);
			// Equality, not a bit test: a command row may carry no flag besides these two.
			EXPECT_EQ(row->flags, OPTIONS_TABLE_IS_ARRAY |
			    OPTIONS_TABLE_IS_HOOK);
			EXPECT_EQ(row->scope, OPTIONS_TABLE_SESSION);
			EXPECT_STREQ(row->separator, "");
		}
		// Array defaults hold several items, so the single-value checks below don't apply. The
		// item counts of some arrays are checked in the next test.
		if (array)
			continue;

		switch (row->type) {
		case OPTIONS_TABLE_STRING:
			ASSERT_NE(row->default_str, nullptr);
			if (row->pattern != nullptr) {
				// fnmatch returns 0 on a match, so the default must satisfy the row's own pattern.
				EXPECT_EQ(fnmatch(row->pattern, row->default_str, 0),
				    0);
			}
			break;
		case OPTIONS_TABLE_NUMBER:
			EXPECT_LE(row->minimum, row->maximum);
			// Both bounds are inclusive: a default may equal the minimum or the maximum.
			EXPECT_GE(row->default_num, (long long)row->minimum);
			EXPECT_LE(row->default_num, (long long)row->maximum);
			break;
		case OPTIONS_TABLE_COLOUR:
			EXPECT_STRNE(colour_tostring(row->default_num), "invalid");
			break;
		case OPTIONS_TABLE_FLAG:
			EXPECT_TRUE(row->default_num == 0 || row->default_num == 1);
			break;
		case OPTIONS_TABLE_CHOICE: {
			ASSERT_NE(row->choices, nullptr);
			// The list of choices ends with a null pointer and the default is an index into it, so
			// with three choices 0, 1 and 2 are valid and 3 is not.
			long long count = 0;
			while (row->choices[count] != nullptr)
				count++;
			EXPECT_LT(row->default_num, count);
			EXPECT_GE(row->default_num, 0);
			break;
		}
		case OPTIONS_TABLE_STYLE: {
			ASSERT_NE(row->default_str, nullptr);
			// The style is first set from the default cell, so that parsing starts from known
			// values; a result of 0 means the text was accepted.
			style sy;
			style_set(&sy, &grid_default_cell);
			EXPECT_EQ(style_parse(&sy, &grid_default_cell,
			    row->default_str), 0);
			break;
		}
		case OPTIONS_TABLE_ATTRIBUTES:
			EXPECT_STRNE(attributes_tostring(row->default_num), "");
			break;
		case OPTIONS_TABLE_KEY:
		// Command rows are expected to be arrays and so to have been skipped above; keys have no
		// default check here.
		case OPTIONS_TABLE_COMMAND:
			break;
		}
	}

	// The limits that commands check values against.
	struct {
		const char *name;
		u_int minimum;
		u_int maximum;
	} limits[] = {
		{ "repeat-time", 0, 32767 },
		{ "status-left-length", 0, 32767 },
		{ "status-right-length", 0, 32767 },
		{ "pane-base-index", 0, 65535 },
		{ "buffer-limit", 1, 2147483647 },
		{ "display-panes-time", 1, 2147483647 },
		{ "main-pane-height", 1, 2147483647 },
		{ "main-pane-width", 1, 2147483647 },
	};
	for (const auto &l : limits) {
		const options_table_row *row = options_table_find(l.name);
		// ASSERT leaves the test, so a missing row is never dereferenced below.
		ASSERT_NE(row, nullptr) << l.name;
		EXPECT_EQ(row->minimum, l.minimum) << l.name;
		EXPECT_EQ(row->maximum, l.maximum) << l.name;
	}
	const options_table_row *size = options_table_find("default-size");
	// The pattern must also reject: a nonzero result means "80by24" does not match.
	EXPECT_NE(fnmatch(size->pattern, "80by24", 0), 0);
}

TEST_F(OptionsTableTest, GlobalSetsStartWithTheDefaults)
{
	struct {
		options *oo;
		const char *name;
		const char *value;
	} cases[] = {
		{ global_options, "buffer-limit", "50" },
		{ global_options, "escape-time", "500" },
		{ global_s_options, "history-limit", "2000" },
		{ global_s_options, "status", "on" },
		{ global_s_options, "base-index", "0" },
		{ global_s_options, "default-size", "80x24" },
		{ global_s_options, "set-titles-string",
		    "#S:#I:#W - \"#T\" #{session_alerts}" },
		{ global_w_options, "window-size", "latest" },
		{ global_w_options, "pane-base-index", "0" },
		{ global_w_options, "automatic-rename-format",
		    "#{?pane_in_mode,[ferl],#{pane_current_command}}"
		    "#{?pane_dead,[dead],}" },
	};
	for (const auto &c : cases) {
		options_entry *o = options_get_only(c.oo, c.name);
		ASSERT_NE(o, nullptr) << c.name;
		// Index -1 asks for the whole option, while the array checks below pass an item's index.
		// Values are compared as text, whatever the option's type.
		EXPECT_EQ(options_tostring(o, -1, false), c.value) << c.name;
	}

	// Each set holds exactly the rows of its scope.
	EXPECT_EQ(global_options->entries.size(), 13u);
	// Hooks live in the session set beside the session options, 107 entries together.
	EXPECT_EQ(global_s_options->entries.size(), 47u + 60u);
	EXPECT_EQ(global_w_options->entries.size(), 36u);
	EXPECT_EQ(options_get_only(global_s_options, "buffer-limit"), nullptr);
	EXPECT_EQ(options_get_only(global_w_options, "status"), nullptr);

	// Arrays split into their stated items.
	struct {
		options *oo;
		const char *name;
		size_t items;
	} arrays[] = {
		{ global_options, "command-alias", 6 },
		{ global_options, "terminal-overrides", 2 },
		{ global_options, "user-keys", 0 },
		{ global_s_options, "status-format", 2 },
		{ global_s_options, "update-environment", 8 },
	};
	for (const auto &a : arrays) {
		options_entry *o = options_get_only(a.oo, a.name);
		ASSERT_NE(o, nullptr) << a.name;
		size_t n = 0;
		for (options_array_item *i = options_array_first(o); i != nullptr;
		    i = options_array_next(i)) {
			// Item indexes must run from 0 without gaps, so n serves both as the expected index
			// and as the count. For "user-keys" the entry exists but the loop never runs.
			EXPECT_EQ(options_array_item_index(i), n) << a.name;
			n++;
		}
		EXPECT_EQ(n, a.items) << a.name;
	}
	options_entry *o = options_get_only(global_options, "command-alias");
	// Indexes count from 0: 2 is the third alias, and 7 below is the last of the 8 variables.
	EXPECT_EQ(options_tostring(o, 2, false), "server-info=show-messages -JT");
	o = options_get_only(global_options, "terminal-overrides");
	EXPECT_EQ(options_tostring(o, 1, false), "screen*:XT");
	o = options_get_only(global_s_options, "update-environment");
	EXPECT_EQ(options_tostring(o, 7, false), "XAUTHORITY");

	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		if (row->flags & OPTIONS_TABLE_IS_HOOK) {
			o = options_get_only(global_s_options, row->name);
			ASSERT_NE(o, nullptr) << row->name;
			// A hook has an entry from the start, but no commands in it.
			EXPECT_EQ(options_array_first(o), nullptr) << row->name;
		}
	}
}

} // namespace
