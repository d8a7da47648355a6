// The older build's option, capability and command tables.
#include "tests/unit/tty_fixture.h"
#include "tests/unit/values_globals.h"

#include "commands/cmd.h"
#include "commands/cmd_table.h"
#include "server/options.h"
#include "server/options_table.h"
#include "terminal/colour.h"
#include "terminal/tty_term.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class OlderTables : public ValuesGlobalsTest {};

// The table ends with a row whose name is null. That row is not counted.
size_t
options_rows()
{
	size_t n = 0;
	while (options_table[n].name != nullptr)
		n++;
	return n;
}

const char *
option_text(options *oo, const char *name)
{
	// The text lives in one static string, so a returned pointer holds only until the next call.
	// Compare it at once, and do not use two results in one expression.
	static std::string s;
	s = options_tostring(options_get(oo, name), -1, false);
	return s.c_str();
}

}

TEST_F(OlderTables, OptionRows)
{
	// A row added to or taken from the table must change this count too.
	EXPECT_EQ(options_rows(), 128u);

	// Every name resolves to itself: an exact name is never ambiguous with
	// the longer names that begin with it, which the row order ensures.
	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		// For example "status" is also the start of "status-attr" and "status-left-attr", yet it
		// has to match itself.
		int idx, ambiguous;
		EXPECT_EQ(options_match(row->name, &idx, &ambiguous), row->name);
		EXPECT_EQ((row->flags & OPTIONS_TABLE_IS_HOOK), 0) << row->name;
	}

	// Names this table must not have, among them those of hooks. A null result means that there is
	// no such row.
	for (const char *name : { "backspace", "exit-empty", "default-size",
	    "status-format", "window-size", "after-new-window", "pane-died",
	    "session-created", "client-attached" })
		EXPECT_EQ(options_table_find(name), nullptr) << name;
}

// The options only this build has: type, scope, default (as shown) and the
// style each feeds. "default" is the default colour; attributes print as
// their words.
TEST_F(OlderTables, OlderOnlyOptions)
{
	// One expected row. The value is the text option_text gives for the global default, and style
	// names the style option that this one feeds, or is null if it feeds none.
	struct older_option {
		const char *name;
		options_table_type type;
		int scope;
		const char *value;
		const char *style;
	};
	constexpr int S = OPTIONS_TABLE_SESSION, W = OPTIONS_TABLE_WINDOW;
	constexpr auto A = OPTIONS_TABLE_ATTRIBUTES, C = OPTIONS_TABLE_COLOUR;
	const older_option cases[] = {
		{ "message-attr", A, S, "none", "message-style" },
		{ "message-bg", C, S, "yellow", "message-style" },
		{ "message-fg", C, S, "black", "message-style" },
		{ "message-command-attr", A, S, "none", "message-command-style" },
		{ "message-command-bg", C, S, "black", "message-command-style" },
		{ "message-command-fg", C, S, "yellow", "message-command-style" },
		{ "status-attr", A, S, "none", "status-style" },
		{ "status-left-attr", A, S, "none", "status-left-style" },
		{ "status-left-bg", C, S, "default", "status-left-style" },
		{ "status-left-fg", C, S, "default", "status-left-style" },
		{ "status-right-attr", A, S, "none", "status-right-style" },
		{ "status-right-bg", C, S, "default", "status-right-style" },
		{ "status-right-fg", C, S, "default", "status-right-style" },
		{ "force-height", OPTIONS_TABLE_NUMBER, W, "0", nullptr },
		{ "force-width", OPTIONS_TABLE_NUMBER, W, "0", nullptr },
		{ "mode-attr", A, W, "none", "mode-style" },
		{ "mode-bg", C, W, "yellow", "mode-style" },
		{ "mode-fg", C, W, "black", "mode-style" },
		{ "pane-active-border-bg", C, W, "default",
		    "pane-active-border-style" },
		{ "pane-active-border-fg", C, W, "green",
		    "pane-active-border-style" },
		{ "pane-border-bg", C, W, "default", "pane-border-style" },
		{ "pane-border-fg", C, W, "default", "pane-border-style" },
		{ "window-status-attr", A, W, "none", "window-status-style" },
		{ "window-status-bg", C, W, "default", "window-status-style" },
		{ "window-status-fg", C, W, "default", "window-status-style" },
		{ "window-status-activity-attr", A, W, "reverse",
		    "window-status-activity-style" },
		{ "window-status-activity-bg", C, W, "default",
		    "window-status-activity-style" },
		{ "window-status-activity-fg", C, W, "default",
		    "window-status-activity-style" },
		{ "window-status-bell-attr", A, W, "reverse",
		    "window-status-bell-style" },
		{ "window-status-bell-bg", C, W, "default",
		    "window-status-bell-style" },
		{ "window-status-bell-fg", C, W, "default",
		    "window-status-bell-style" },
		{ "window-status-current-attr", A, W, "none",
		    "window-status-current-style" },
		{ "window-status-current-bg", C, W, "default",
		    "window-status-current-style" },
		{ "window-status-current-fg", C, W, "default",
		    "window-status-current-style" },
		{ "window-status-last-attr", A, W, "none",
		    "window-status-last-style" },
		{ "window-status-last-bg", C, W, "default",
		    "window-status-last-style" },
		{ "window-status-last-fg", C, W, "default",
		    "window-status-last-style" },
		// Options of both builds that feed a style here.
		{ "status-bg", C, S, "green", "status-style" },
		{ "status-fg", C, S, "black", "status-style" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const options_table_row *row = options_table_find(c.name);
		ASSERT_NE(row, nullptr);
		EXPECT_EQ(row->type, c.type);
		EXPECT_EQ(row->scope, c.scope);
		// EXPECT_STREQ takes two null pointers as equal, so force-height and force-width pass with
		// no style.
		EXPECT_STREQ(row->style, c.style);
		if (c.style != nullptr) {
			// The style named must itself be a row of the table, or the option would feed
			// something that cannot be looked up.
			EXPECT_NE(options_table_find(c.style), nullptr);
		}
		// The cases use just the session and window scopes, so whatever is not a session option is
		// read from the global window set.
		options *oo = c.scope == S ? global_s_options : global_w_options;
		EXPECT_STREQ(option_text(oo, c.name), c.value);
	}
	// The largest value of a signed 32-bit int, 2^31 - 1.
	EXPECT_EQ(options_table_find("force-width")->maximum, 2147483647u);
}

TEST_F(OlderTables, OptionsThatDiffer)
{
	// An on or off flag here, so there is no list of choices and the value prints as "on", not as
	// a number of lines.
	const options_table_row *status = options_table_find("status");
	EXPECT_EQ(status->type, OPTIONS_TABLE_FLAG);
	EXPECT_EQ(status->choices, nullptr);
	EXPECT_STREQ(option_text(global_s_options, "status"), "on");

	// The value is shown as stored: the format and the time codes in it are not expanded.
	EXPECT_STREQ(option_text(global_s_options, "status-right"),
	    " \"#{=21:pane_title}\" %H:%M %d-%b-%y");
	EXPECT_STREQ(option_text(global_s_options, "word-separators"),
	    " -_@");
	EXPECT_STREQ(option_text(global_w_options, "allow-rename"), "on");
	// The scope is compared as a whole, not tested as a mask, so a row that allowed a further
	// scope as well would fail.
	for (const char *name : { "allow-rename", "alternate-screen",
	    "remain-on-exit", "window-style", "window-active-style" })
		EXPECT_EQ(options_table_find(name)->scope, OPTIONS_TABLE_WINDOW)
		    << name;

	options_entry *env = options_get(global_s_options, "update-environment");
	// Collected in the order of the array and compared as a vector, so the order of the names
	// matters as well as the names.
	std::vector<std::string> items;
	for (options_array_item *a = options_array_first(env); a != nullptr;
	    a = options_array_next(a))
		items.push_back(options_array_item_value(a)->string);
	EXPECT_EQ(items, (std::vector<std::string>{ "DISPLAY", "SSH_ASKPASS",
	    "SSH_AUTH_SOCK", "SSH_AGENT_PID", "SSH_CONNECTION", "WINDOWID",
	    "XAUTHORITY" }));

	struct array_case {
		const char *name;
		const char *separator;
	};
	// Three of the arrays split their text at a comma. For update-environment the separator has to
	// be null, which EXPECT_STREQ matches only with another null.
	for (const array_case &c : { array_case{ "command-alias", "," },
	    array_case{ "terminal-overrides", "," },
	    array_case{ "user-keys", "," },
	    array_case{ "update-environment", nullptr } }) {
		const options_table_row *row = options_table_find(c.name);
		EXPECT_TRUE(row->flags & OPTIONS_TABLE_IS_ARRAY) << c.name;
		EXPECT_STREQ(row->separator, c.separator) << c.name;
	}
	// The array is walked to count its items. An empty one would give null at once and a count of
	// 0.
	size_t aliases = 0;
	for (options_array_item *a = options_array_first(options_get(
	    global_options, "command-alias")); a != nullptr;
	    a = options_array_next(a))
		aliases++;
	EXPECT_EQ(aliases, 6u);
}

// What the current build's options steer stays as their defaults; a session
// can still keep its own size, out of the option commands' sight.
TEST_F(OlderTables, OptionsTheTableLacksKeepTheirDefaults)
{
	// OptionRows checks that these four names have no row in the table, yet the getters still find
	// a value for each in the global sets.
	EXPECT_EQ(options_get_number(global_options, "exit-empty"), 1);
	EXPECT_EQ(options_get_number(global_options, "backspace"), 127);
	EXPECT_EQ(options_get_number(global_w_options, "window-size"), 3);
	EXPECT_STREQ(options_get_string(global_s_options, "default-size"),
	    "80x24");

	// A set with the global session options as its parent, as a session has. Setting the size in
	// it hides the parent's "80x24" for this set alone, and the parent keeps its own value.
	options *oo = options_create(global_s_options);
	options_set_string(oo, "default-size", false, "%ux%u", 100u, 30u);
	EXPECT_STREQ(options_get_string(oo, "default-size"), "100x30");
	EXPECT_STREQ(options_get_string(global_s_options, "default-size"),
	    "80x24");
	int idx, ambiguous;
	// An empty name means no match, even though the option was set just above: matching goes by
	// the rows of the table, not by what a set holds.
	EXPECT_EQ(options_match("default-size", &idx, &ambiguous), "");
	options_free(oo);
}

TEST_F(OlderTables, AttributeOptionsSetAsNumbers)
{
	// An attribute option holds a mask of GRID_ATTR bits. It reads back as the same number and
	// prints as the words for its bits, joined by commas.
	options_set_number(global_s_options, "status-attr",
	    GRID_ATTR_BRIGHT | GRID_ATTR_REVERSE);
	EXPECT_EQ(options_get_number(global_s_options, "status-attr"),
	    GRID_ATTR_BRIGHT | GRID_ATTR_REVERSE);
	EXPECT_STREQ(option_text(global_s_options, "status-attr"),
	    "bright,reverse");
}

class OlderCapabilities : public OlderTables {
protected:
	void
	SetUp() override
	{
		OlderTables::SetUp();
		tty_fixture_install();
	}
};

TEST_F(OlderCapabilities, Table)
{
	ASSERT_EQ(tty_term_ncodes(), 207u);
	// Each entry of tty_term_table is a code, used as an index into tty_term_codes. The first two
	// stand out of code order, so they are checked by name.
	EXPECT_STREQ(tty_term_codes[tty_term_table[0]].name, "AX");
	EXPECT_STREQ(tty_term_codes[tty_term_table[1]].name, "acsc");

	// Every other code once, in code order, but the five newer ones.
	std::set<int> missing = { TTYC_RGB, TTYC_RIN, TTYC_SETULC, TTYC_SMOL,
	    TTYC_SMULX };
	// Starts after AX and acsc, which would break the sorted order.
	std::vector<int> rest(tty_term_table.begin() + 2, tty_term_table.end());
	EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
	// A set drops duplicates, so a size still equal to the length of the table shows that no code
	// is listed twice. The sort check alone would let equal neighbours pass.
	std::set<int> known(tty_term_table.begin(), tty_term_table.end());
	EXPECT_EQ(known.size(), 207u);
	// Both counts are 0 or 1, so they differ exactly when a code is either in the table or among
	// the missing ones, and not in both or neither.
	for (int code = 0; code < (int)TTY_TERM_NCODES; code++)
		EXPECT_NE(known.count(code), missing.count(code)) << code;
}

// A description or override that has the newer capabilities does not give
// them here: what uses them does without.
TEST_F(OlderCapabilities, NewerCapabilitiesStayMissing)
{
	options_entry *o = options_get_only(global_options,
	    "terminal-overrides");
	// Emptied first, so that the entry set below is the only override in force.
	options_array_clear(o);
	// One override with several capabilities. AX is one the table still has and must go on working
	// beside the others, which are to be ignored.
	ASSERT_EQ(options_array_set(o, 0, "fx-base:RGB:AX:Smol=\\E[53m:"
	    "Smulx=\\E[4::%p1%dm:Setulc=\\E[58::2::%p1%dm", false, nullptr), 0);

	std::string cause;
	tty_term *term = tty_term_find("fx-base", -1, &cause);
	ASSERT_NE(term, nullptr) << cause;
	for (int code : { TTYC_RGB, TTYC_RIN, TTYC_SETULC, TTYC_SMOL,
	    TTYC_SMULX })
		EXPECT_FALSE(tty_term_has(term, code)) << code;
	// The override names RGB, but the flag for RGB colours must stay off too, not just the
	// capability itself.
	EXPECT_EQ(term->flags & TERM_RGBCOLOURS, 0);
	EXPECT_TRUE(tty_term_flag(term, TTYC_AX));
	// The number is a position in tty_term_table, not a code, so 0 gives AX and 1 gives acsc, in
	// the order checked in the Table test.
	EXPECT_STREQ(tty_term_describe(term, 0), "   0: AX: (flag) true");
	EXPECT_STREQ(tty_term_describe(term, 1),
	    "   1: acsc: (string) ``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
	tty_term_free(term);
}

TEST(OlderCommands, Table)
{
	std::vector<std::string> names;
	// The table is an array of pointers that ends with a null one.
	for (const cmd_entry *const *e = cmd_table; *e != nullptr; e++)
		names.push_back((*e)->name);
	EXPECT_EQ(names.size(), 83u);
	EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

	// Full names and short ones alike must be unknown, and the error repeats the name as it was
	// typed.
	for (const char *name : { "display-menu", "resize-window", "menu",
	    "resizew" }) {
		std::string cause;
		EXPECT_EQ(cmd_lookup_entry(name, &cause), nullptr) << name;
		EXPECT_EQ(cause, std::string("unknown command: ") + name);
	}
	// Prefixes that were ambiguous with them now name one command.
	std::string cause;
	// With no resize-window in the table, "resize-" is the start of resize-pane alone.
	const cmd_entry *e = cmd_lookup_entry("resize-", &cause);
	ASSERT_NE(e, nullptr) << cause;
	EXPECT_STREQ(e->name, "resize-pane");
}

// Older templates, bounds, usages and targets, byte for byte.
TEST(OlderCommands, Entries)
{
	struct entry_case {
		const char *name;
		// The flag letters in getopt form, where a colon after a letter means that it takes a
		// value. The underscore is there because template is a C++ keyword.
		const char *template_;
		// The fewest and the most arguments allowed after the flags, with -1 for no upper limit.
		// So bind-key needs at least a key and a command, and source-file takes exactly one path.
		int lower, upper;
		const char *usage;
	};
	const entry_case cases[] = {
		{ "attach-session", "c:dErt:", 0, 0,
		    "[-dEr] [-c working-directory] [-t target-session]" },
		{ "bind-key", "cnrT:", 2, -1,
		    "[-cnr] [-T key-table] key command [arguments]" },
		{ "capture-pane", "ab:CeE:JpPqS:t:", 0, 0,
		    "[-aCeJpPq] [-b buffer-name] [-E end-line] [-S start-line]"
		    "[-t target-pane]" },
		{ "choose-tree", "F:f:NO:st:w", 0, 1,
		    "[-Nsw] [-F format] [-f filter] [-O sort-order] "
		    "[-t target-pane]" },
		{ "display-panes", "d:t:", 0, 1,
		    "[-d duration] [-t target-client]" },
		{ "join-pane", "bdhvp:l:s:t:", 0, 0,
		    "[-bdhv] [-p percentage|-l size] [-s src-pane] "
		    "[-t dst-pane]" },
		{ "list-commands", "F:", 0, 0, "[-F format]" },
		{ "list-keys", "T:", 0, 0, "[-T key-table]" },
		{ "new-session", "Ac:dDEF:n:Ps:t:x:y:", 0, -1,
		    "[-AdDEP] [-c start-directory] [-F format] [-n window-name] "
		    "[-s session-name] [-t target-session] [-x width] "
		    "[-y height] [command]" },
		{ "refresh-client", "C:St:", 0, 0,
		    "[-S] [-C size] [-t target-client]" },
		{ "respawn-pane", "c:kt:", 0, -1,
		    "[-c start-directory] [-k] [-t target-pane] [command]" },
		{ "show-options", "gqst:vw", 0, 1,
		    "[-gqsvw] [-t target-session|target-window] [option]" },
		{ "source-file", "q", 1, 1, "[-q] path" },
		{ "split-window", "bc:dfF:l:hp:Pt:v", 0, -1,
		    "[-bdfhvP] [-c start-directory] [-F format] "
		    "[-p percentage|-l size] [-t target-pane] [command]" },
		{ "switch-client", "lc:Enpt:rT:", 0, 0,
		    "[-Elnpr] [-c target-client] [-t target-session] "
		    "[-T key-table]" },
	};
	for (const entry_case &c : cases) {
		std::string cause;
		const cmd_entry *e = cmd_lookup_entry(c.name, &cause);
		// An assertion that ends the test, since the checks after it read through the pointer.
		ASSERT_NE(e, nullptr) << c.name;
		EXPECT_STREQ(e->args.template_, c.template_) << c.name;
		EXPECT_EQ(e->args.lower, c.lower) << c.name;
		EXPECT_EQ(e->args.upper, c.upper) << c.name;
		EXPECT_STREQ(e->usage, c.usage) << c.name;
		EXPECT_NE(e->exec, nullptr) << c.name;
	}

	std::string cause;
	EXPECT_EQ(cmd_lookup_entry("kill-pane", &cause)->flags, 0);
	EXPECT_EQ(cmd_lookup_entry("move-pane", &cause)->source.flags, 0);
	// The target is looked up as a window for all three, even for show-options, whose usage also
	// offers a session.
	for (const char *name : { "select-layout", "set-option",
	    "show-options" })
		EXPECT_EQ(cmd_lookup_entry(name, &cause)->target.type,
		    CMD_FIND_WINDOW) << name;
}

// An exec that serves several commands knows an older record for its own.
TEST(OlderCommands, SharedExecsTellTheirCommandsApart)
{
	struct pair_case {
		const char *line;
		// References, so that &c.is below is the address of the entry itself and not that of a
		// copy.
		const cmd_entry &is;
		const cmd_entry &is_not;
	};
	const pair_case cases[] = {
		{ "choose-buffer", cmd_choose_buffer_entry, cmd_choose_tree_entry },
		{ "choose-client", cmd_choose_client_entry, cmd_choose_buffer_entry },
		{ "move-pane", cmd_move_pane_entry, cmd_join_pane_entry },
		{ "last-pane", cmd_last_pane_entry, cmd_select_pane_entry },
		{ "list-commands", cmd_list_commands_entry, cmd_list_keys_entry },
	};
	for (const pair_case &c : cases) {
		std::string cause;
		auto parsed = cmd_parse({ c.line }, nullptr, 0, &cause);
		ASSERT_NE(parsed, nullptr) << cause;
		// The parsed command points to another record than the entry named in the exec's code, so
		// comparing the pointers would not recognise it. cmd_is has to, and must still tell it
		// from the other command that shares the exec.
		EXPECT_NE(parsed->entry, &c.is) << c.line;
		EXPECT_TRUE(cmd_is(parsed.get(), c.is)) << c.line;
		EXPECT_FALSE(cmd_is(parsed.get(), c.is_not)) << c.line;
	}
}
