/*
 * Checks the command layer from the static table up to parsed lists and argument vectors. The
 * table tests walk the null-terminated cmd_table and look entries up by name, alias and prefix,
 * then have cmd_parse accept or reject argument vectors. The list test builds lists from parsed
 * commands, merges and prints them, and follows the reference count. The last two cover packing
 * arguments into a flat buffer and filling in command templates. Nothing here runs a command, so
 * no server state is set up.
 */
#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

TEST(CmdTable, SortedUniqueAndAliasesResolve)
{
	std::set<std::string> seen;
	const cmd_entry *previous = nullptr;
	size_t n = 0;
	for (const cmd_entry *const *loop = cmd_table; *loop != nullptr;
	    loop++, n++) {
		const cmd_entry *entry = *loop;
		if (previous != nullptr) {
			// Strictly less, so two entries with the same name fail as well as two out of order.
			EXPECT_LT(strcmp(previous->name, entry->name), 0)
			    << entry->name;
		}
		previous = entry;
		EXPECT_NE(entry->exec, nullptr) << entry->name;

		std::string cause;
		EXPECT_EQ(cmd_lookup_entry(entry->name, &cause), entry);
		// Names and aliases go into one set, so an alias equal to another command's name is caught
		// too.
		EXPECT_TRUE(seen.insert(entry->name).second) << entry->name;
		if (entry->alias != nullptr) {
			EXPECT_EQ(cmd_lookup_entry(entry->alias, &cause), entry);
			EXPECT_TRUE(seen.insert(entry->alias).second)
			    << entry->alias;
		}
	}
	// Adding or removing a command means changing this count.
	EXPECT_EQ(n, 85u);
}

TEST(CmdTable, LookupByPrefix)
{
	// A word that starts several names is not always ambiguous: "new" also begins new-window, yet
	// gives new-session. "kill-se" has no such preference and fails, listing its candidates in
	// table order.
	struct {
		const char *name, *found, *cause;
	} cases[] = {
		{ "new", "new-session", nullptr },
		{ "new-w", "new-window", nullptr },
		{ "last", "last-window", nullptr },
		{ "kill-server", "kill-server", nullptr },
		{ "list-se", "list-sessions", nullptr },
		{ "kill-se", nullptr, "ambiguous command: kill-se, could be: "
		    "kill-server, kill-session" },
		{ "list-", nullptr, "ambiguous command: list-, could be: "
		    "list-buffers, list-clients, list-commands, list-keys, "
		    "list-panes, list-sessions, list-windows" },
		{ "nosuch", nullptr, "unknown command: nosuch" },
	};
	for (const auto &tc : cases) {
		std::string cause;
		const cmd_entry *entry = cmd_lookup_entry(tc.name, &cause);
		if (tc.found == nullptr) {
			EXPECT_EQ(entry, nullptr) << tc.name;
			EXPECT_EQ(cause, tc.cause);
		} else {
			ASSERT_NE(entry, nullptr) << tc.name;
			EXPECT_STREQ(entry->name, tc.found);
		}
	}
}

TEST(CmdTable, EntriesCheckTheirArguments)
{
	struct {
		std::vector<std::string> argv;
		const char *cause;	// nullptr: accepted
	} cases[] = {
		{ { "kill-server" }, nullptr },
		{ { "kill-server", "-a" }, "usage: kill-server " },
		{ { "start-server", "x" }, "usage: start-server " },
		{ { "bind-key", "x" }, "usage: bind-key [-nr] [-T key-table] "
		    "[-N note] key command [arguments]" },
		{ { "bind-key", "-n", "x", "kill-server", "a", "b" }, nullptr },
		{ { "if", "true", "a", "b", "c" }, "usage: if-shell [-bF] "
		    "[-t target-pane] shell-command command [command]" },
		{ { "send-keys", "a", "b", "c", "d", "e", "f" }, nullptr },
		{ { "set", "-g", "status" }, nullptr },
		{ { "set", "-g" }, "usage: set-option [-aFgopqsuw] "
		    "[-t target-pane] option [value]" },
		{ { "wait-for", "-LSU", "ch" }, nullptr },
		{ { "selectp", "-P", "bg=red", "-g" }, nullptr },
		{ {}, "no command" },
	};
	for (const auto &tc : cases) {
		std::string cause;
		auto c = cmd_parse(tc.argv, nullptr, 0, &cause);
		if (tc.cause == nullptr) {
			EXPECT_NE(c, nullptr) << cause;
		} else {
			EXPECT_EQ(c, nullptr);
			EXPECT_EQ(cause, tc.cause);
		}
	}

	std::string cause;
	const cmd_entry *e = cmd_lookup_entry("new-window", &cause);
	EXPECT_EQ(e->target.flag, 't');
	EXPECT_EQ(e->target.type, CMD_FIND_WINDOW);
	// With this flag the target may be an index where no window exists yet.
	EXPECT_EQ(e->target.flags, CMD_FIND_WINDOW_INDEX);
	e = cmd_lookup_entry("swap-pane", &cause);
	EXPECT_EQ(e->source.flag, 's');
	EXPECT_EQ(e->source.flags, CMD_FIND_DEFAULT_MARKED);
	EXPECT_EQ(cmd_lookup_entry("list-keys", &cause)->flags,
	    CMD_START_SERVER | CMD_AFTER_HOOK);
}

TEST(CmdList, GroupsAndPrinting)
{
	std::string cause;
	cmd_list *list = cmd_list_new();
	cmd_list_append(list, cmd_parse({ "kill-server" }, nullptr, 1, &cause));
	EXPECT_EQ(cmd_list_print(list, false), "kill-server");

	cmd_list *other = cmd_list_new();
	cmd_list_append(other, cmd_parse({ "display-message", "a;b" }, nullptr,
	    2, &cause));
	// Moving empties the other list but does not free it, so it still needs its own cmd_list_free
	// below.
	cmd_list_move(list, other);
	EXPECT_TRUE(other->commands.empty());
	ASSERT_EQ(list->commands.size(), 2u);
	EXPECT_NE(list->commands[0]->group, list->commands[1]->group);
	EXPECT_NE(list->commands[1]->group, 0u);

	EXPECT_EQ(cmd_list_print(list, false),
	    "kill-server ; display-message \"a;b\"");
	// The flag changes only the separator, to an escaped semicolon; the one inside the argument is
	// protected by quotes either way.
	EXPECT_EQ(cmd_list_print(list, true),
	    "kill-server \\; display-message \"a;b\"");
	EXPECT_TRUE(cmd_list_any_have(list, CMD_START_SERVER) == false);
	cmd_list_free(other);

	// With two references the first free only lowers the count to 1, so the list can still be
	// read; the second releases it.
	list->references++;
	cmd_list_free(list);
	EXPECT_EQ(list->references, 1);
	cmd_list_free(list);
}

TEST(CmdArgv, PackAndUnpack)
{
	const char *in[] = { "new-session", "-s", "", "x y" };
	char buf[64];
	ASSERT_EQ(cmd_pack_argv(4, (char *const *)in, buf, sizeof buf), 0);
	// Each string takes its length plus a terminating NUL: 12 + 3 + 1 + 4 = 20 bytes, the empty
	// string still costing one.
	size_t len = strlen("new-session") + 1 + 3 + 1 + 4;

	std::vector<std::string> out;
	ASSERT_EQ(cmd_unpack_argv(buf, len, 4, &out), 0);
	EXPECT_EQ(out, (std::vector<std::string>{ "new-session", "-s", "",
	    "x y" }));
	// The empty argument shows only as a doubled space: this form adds no quotes, so it cannot be
	// split back reliably.
	EXPECT_EQ(cmd_stringify_argv(out), "new-session -s  x y");

	// Too small a buffer, or fewer strings than the count, fails.
	EXPECT_EQ(cmd_pack_argv(4, (char *const *)in, buf, len - 1), -1);
	// Filled beforehand to show that a failed unpack leaves the caller's vector untouched.
	out = { "kept" };
	EXPECT_EQ(cmd_unpack_argv(buf, len, 5, &out), -1);
	EXPECT_EQ(cmd_unpack_argv(buf, 0, 1, &out), -1);
	EXPECT_EQ(out, std::vector<std::string>{ "kept" });
	EXPECT_EQ(cmd_pack_argv(0, nullptr, buf, 0), 0);
}

TEST(CmdTemplate, Replace)
{
	// "%1" is replaced wherever it occurs, "%%" only the first time. One more % after either
	// escapes the inserted text, so "a;b" becomes "a\;b". Only the given index is filled: with idx
	// 2, "%2 %1" gives "x %1", leaving the other for a later call.
	struct {
		const char *template_, *s;
		int idx;
		const char *out;
	} cases[] = {
		{ "plain", "x", 1, "plain" },
		{ "a %1 b", "a;b", 1, "a a;b b" },
		{ "a %1% b", "a;b", 1, "a a\\;b b" },
		{ "%1 %1", "x", 1, "x x" },
		{ "%% %%", "x", 1, "x %%" },
		{ "%%% %1", "\"$~\\", 1, "\\\"\\$\\~\\\\ \"$~\\" },
		{ "%2 %1", "x", 2, "x %1" },
		{ "100%", "x", 1, "100%" },
	};
	for (const auto &tc : cases) {
		EXPECT_EQ(cmd_template_replace(tc.template_, tc.s, tc.idx),
		    tc.out) << tc.template_;
	}
}
