// The older build's hook sets: the global set as every session's parent,
// set-hook and show-hooks on them, and hooks run after commands and for
// notifications.
#include "../unit/command_world.h"

#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "older/cmd_string.h"
#include "older/hooks.h"
#include "older/relay.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/paste.h"

#include <gtest/gtest.h>

namespace {

struct OlderHooks : CommandWorld {
	client *c = nullptr;

	void
	SetUp() override
	{
		CommandWorld::SetUp();
		make_session("s1");
		make_session("s2");
		c = make_client("c", 0);
	}

	void
	TearDown() override
	{
		if (paste_buffer *pb = paste_get_name("log"))
			paste_free(pb);
		// The global set outlives the test: leave it empty.
		while (hooks_first(global_hooks) != nullptr)
			hooks_remove(global_hooks,
			    hooks_first(global_hooks)->name.c_str());
		CommandWorld::TearDown();
	}

	// Runs set-hook or show-hooks as the older build has them; returns
	// what the client was sent on its standard output and error.
	std::pair<std::string, std::string>
	hook_command(const char *line)
	{
		std::vector<std::string> argv;
		EXPECT_EQ(cmd_string_split(line, &argv), 0) << line;
		const cmd_entry *entry = argv[0] == "set-hook" ?
		    &cmd_set_hook_entry_older : &cmd_show_hooks_entry_older;
		auto command = std::make_unique<cmd>();
		command->entry = entry;
		command->args = args_parse(entry->args.template_, argv);
		EXPECT_NE(command->args, nullptr) << line;
		command->argv = argv;

		cmd_list *list = cmd_list_new();
		cmd_list_append(list, std::move(command));
		cmdq_append(c, cmdq_get_command(list, nullptr, nullptr, 0));
		cmd_list_free(list);
		while (cmdq_next(c) + cmdq_next(nullptr) != 0)
			;
		return relayed();
	}

	// What the client's standard output and error were sent, through
	// the older build's relay blocks.
	std::pair<std::string, std::string>
	relayed()
	{
		std::pair<std::string, std::string> out;
		for (;;) {
			test_loop_turns();
			auto msgs = fars[c]->receive(50);
			if (msgs.empty())
				return out;
			for (const imsg &m : msgs) {
				if (m.data.size() != sizeof(msg_stdio_block))
					continue;
				auto block = msg_fixed<msg_stdio_block>(&m);
				if (m.hdr.type == MSG_STDOUT)
					out.first.append(block.data, block.size);
				else if (m.hdr.type == MSG_STDERR)
					out.second.append(block.data, block.size);
			}
		}
	}

	static std::string
	global(const char *name)
	{
		options_entry *o = options_get_only(global_s_options, name);
		return o == nullptr ? "" : options_get_string(global_s_options,
		    name);
	}
};

TEST_F(OlderHooks, SessionHooksHideGlobalOnes)
{
	hook_command("set-hook -g after-set-option 'set -ga @log g'");
	hook_command("set-hook -t s1 after-set-option 'set -ga @log s'");

	run(nullptr, "set -t s1 @x 1");
	EXPECT_EQ(global("@log"), "s");
	// A session without one of its own runs the global hook.
	run(nullptr, "set -t s2 @x 1");
	EXPECT_EQ(global("@log"), "sg");

	EXPECT_EQ(hooks_find(hooks_get(session_find("s2")), "after-set-option"),
	    hooks_find(global_hooks, "after-set-option"));
	EXPECT_EQ(hooks_get(session_find("s1"))->parent, global_hooks);
}

TEST_F(OlderHooks, HookCommandsRunNoHooks)
{
	// The hook's set-environment would run the second hook if hook
	// commands ran hooks.
	hook_command("set-hook -g after-set-option 'set-environment -g X 1'");
	hook_command("set-hook -g after-set-environment 'set-buffer -b log e'");

	run(nullptr, "set -g @x 1");
	EXPECT_NE(environ_find(global_environ, "X"), nullptr);
	EXPECT_EQ(paste_get_name("log"), nullptr);
	run(nullptr, "set-environment -g Y 1");
	EXPECT_NE(paste_get_name("log"), nullptr);
}

TEST_F(OlderHooks, SetReplacesAndShowListsOnlyItsOwnSet)
{
	hook_command("set-hook -g a-hook 'new-window'");
	hook_command("set-hook -g a-hook 'kill-pane ; display-message x'");
	hook_command("set-hook -t s1 b-hook kill-window");

	EXPECT_EQ(hook_command("show-hooks -g").first,
	    "a-hook -> kill-pane ; display-message x\n");
	EXPECT_EQ(hook_command("show-hooks -t s1").first,
	    "b-hook -> kill-window\n");
	EXPECT_EQ(hook_command("show-hooks -t s2").first, "");
}

TEST_F(OlderHooks, SetHookErrors)
{
	hook_command("set-hook -g a-hook kill-pane");

	struct {
		const char *line;
		const char *error;
	} cases[] = {
		{ "set-hook -g ''", "invalid hook name\n" },
		{ "set-hook -g x", "no command to set hook: x\n" },
		{ "set-hook -gu a-hook kill-window",
		    "command passed to unset hook: a-hook\n" },
		{ "set-hook -g x nope", "unknown command: nope\n" },
		{ "set-hook -g x '\"open'",
		    "invalid or unknown command: \"open\n" },
		{ "set-hook -t nosuch x kill-pane", "no such session: nosuch\n" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(hook_command(tc.line).second, tc.error) << tc.line;
	// The failed -u removed nothing; -u alone does.
	EXPECT_NE(hooks_find(global_hooks, "a-hook"), nullptr);
	EXPECT_EQ(hooks_find(global_hooks, "x"), nullptr);
	EXPECT_EQ(hook_command("set-hook -gu a-hook").second, "");
	EXPECT_EQ(hooks_find(global_hooks, "a-hook"), nullptr);
}

TEST_F(OlderHooks, NotificationsRunHooksWithTheirFormats)
{
	hook_command("set-hook -g window-renamed "
	    "'set -gF @renamed \"#{hook}:#{hook_window_name}:#{hook_session_name}\"'");
	run(nullptr, "rename-window -t s2:0 newname");
	while (cmdq_next(nullptr) != 0)
		;
	EXPECT_EQ(global("@renamed"), "window-renamed:newname:");
}

} // namespace
