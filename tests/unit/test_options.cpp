/*
 * Checks options from text to value: splitting and matching names, printing by type, arrays and
 * hooks, inheritance between sets, styles, the choice of a set from command flags, and the fatal
 * exits on misuse. Tests mostly create sets whose parent is one of the global sets and free them
 * at the end, children before parents, while some write to the global sets directly. options_get
 * also looks in the parents and options_get_only does not, which tells an inherited value from a
 * set's own. The parsing tests work on names alone and need no fixture.
 */
#include "server/options.h"

#include "commands/cmd_queue.h"
#include "server/options_table.h"
#include "terminal/colour.h"
#include "values_globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using OptionsTest = ValuesGlobalsTest;

// The items of an array entry as (index, text) pairs.
std::vector<std::pair<u_int, std::string>>
items(options_entry *o)
{
	std::vector<std::pair<u_int, std::string>> out;
	// Arrays can have holes, so the text is fetched by the item's own index and not by a running
	// count.
	for (options_array_item *a = options_array_first(o); a != nullptr;
	    a = options_array_next(a)) {
		out.emplace_back(options_array_item_index(a),
		    options_tostring(o, options_array_item_index(a), false));
	}
	return out;
}

using Items = std::vector<std::pair<u_int, std::string>>;

TEST(OptionsParse, SplitsNameAndIndex)
{
	// An empty name means the text was refused, and index -1 that it had no brackets. The last
	// index is refused because 99999999999 does not fit in an int.
	struct {
		const char *in;
		const char *name;
		int idx;
	} cases[] = {
		{ "status-format", "status-format", -1 },
		{ "status-format[2]", "status-format", 2 },
		{ "status-format[0]", "status-format", 0 },
		{ "@mine[12]", "@mine", 12 },
		{ "", "", 0 },
		{ "status-format[]", "", 0 },
		{ "status-format[x]", "", 0 },
		{ "status-format[-1]", "", 0 },
		{ "status-format[2", "", 0 },
		{ "status-format[2]x", "", 0 },
		{ "status-format[99999999999]", "", 0 },
	};
	for (const auto &c : cases) {
		int idx = 0;
		EXPECT_EQ(options_parse(c.in, &idx), c.name) << c.in;
		// The index means something only when the parse succeeded.
		if (*c.name != '\0') {
			EXPECT_EQ(idx, c.idx) << c.in;
		}
	}
}

TEST(OptionsParse, MatchesAbbreviations)
{
	// A unique beginning gives the full name, so buffer-l becomes buffer-limit, while status-l
	// begins several names and is reported as ambiguous. A name starting with @ comes back whole,
	// as there is no table row to match it to.
	struct {
		const char *in;
		const char *name;
		int idx;
		int ambiguous;
	} cases[] = {
		// The exact row comes before the longer names that begin
		// with it.
		{ "status-left", "status-left", -1, 0 },
		{ "status", "status", -1, 0 },
		{ "prefix", "prefix", -1, 0 },
		{ "status-l", "", -1, 1 },
		{ "buffer-l", "buffer-limit", -1, 0 },
		{ "status-form[1]", "status-format", 1, 0 },
		{ "after-bind", "after-bind-key", -1, 0 },
		{ "nosuch", "", -1, 0 },
		{ "@anything-at-all", "@anything-at-all", -1, 0 },
	};
	for (const auto &c : cases) {
		// Neither 99 is an expected result, so both values must be written by the call, even when
		// no name matches.
		int idx = 99, ambiguous = 99;
		EXPECT_EQ(options_match(c.in, &idx, &ambiguous), c.name) << c.in;
		EXPECT_EQ(idx, c.idx) << c.in;
		EXPECT_EQ(ambiguous, c.ambiguous) << c.in;
	}

	// A malformed text leaves ambiguous alone.
	int idx, ambiguous = 99;
	EXPECT_EQ(options_match("status[", &idx, &ambiguous), "");
	EXPECT_EQ(ambiguous, 99);
}

TEST_F(OptionsTest, ValuesPrintByType)
{
	// The two texts are for the last argument of options_tostring off and on. It changes only
	// on/off options here: exit-empty prints as "on" or "1", while choices such as set-clipboard
	// keep their word.
	struct {
		options *oo;
		const char *name;
		const char *plain;
		const char *numeric;
	} cases[] = {
		{ global_options, "buffer-limit", "50", "50" },
		{ global_options, "exit-empty", "on", "1" },
		{ global_options, "focus-events", "off", "0" },
		{ global_options, "set-clipboard", "external", "external" },
		{ global_options, "default-terminal", "screen", "screen" },
		{ global_s_options, "prefix", "C-b", "C-b" },
		{ global_s_options, "status-bg", "green", "green" },
		{ global_s_options, "status-style", "fg=black,bg=green",
		    "fg=black,bg=green" },
		{ global_s_options, "status-left", "[#S] ", "[#S] " },
		{ global_w_options, "window-size", "latest", "latest" },
		{ global_w_options, "pane-border-style", "default", "default" },
	};
	for (const auto &c : cases) {
		options_entry *o = options_get(c.oo, c.name);
		ASSERT_NE(o, nullptr) << c.name;
		EXPECT_EQ(options_tostring(o, -1, false), c.plain) << c.name;
		EXPECT_EQ(options_tostring(o, -1, true), c.numeric) << c.name;
	}

	options_entry *o = options_get(global_s_options, "status-format");
	// Asked for without an index, an array prints as empty although its item 1 has text; index 7
	// prints as empty too instead of failing.
	EXPECT_EQ(options_tostring(o, -1, false), "");
	EXPECT_EQ(options_tostring(o, 7, false), "");
	EXPECT_NE(options_tostring(o, 1, false), "");
}

TEST_F(OptionsTest, ArraysAssignAtFreeIndexes)
{
	options *oo = options_create(global_s_options);
	const options_table_row *row = options_table_find("update-environment");
	// The new entry belongs to the child set and starts with no items, whatever the global entry
	// of that name holds.
	options_entry *o = options_empty(oo, row);
	EXPECT_EQ(options_array_first(o), nullptr);

	// No separator in the row: blanks and commas split; empty pieces
	// are skipped.
	ASSERT_EQ(options_array_assign(o, "a,,b c", nullptr), 0);
	EXPECT_EQ(items(o), (Items{ { 0, "a" }, { 1, "b" }, { 2, "c" } }));
	ASSERT_EQ(options_array_assign(o, "", nullptr), 0);
	// Assigning an empty text succeeds but adds nothing, and it does not clear the items already
	// there.
	EXPECT_EQ(items(o).size(), 3u);

	// Holes are filled first.
	ASSERT_EQ(options_array_set(o, 1, nullptr, false, nullptr), 0);
	// The null value removed item 1 and this takes 5, so the free indexes are 1, 3 and 4, where x,
	// y and z then land in that order.
	ASSERT_EQ(options_array_set(o, 5, "e", false, nullptr), 0);
	ASSERT_EQ(options_array_assign(o, "x y z", nullptr), 0);
	EXPECT_EQ(items(o), (Items{ { 0, "a" }, { 1, "x" }, { 2, "c" },
	    { 3, "y" }, { 4, "z" }, { 5, "e" } }));

	// Append joins texts only where the item exists.
	ASSERT_EQ(options_array_set(o, 0, "bc", true, nullptr), 0);
	ASSERT_EQ(options_array_set(o, 9, "new", true, nullptr), 0);
	// Item 0 held "a", so appending "bc" gives "abc"; item 9 did not exist and simply starts as
	// "new".
	EXPECT_EQ(options_tostring(o, 0, false), "abc");
	EXPECT_EQ(options_tostring(o, 9, false), "new");
	EXPECT_EQ(options_array_get(o, 6), nullptr);
	EXPECT_EQ(options_array_get(o, 9)->string, "new");

	options_array_clear(o);
	EXPECT_EQ(options_array_first(o), nullptr);

	// The row's separator: only commas split.
	options_entry *aliases = options_empty(oo,
	    options_table_find("command-alias"));
	// The blank in "a=b c" stays inside its item, where the array without a separator would have
	// split it.
	ASSERT_EQ(options_array_assign(aliases, "a=b c,d=e", nullptr), 0);
	EXPECT_EQ(items(aliases), (Items{ { 0, "a=b c" }, { 1, "d=e" } }));
	options_free(oo);
}

TEST_F(OptionsTest, HooksHoldCommandLists)
{
	options *oo = options_create(global_s_options);
	options_entry *o = options_empty(oo,
	    options_table_find("after-new-window"));

	// The whole text is one command list at the first free index.
	ASSERT_EQ(options_array_assign(o, "display-message hi ; kill-pane",
	    nullptr), 0);
	// An empty text adds no item here, whereas options_array_set refuses one further down.
	ASSERT_EQ(options_array_assign(o, "", nullptr), 0);
	ASSERT_EQ(options_array_set(o, 3, "list-keys", false, nullptr), 0);
	// Indexes 0 and 3 are taken, so this goes to 1.
	ASSERT_EQ(options_array_assign(o, "list-buffers", nullptr), 0);
	EXPECT_EQ(items(o), (Items{
	    { 0, "display-message hi ; kill-pane" }, { 1, "list-buffers" },
	    { 3, "list-keys" } }));

	// Replacing an item releases the list it held.
	ASSERT_EQ(options_array_set(o, 3, "list-clients", false, nullptr), 0);
	EXPECT_EQ(options_tostring(o, 3, false), "list-clients");

	std::string cause;
	// Setting one item needs a command: an empty text or one that does not parse fails with a
	// cause, and index 4 stays absent.
	EXPECT_EQ(options_array_set(o, 4, "", false, &cause), -1);
	EXPECT_EQ(cause, "empty command");
	cause.clear();
	EXPECT_EQ(options_array_set(o, 4, "no-such-command", false, &cause), -1);
	EXPECT_NE(cause, "");
	EXPECT_EQ(options_array_get(o, 4), nullptr);
	options_free(oo);

	// The command queue finds hooks in the global session set.
	o = options_get(global_s_options, "after-new-window");
	ASSERT_EQ(options_array_assign(o, "list-keys", nullptr), 0);
	// A second assign adds to the first, so the hook now holds two lists, in index order.
	ASSERT_EQ(options_array_assign(o, "list-panes", nullptr), 0);
	std::vector<cmd_list *> lists;
	ASSERT_TRUE(cmdq_hook_lists(nullptr, "after-new-window", &lists));
	ASSERT_EQ(lists.size(), 2u);
	// The same pointer that the array item holds: the caller gets no copy and must not free it.
	EXPECT_EQ(lists[1], options_array_get(o, 1)->cmdlist);
	lists.clear();
	// A known hook with nothing set still returns true, with no lists; false is kept for a name
	// that is no hook.
	EXPECT_TRUE(cmdq_hook_lists(nullptr, "after-kill-pane", &lists));
	EXPECT_TRUE(lists.empty());
	EXPECT_FALSE(cmdq_hook_lists(nullptr, "no-such-hook", &lists));
}

TEST_F(OptionsTest, ArrayErrors)
{
	std::string cause;
	options_entry *limit = options_get(global_options, "buffer-limit");
	EXPECT_EQ(options_array_set(limit, 0, "x", false, &cause), -1);
	EXPECT_EQ(cause, "not an array");
	// The cause may be null; the call still fails, just without a message.
	EXPECT_EQ(options_array_set(limit, 0, "x", false, nullptr), -1);
	EXPECT_EQ(options_array_get(limit, 0), nullptr);
	EXPECT_EQ(options_array_first(limit), nullptr);

	// A made-up row, flagged as an array but of numbers, to reach the check on the item type. It
	// is static so that it outlives the entry made from it.
	static const options_table_row numbers = {
		.name = "numbers",
		.type = OPTIONS_TABLE_NUMBER,
		.scope = OPTIONS_TABLE_SERVER,
		.flags = OPTIONS_TABLE_IS_ARRAY,
	};
	options *oo = options_create(nullptr);
	options_entry *o = options_empty(oo, &numbers);
	EXPECT_EQ(options_array_set(o, 0, "1", false, &cause), -1);
	EXPECT_EQ(cause, "wrong array type");
	cause.clear();
	EXPECT_EQ(options_array_assign(o, "1 2", &cause), -1);
	EXPECT_EQ(cause, "wrong array type");
	options_free(oo);
}

TEST_F(OptionsTest, SetsInheritFromTheirParents)
{
	options *session = options_create(global_s_options);
	// The child has no entry of its own, yet the next lookup finds the parent's text.
	EXPECT_EQ(options_get_only(session, "status-left"), nullptr);
	EXPECT_STREQ(options_get_string(session, "status-left"), "[#S] ");

	// Appending to an inherited string does not take the inherited text.
	options_set_string(session, "status-left", true, "%s", "mine");
	EXPECT_STREQ(options_get_string(session, "status-left"), "mine");
	// Now the child has its own entry, so this append joins to it: "mine" and "-2" give "mine-2",
	// and the global text is untouched.
	options_set_string(session, "status-left", true, "-%d", 2);
	EXPECT_STREQ(options_get_string(session, "status-left"), "mine-2");
	EXPECT_STREQ(options_get_string(global_s_options, "status-left"),
	    "[#S] ");

	options_set_number(session, "base-index", 3);
	EXPECT_EQ(options_get_number(session, "base-index"), 3);
	EXPECT_EQ(options_get_number(global_s_options, "base-index"), 0);
	options_entry *o = options_get_only(session, "base-index");
	ASSERT_NE(o, nullptr);
	EXPECT_EQ(options_table_entry(o), options_table_find("base-index"));

	// Removing the entry lets the global value show through again.
	options_remove(options_get_only(session, "status-left"));
	EXPECT_STREQ(options_get_string(session, "status-left"), "[#S] ");

	// User options are plain strings with no row.
	options_set_string(session, "@colour", false, "%s", "red");
	o = options_get(session, "@colour");
	ASSERT_NE(o, nullptr);
	EXPECT_EQ(options_table_entry(o), nullptr);
	EXPECT_TRUE(options_isstring(o));
	EXPECT_FALSE(options_isarray(o));
	EXPECT_EQ(options_tostring(o, -1, true), "red");
	// An entry set in the child is not visible from its parent.
	EXPECT_EQ(options_get(global_s_options, "@colour"), nullptr);

	// Entries walk in name order; parents are not visited.
	std::vector<std::string> names;
	for (o = options_first(session); o != nullptr; o = options_next(o))
		names.push_back(options_name(o));
	// "@" sorts before letters, and status-left is missing because it was removed above.
	EXPECT_EQ(names, (std::vector<std::string>{ "@colour", "base-index" }));

	// A pane set moved to another window inherits from there.
	options *w1 = options_create(global_w_options);
	options *w2 = options_create(global_w_options);
	options *pane = options_create(w1);
	options *sibling = options_create(w1);
	options_set_number(w2, "remain-on-exit", 1);
	EXPECT_EQ(options_get_number(pane, "remain-on-exit"), 0);
	// The pane has no entry of its own, so the lookup follows the new parent at once; nothing has
	// to be copied over.
	options_set_parent(pane, w2);
	EXPECT_EQ(options_get_number(pane, "remain-on-exit"), 1);

	// A style set on one pane leaves its sibling with the window's.
	ASSERT_NE(options_set_style(pane, "window-style", false, "bg=red"),
	    nullptr);
	// Colour 1 is red and 8 is the default, which the sibling still gets from the window.
	EXPECT_EQ(options_get_style(pane, "window-style")->gc.bg, 1);
	EXPECT_EQ(options_get_style(sibling, "window-style")->gc.bg, 8);

	options_free(sibling);
	options_free(pane);
	options_free(w2);
	options_free(w1);
	options_free(session);
}

TEST_F(OptionsTest, StylesParseOrStayUnchanged)
{
	options *oo = global_s_options;
	// A style that does not parse returns null and leaves the old value in place.
	EXPECT_EQ(options_set_style(oo, "status-style", false, "fg=bogus"),
	    nullptr);
	EXPECT_STREQ(style_tostring(options_get_style(oo, "status-style")),
	    "fg=black,bg=green");

	// Appending keeps the colours and adds the attribute, which prints as "bright"; without
	// append, as in the next call, the whole style is replaced and the background goes with it.
	ASSERT_NE(options_set_style(oo, "status-style", true, "bold"), nullptr);
	EXPECT_STREQ(style_tostring(options_get_style(oo, "status-style")),
	    "fg=black,bg=green,bright");
	ASSERT_NE(options_set_style(oo, "status-style", false, "fg=red"),
	    nullptr);
	EXPECT_STREQ(style_tostring(options_get_style(oo, "status-style")),
	    "fg=red");

	grid_cell gc;
	// Fill the cell with rubbish first, so that any checked field style_apply does not set shows
	// up.
	memset(&gc, 0xff, sizeof gc);
	options_set_style(oo, "message-style", false, "fg=blue,bg=white,dim");
	style_apply(&gc, oo, "message-style");
	// Blue is 4 and white 7.
	EXPECT_EQ(gc.fg, 4);
	EXPECT_EQ(gc.bg, 7);
	EXPECT_EQ(gc.attr, GRID_ATTR_DIM);
	EXPECT_EQ(gc.data.size, grid_default_cell.data.size);
}

TEST_F(OptionsTest, ScopeFromFlags)
{
	options *session = options_create(global_s_options);
	options *window = options_create(global_w_options);
	options *pane = options_create(window);
	// Three starting points: full has a set for each scope, none has nothing at all, and named has
	// only a target. The last two fail alike but with different messages, "no current ..." against
	// "no such ...: t".
	options_scope_request full = {
		.server = false, .pane = false, .window = false, .global = false,
		.target = "x", .session_options = session,
		.window_options = window, .pane_options = pane
	};
	options_scope_request none = {
		.server = false, .pane = false, .window = false, .global = false,
		.target = nullptr, .session_options = nullptr,
		.window_options = nullptr, .pane_options = nullptr
	};
	options_scope_request named = none;
	named.target = "t";

	// Server wins over pane and pane over window, with session when none is given: "sp" picks the
	// server set and "pw" the pane set. Global swaps in the global session or window set, but it
	// does not help a pane: "pg" still needs one. Scope 0 means failure.
	struct {
		options_scope_request request;
		const char *flags;
		int scope;
		options *oo;
		const char *cause;
	} cases[] = {
		{ full, "", OPTIONS_TABLE_SESSION, session, "" },
		{ full, "g", OPTIONS_TABLE_SESSION, global_s_options, "" },
		{ full, "s", OPTIONS_TABLE_SERVER, global_options, "" },
		{ full, "sp", OPTIONS_TABLE_SERVER, global_options, "" },
		{ full, "w", OPTIONS_TABLE_WINDOW, window, "" },
		{ full, "wg", OPTIONS_TABLE_WINDOW, global_w_options, "" },
		{ full, "pw", OPTIONS_TABLE_PANE, pane, "" },
		{ none, "", 0, nullptr, "no current session" },
		{ none, "g", OPTIONS_TABLE_SESSION, global_s_options, "" },
		{ none, "w", 0, nullptr, "no current window" },
		{ none, "wg", OPTIONS_TABLE_WINDOW, global_w_options, "" },
		{ none, "p", 0, nullptr, "no current pane" },
		{ named, "", 0, nullptr, "no such session: t" },
		{ named, "w", 0, nullptr, "no such window: t" },
		{ named, "pg", 0, nullptr, "no such pane: t" },
	};
	// Not const, because the flags are written into the request of the row itself.
	for (auto &c : cases) {
		std::string flags = c.flags;
		c.request.server = flags.find('s') != flags.npos;
		c.request.pane = flags.find('p') != flags.npos;
		c.request.window = flags.find('w') != flags.npos;
		c.request.global = flags.find('g') != flags.npos;

		options *oo = nullptr;
		std::string cause;
		EXPECT_EQ(options_scope_choose(&c.request, &oo, &cause), c.scope)
		    << c.flags;
		EXPECT_EQ(oo, c.oo) << c.flags;
		EXPECT_EQ(cause, c.cause) << c.flags;
	}

	// By name, the row's scope decides; -s and -w play no part.
	struct {
		const char *name;
		const char *flags;
		int scope;
		options *oo;
		const char *cause;
	} named_cases[] = {
		{ "buffer-limit", "", OPTIONS_TABLE_SERVER, global_options, "" },
		{ "status", "w", OPTIONS_TABLE_SESSION, session, "" },
		{ "after-new-window", "g", OPTIONS_TABLE_SESSION,
		    global_s_options, "" },
		{ "mode-keys", "s", OPTIONS_TABLE_WINDOW, window, "" },
		{ "mode-keys", "p", OPTIONS_TABLE_WINDOW, window, "" },
		{ "window-style", "", OPTIONS_TABLE_WINDOW, window, "" },
		{ "window-style", "p", OPTIONS_TABLE_PANE, pane, "" },
		{ "window-style", "g", OPTIONS_TABLE_WINDOW, global_w_options,
		    "" },
		{ "@user", "w", OPTIONS_TABLE_WINDOW, window, "" },
		{ "status-l", "", 0, nullptr, "unknown option: status-l" },
	};
	for (const auto &c : named_cases) {
		// A fresh copy each time, so the flags of one row do not reach the next.
		options_scope_request request = full;
		std::string flags = c.flags;
		request.server = flags.find('s') != flags.npos;
		request.pane = flags.find('p') != flags.npos;
		request.window = flags.find('w') != flags.npos;
		request.global = flags.find('g') != flags.npos;

		options *oo = nullptr;
		std::string cause;
		// The pane flag counts only for options a pane may hold: window-style goes to the pane
		// set, mode-keys stays with the window. User options have no row, so for them the flags
		// decide, as with "@user" and w. Abbreviations are not resolved here: status-l, which
		// options_match calls ambiguous, is simply unknown.
		EXPECT_EQ(options_scope_choose_for_name(&request, c.name, &oo,
		    &cause), c.scope) << c.name << " " << c.flags;
		EXPECT_EQ(oo, c.oo) << c.name << " " << c.flags;
		EXPECT_EQ(cause, c.cause) << c.name << " " << c.flags;
	}

	options_free(pane);
	options_free(window);
	options_free(session);
}

using OptionsDeathTest = OptionsTest;

// Each EXPECT_EXIT runs its statement in a child process, so the exit does not end the test and
// the sets here stay as they were. GoogleTest runs suites named DeathTest before the others.
TEST_F(OptionsDeathTest, ProgrammingErrorsAreFatal)
{
	options *session = options_create(global_s_options);
	options *orphan = options_create(nullptr);
	// No set in the chain has this name.
	EXPECT_EXIT(options_get_number(session, "nosuch"),
	    testing::ExitedWithCode(1), "");
	// The option exists but holds a string, not a number.
	EXPECT_EXIT(options_get_number(session, "status-left"),
	    testing::ExitedWithCode(1), "");
	// An array cannot be read as a single string.
	EXPECT_EXIT(options_get_string(session, "status-format"),
	    testing::ExitedWithCode(1), "");
	// User options hold strings only, so a number cannot create one.
	EXPECT_EXIT(options_set_number(session, "@user", 1),
	    testing::ExitedWithCode(1), "");
	// With no parent there is no entry from which to learn the type of base-index, so a new one
	// cannot be made.
	EXPECT_EXIT(options_set_number(orphan, "base-index", 1),
	    testing::ExitedWithCode(1), "");
	// buffer-limit lives in the server set, which is not among the parents of a session set.
	EXPECT_EXIT(options_set_number(session, "buffer-limit", 1),
	    testing::ExitedWithCode(1), "");
	// status-left is a plain string and not a style, even though the text given is a valid style.
	EXPECT_EXIT(options_set_style(session, "status-left", false, "bold"),
	    testing::ExitedWithCode(1), "");
	options_free(orphan);
	options_free(session);
}

} // namespace
