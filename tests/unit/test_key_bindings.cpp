// Key tables and bindings, the default bindings, and the commands that
// bind, unbind, list and send keys, run through the command queue.
#include "command_world.h"

#include "commands/cmd_parse.h"
#include "commands/format.h"
#include "commands/key_bindings.h"
#include "commands/key_string.h"
#include "modes/window_mode.h"

#include <set>

namespace {

class KeyBindings : public CommandWorld {
protected:
	void
	SetUp() override
	{
		CommandWorld::SetUp();
		clear_tables();
	}

	void
	TearDown() override
	{
		// The test's clients are freed without leaving their tables.
		for (auto &[c, far] : fars) {
			key_bindings_unref_table(c->keytable);
			c->keytable = nullptr;
		}
		CommandWorld::TearDown();
		clear_tables();
	}

	// Runs what is queued until every queue is idle.
	void
	drain(client *c)
	{
		while (cmdq_next(c) + cmdq_next(nullptr) != 0)
			;
	}

	// Frees every table. Client records of earlier tests were freed
	// without leaving theirs, so the references they held are dropped too.
	static void
	clear_tables()
	{
		while (!key_tables.empty()) {
			key_table *table = key_tables.begin()->second;
			table->references = 1;
			key_bindings_remove_table(table->name.c_str());
		}
	}

	static key_binding *
	binding(const char *table, const char *key)
	{
		key_table *kt = key_bindings_get_table(table, false);
		if (kt == nullptr)
			return nullptr;
		return key_bindings_get(kt, key_string_lookup_string(key));
	}

	// What a command line prints on standard output, one entry a line.
	std::vector<std::string>
	output(client *c, const char *line)
	{
		streams[c][1].clear();
		streams[c][2].clear();
		run(c, line);
		EXPECT_EQ(streams[c][2], "") << line;
		std::vector<std::string> lines;
		std::string &out = streams[c][1];
		for (size_t at = 0, nl; (nl = out.find('\n', at)) !=
		    std::string::npos; at = nl + 1)
			lines.push_back(out.substr(at, nl - at));
		return lines;
	}

	static std::string
	global_option(const char *name)
	{
		return options_get_string(global_s_options, name);
	}
};

using lines = std::vector<std::string>;

TEST_F(KeyBindings, BindingReplacesAndLastUnbindDropsTable)
{
	client *c = make_client("c", 0);

	run(c, "bind-key -r -N 'first note' x new-window");
	key_binding *bd = binding("prefix", "x");
	ASSERT_NE(bd, nullptr);
	EXPECT_EQ(bd->note, "first note");
	EXPECT_TRUE(bd->flags & KEY_BINDING_REPEAT);

	// Note and repeat flag go with the old binding.
	run(c, "bind-key x display-message");
	bd = binding("prefix", "x");
	ASSERT_NE(bd, nullptr);
	EXPECT_FALSE(bd->note.has_value());
	EXPECT_EQ(bd->flags, 0);
	EXPECT_EQ(cmd_list_print(bd->cmdlist, false), "display-message");

	// Unbinding an unbound key succeeds; the last binding takes the
	// table with it.
	EXPECT_EQ(output(c, "unbind-key F12"), lines{});
	run(c, "bind-key C-Up kill-server");
	EXPECT_EQ(output(c, "list-keys -T prefix").size(), 2u);
	run(c, "unbind-key C-Up");
	run(c, "unbind-key x");
	EXPECT_EQ(key_bindings_get_table("prefix", false), nullptr);
	EXPECT_EQ(output(c, "list-keys"), lines{});

	// -n is the root table, -T any table; -a empties root and prefix.
	run(c, "bind-key -n F5 new-window");
	run(c, "bind-key -T other F5 new-window");
	run(c, "bind-key F5 new-window");
	EXPECT_NE(binding("root", "F5"), nullptr);
	run(c, "unbind-key -a");
	EXPECT_EQ(key_bindings_get_table("root", false), nullptr);
	EXPECT_EQ(key_bindings_get_table("prefix", false), nullptr);
	EXPECT_NE(binding("other", "F5"), nullptr);
	run(c, "unbind-key -T other F5");
	EXPECT_EQ(key_tables.size(), 0u);

	// A key bound in its xterm form replaces the plain binding.
	cmd_parse_result pr = cmd_parse_from_string("new-window", nullptr);
	key_code cup = key_string_lookup_string("C-Up");
	run(c, "bind-key -T xt C-Up kill-server");
	key_bindings_add("xt", cup | KEYCODE_XTERM, nullptr, false,
	    pr.cmdlist);
	key_table *xt = key_bindings_get_table("xt", false);
	EXPECT_EQ(key_bindings_get(xt, cup), nullptr);
	EXPECT_NE(key_bindings_get(xt, cup | KEYCODE_XTERM), nullptr);
}

TEST_F(KeyBindings, ArgumentVectorsAndStrings)
{
	client *c = make_client("c", 0);

	// One argument is command text, split at its semicolons; more are
	// an argument vector, split at arguments ending in one.
	run(c, "bind-key a 'new-window -d; kill-server'");
	EXPECT_EQ(cmd_list_print(binding("prefix", "a")->cmdlist, false),
	    "new-window -d ; kill-server");
	run(c, "bind-key b new-window -d\\; kill-server");
	EXPECT_EQ(cmd_list_print(binding("prefix", "b")->cmdlist, false),
	    "new-window -d ; kill-server");
	run(c, "bind-key c display-message 'a b'");
	EXPECT_EQ(cmd_list_print(binding("prefix", "c")->cmdlist, false),
	    "display-message \"a b\"");
}

TEST_F(KeyBindings, CommandErrors)
{
	client *c = make_client("c", 0);
	make_session("s");
	run(c, "bind-key -T other F5 new-window");

	struct {
		const char *line;
		const char *error;
	} cases[] = {
		{ "bind-key nokey new-window", "unknown key: nokey\n" },
		{ "bind-key None new-window", "unknown key: None\n" },
		{ "bind-key x ''", "empty command\n" },
		{ "bind-key x nosuch", "unknown command: nosuch\n" },
		{ "unbind-key -a x", "key given with -a\n" },
		{ "unbind-key", "missing key\n" },
		{ "unbind-key nokey", "unknown key: nokey\n" },
		{ "unbind-key -T nosuch x", "table nosuch doesn't exist\n" },
		{ "unbind-key -a -T nosuch", "table nosuch doesn't exist\n" },
		{ "list-keys -T nosuch", "table nosuch doesn't exist\n" },
		{ "list-keys nokey", "invalid key: nokey\n" },
		{ "list-keys F12", "unknown key: F12\n" },
		{ "list-keys -N F5", "unknown key: F5\n" },
		{ "send-keys -t s -N 0 a", "repeat count too small\n" },
		{ "send-keys -t s -N 100001 a", "repeat count too large\n" },
		{ "send-keys -t s -N x a", "repeat count invalid\n" },
		{ "send-keys -t s -X cancel", "not in a mode\n" },
		{ "send-keys -t s -M", "no mouse target\n" },
	};
	for (const auto &k : cases)
		EXPECT_EQ(error(c, k.line), k.error) << k.line;
	EXPECT_EQ(key_bindings_get_table("prefix", false), nullptr);
}

TEST_F(KeyBindings, ReadOnlyClientsRunOnlyAllowedCommands)
{
	client *c = attached_client("c", "s");
	session *s = c->session;
	run(c, "new-window -d");
	ASSERT_EQ(s->windows.size(), 2u);
	run(nullptr, "bind-key -r x kill-window");
	run(nullptr, "bind-key y switch-client -T other");
	run(nullptr, "bind-key -T other z new-window");

	c->flags |= CLIENT_READONLY;
	size_t messages = c->message_log.size();
	key_bindings_dispatch(binding("prefix", "x"), nullptr, c, nullptr,
	    nullptr);
	drain(c);
	EXPECT_EQ(s->windows.size(), 2u);
	ASSERT_EQ(c->message_log.size(), messages + 1);
	EXPECT_EQ(c->message_log.back().msg, "Client is read-only");

	// One command it may not run refuses the whole list.
	run(nullptr, "bind-key w switch-client -T other \\; kill-window");
	key_bindings_dispatch(binding("prefix", "w"), nullptr, c, nullptr,
	    nullptr);
	drain(c);
	EXPECT_EQ(s->windows.size(), 2u);
	EXPECT_TRUE(c->keytable == nullptr || c->keytable->name != "other");
	ASSERT_EQ(c->message_log.size(), messages + 2);
	EXPECT_EQ(c->message_log.back().msg, "Client is read-only");

	// A list of commands read-only clients may run does run.
	key_bindings_dispatch(binding("prefix", "y"), nullptr, c, nullptr,
	    nullptr);
	drain(c);
	ASSERT_NE(c->keytable, nullptr);
	EXPECT_EQ(c->keytable->name, "other");

	// A repeating binding marks its commands' group.
	c->flags &= ~CLIENT_READONLY;
	cmdq_item *item = key_bindings_dispatch(binding("prefix", "x"),
	    nullptr, c, nullptr, nullptr);
	ASSERT_NE(item, nullptr);
	EXPECT_TRUE(item->shared->flags & CMDQ_SHARED_REPEAT);
	drain(c);
	EXPECT_EQ(s->windows.size(), 1u);

	// Removing the table a client is in sends it back to its default.
	key_table *other = c->keytable;
	run(nullptr, "unbind-key -a -T other");
	EXPECT_EQ(key_bindings_get_table("other", false), nullptr);
	EXPECT_NE(c->keytable, other);
	EXPECT_EQ(c->keytable->name, "root");
}

TEST_F(KeyBindings, ListKeysForms)
{
	client *c = make_client("c", 0);
	run(c, "bind-key -N 'Do a' a new-window");
	run(c, "bind-key -r -N 'Up key' Up select-pane -U");
	run(c, "bind-key -n -N 'Root five' F5 display-message");
	run(c, "bind-key -n F6 'new-window; kill-server'");
	run(c, "bind-key -n -N 'not listed' MouseDown1Pane select-pane");
	run(c, "bind-key -T my-table '#' display-message");

	EXPECT_EQ(output(c, "list-keys"), (lines{
	    "bind-key    -T my-table \\#             display-message",
	    "bind-key    -T prefix   a              new-window",
	    "bind-key -r -T prefix   Up             select-pane -U",
	    "bind-key    -T root     MouseDown1Pane select-pane",
	    "bind-key    -T root     F5             display-message",
	    "bind-key    -T root     F6             new-window \\; "
	    "kill-server"}));
	// The repeat column is there only when a listed binding repeats.
	EXPECT_EQ(output(c, "list-keys -T root F6"), (lines{
	    "bind-key -T root F6 new-window \\; kill-server"}));

	// Root keys line up under the prefix key's name.
	EXPECT_EQ(output(c, "list-keys -N"), (lines{
	    "    F5 Root five", "C-b a  Do a", "C-b Up Up key"}));
	EXPECT_EQ(output(c, "list-keys -aN"), (lines{
	    "    F5 Root five", "    F6 new-window \\; kill-server",
	    "C-b a  Do a", "C-b Up Up key"}));
	EXPECT_EQ(output(c, "list-keys -N Up"), (lines{"C-b Up Up key"}));
	EXPECT_EQ(output(c, "list-keys -N -P '> ' -T prefix"), (lines{
	    "> a  Do a", "> Up Up key"}));
	EXPECT_EQ(output(c, "list-keys -1N"), (lines{
	    "    F5 Root five", "C-b a  Do a"}));

	run(c, "set -g prefix None");
	EXPECT_EQ(output(c, "list-keys -N"), (lines{"F5 Root five"}));
	run(c, "set -g prefix C-a");
	EXPECT_EQ(output(c, "list-keys -N"), (lines{
	    "    F5 Root five", "C-a a  Do a", "C-a Up Up key"}));

	// With -1, a client with a status line gets the line as a message.
	client *ac = attached_client("ac", "s");
	run(ac, "list-keys -1N -T prefix");
	EXPECT_EQ(ac->message_log.back().msg, "a  Do a");
}

TEST_F(KeyBindings, ListCommands)
{
	client *c = make_client("c", 0);

	EXPECT_EQ(output(c, "list-commands bind-key"), (lines{
	    "bind-key (bind) [-nr] [-T key-table] [-N note] key command "
	    "[arguments]"}));
	EXPECT_EQ(output(c, "list-commands send-prefix"), (lines{
	    "send-prefix [-2] [-t target-pane]"}));
	EXPECT_EQ(output(c, "lscm -F '#{command_list_name}' lsk"), (lines{
	    "list-keys"}));
	EXPECT_EQ(output(c, "list-commands nosuch"), lines{});

	size_t entries = 0;
	while (cmd_table[entries] != nullptr)
		entries++;
	lines all = output(c, "list-commands");
	ASSERT_EQ(all.size(), entries);
	EXPECT_EQ(all.front().rfind("attach-session (attach) ", 0), 0u);
	// An empty expansion prints no line.
	EXPECT_EQ(output(c, "list-commands -F '#{?command_list_alias,x,}'")
	    .size(), entries - 1 - (entries - all.size()) -
	    (size_t)std::count_if(cmd_table, cmd_table + entries,
	    [](const cmd_entry *e) { return e->alias == nullptr; }) + 1);
}

// The default bindings: all of them install, and the ones that put a name
// chosen by a pane's program into a command keep it inside its quotes.
TEST_F(KeyBindings, DefaultsInstall)
{
	key_bindings_init();
	while (cmdq_next(nullptr) != 0)
		;
	EXPECT_EQ(cfg_causes, std::vector<std::string>{});
	EXPECT_EQ(key_bindings_defaults().size(), 243u);

	std::map<std::string, size_t> counts;
	for (const auto &[name, table] : key_tables)
		counts[name] = table->key_bindings.size();
	EXPECT_EQ(counts, (std::map<std::string, size_t>{{"copy-mode", 68},
	    {"copy-mode-vi", 80}, {"prefix", 84}, {"root", 11}}));
	EXPECT_EQ(binding("prefix", "p")->note, "Select the previous window");

	// Every menu's items have keys of their own.
	std::vector<std::pair<const char *, const char *>> menus = {
	    {"prefix", "<"}, {"prefix", ">"}, {"root", "MouseDown3Status"},
	    {"root", "MouseDown3StatusLeft"}, {"root", "M-MouseDown3Pane"}};
	std::vector<std::string> renames;
	for (auto [table, key] : menus) {
		cmd *menu = binding(table, key)->cmdlist->commands[0].get();
		ASSERT_STREQ(menu->entry->name, "display-menu");
		const auto &argv = menu->args->argv;
		std::set<std::string> keys;
		for (size_t i = 0; i < argv.size(); i += 3) {
			if (argv[i].empty()) {
				i -= 2;
				continue;
			}
			ASSERT_LT(i + 2, argv.size());
			EXPECT_TRUE(keys.insert(argv[i + 1]).second) << key <<
			    " " << argv[i] << " " << argv[i + 1];
			if (argv[i] == "Rename")
				renames.push_back(argv[i + 2]);
		}
	}
	ASSERT_EQ(renames.size(), 3u);

	// The rename prompts, each as the user accepts it: the name shown
	// comes back as one argument of one command (whatever quotes it tries
	// to close), and that argument expands to the name again (whatever
	// "#()" it holds is not run). A menu expands its item's command as a
	// format before it parses it; that must not put the name in.
	std::vector<cmd *> bound;
	for (const char *key : {"$", ","})
		bound.push_back(binding("prefix", key)->cmdlist->commands[0].get());
	format_tree *ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE,
	    FORMAT_NOJOBS);
	for (const char *name : {"x';kill-server;'", "x\";kill-server;\"",
	    "a\\\" \\; kill-server", "$HOME ~ #{session_name}",
	    "#(touch pwned)#", "~root", "a}b{"}) {
		format_add_text(ft, "window_name", name);
		format_add_text(ft, "session_name", name);

		std::vector<cmd *> prompts = bound;
		std::vector<cmd_list *> menu_items;
		for (const std::string &text : renames) {
			std::string expanded = format_expand(ft, text);
			cmd_parse_result pr = cmd_parse_from_string(
			    expanded.c_str(), nullptr);
			ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << expanded;
			menu_items.push_back(pr.cmdlist);
			prompts.push_back(pr.cmdlist->commands[0].get());
		}
		for (cmd *prompt : prompts) {
			ASSERT_STREQ(prompt->entry->name, "command-prompt");
			const char *initial = args_get(prompt->args.get(), 'I');
			ASSERT_NE(initial, nullptr);
			const std::string &t = prompt->args->argv[0];
			std::string shown = format_expand(ft, initial);
			std::string line = cmd_template_replace(t.c_str(),
			    shown.c_str(), 1);
			cmd_parse_result pr = cmd_parse_from_string(line.c_str(),
			    nullptr);
			ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << line;
			ASSERT_EQ(pr.cmdlist->commands.size(), 1u) << line;
			const auto &argv = pr.cmdlist->commands[0]->args->argv;
			ASSERT_EQ(argv.size(), 1u) << line;
			EXPECT_EQ(format_expand(ft, argv[0]), name) << line;
			cmd_list_free(pr.cmdlist);
		}
		for (cmd_list *list : menu_items)
			cmd_list_free(list);
	}
	format_free(ft);
}

// A mode with its own key table, recording the commands it is sent.
std::vector<std::string> mode_commands;
screen keys_mode_screen;

screen *
keys_mode_init(window_mode_entry *, cmd_find_state *, args *)
{
	return &keys_mode_screen;
}

void
keys_mode_free(window_mode_entry *)
{
}

const char *
keys_mode_key_table(window_mode_entry *)
{
	return "keys-mode";
}

void
keys_mode_command(window_mode_entry *wme, client *, session *, winlink *,
    args *a, mouse_event *)
{
	mode_commands.push_back(args_print(a) + " x" +
	    std::to_string(wme->prefix));
}

const window_mode keys_mode = { "keys-mode", nullptr, keys_mode_init,
    keys_mode_free, nullptr, nullptr, keys_mode_key_table,
    keys_mode_command, nullptr };

TEST_F(KeyBindings, SendKeysToAModeTable)
{
	client *c = make_client("c", 0);
	session *s = make_session("s");
	window_pane *wp = s->curw->window->active;
	ASSERT_EQ(window_pane_set_mode(wp, &keys_mode, nullptr, nullptr), 0);

	// Bound keys run in key order, all of a key's commands before the
	// next key's; an unbound key does nothing.
	run(c, "bind-key -T keys-mode a 'set -ga @seq a1; set -ga @seq a2'");
	run(c, "bind-key -T keys-mode b set -ga @seq b");
	run(c, "set -g @seq ''");
	run(c, "send-keys -t s -N 2 a c b");
	EXPECT_EQ(global_option("@seq"), "a1a2ba1a2b");

	// -X goes to the mode, -N with it is the mode's repeat count.
	mode_commands.clear();
	run(c, "send-keys -t s -X -N 3 cancel");
	run(c, "send -t s -FX search-backward '#{pane_id}'");
	EXPECT_EQ(mode_commands, (std::vector<std::string>{
	    "-X -N 3 -t s cancel x3", "-FX -t s search-backward \"#{pane_id}\" x3"}));
	window_pane_reset_mode_all(wp);
}

} // namespace
