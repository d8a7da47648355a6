// The command queue in a small world of its own: test commands that record
// their runs, fail, wait or print, and a client whose far end the test reads.
#include "client_peer.h"
#include "values_globals.h"

#include "commands/cfg.h"
#include "commands/cmd_queue.h"
#include "modes/window_copy.h"
#include "modes/window_copy_internal.h"
#include "modes/window_mode.h"
#include "server/file.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/notify.h"
#include "server/server_client.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>
#include <vector>

namespace {

// What each run saw of its item (items are freed once run).
struct queue_test_run {
	uint32_t number;
	long time;
	std::map<std::string, std::string> formats;
};

std::vector<std::string> runs;
std::vector<queue_test_run> fired;
cmdq_item *waiting;

cmd_retval
queue_test_exec(cmd *self, cmdq_item *item)
{
	std::string name = self->entry->name;
	std::string what = name;
	for (size_t i = 1; i < self->argv.size(); i++)
		what += " " + self->argv[i];
	runs.push_back(what);
	fired.push_back({ item->number, (long)item->time,
	    item->shared->formats });

	if (name == "t-fail") {
		cmdq_error(item, "%s failed", what.c_str());
		return CMD_RETURN_ERROR;
	}
	if (name == "t-wait") {
		waiting = item;
		return CMD_RETURN_WAIT;
	}
	if (name == "t-print" && self->argv.size() > 1)
		cmdq_print(item, "%s", self->argv[1].c_str());
	// As the queue runs an after- hook once a command has succeeded.
	if (name == "t-hook")
		cmdq_insert_hook(nullptr, item, nullptr, "after-%s", "kill-pane");
	if (name == "t-notify")
		notify_hook(item, "client-resized");
	return CMD_RETURN_NORMAL;
}

// Only t-target resolves a target: this world has no sessions.
#define QUEUE_TEST_ENTRY(id, text, letter) \
	const cmd_entry id = { \
		.name = text, .alias = nullptr, .args = { "t:", 0, 1 }, \
		.usage = "", \
		.target = { letter, CMD_FIND_SESSION, 0 }, \
		.flags = 0, .exec = queue_test_exec, \
	}
QUEUE_TEST_ENTRY(t_ok, "t-ok", 0);
QUEUE_TEST_ENTRY(t_fail, "t-fail", 0);
QUEUE_TEST_ENTRY(t_wait, "t-wait", 0);
QUEUE_TEST_ENTRY(t_print, "t-print", 0);
QUEUE_TEST_ENTRY(t_hook, "t-hook", 0);
QUEUE_TEST_ENTRY(t_notify, "t-notify", 0);
QUEUE_TEST_ENTRY(t_target, "t-target", 't');

const cmd_entry *
queue_test_lookup(const std::string &name)
{
	for (const cmd_entry *e : { &t_ok, &t_fail, &t_wait, &t_print,
	    &t_hook, &t_notify, &t_target }) {
		if (name == e->name)
			return e;
	}
	return nullptr;
}

// A command list from lines of commands; each line is its own group, as the
// parser makes them.
cmd_list *
queue_test_list(const std::vector<std::vector<std::vector<std::string>>> &lines)
{
	cmd_list *all = cmd_list_new();
	for (const auto &line : lines) {
		cmd_list *one = cmd_list_new();
		for (const auto &argv : line) {
			auto c = std::make_unique<cmd>();
			c->entry = queue_test_lookup(argv[0]);
			c->argv = argv;
			c->args = args_parse(c->entry->args.template_, argv);
			cmd_list_append(one, std::move(c));
		}
		cmd_list_move(all, one);
		cmd_list_free(one);
	}
	return all;
}

cmdq_item *
queue_test_append(client *c,
    const std::vector<std::vector<std::vector<std::string>>> &lines,
    int shared_flags = 0)
{
	cmd_list *list = queue_test_list(lines);
	cmdq_item *first = cmdq_get_command(list, nullptr, nullptr, 0);
	cmd_list_free(list);
	if (first != nullptr)
		first->shared->flags |= shared_flags;
	cmdq_append(c, first);
	return first;
}

struct CommandQueue : ClientPeerTest {
	void
	SetUp() override
	{
		values_globals_create();
		cfg_causes.clear();
		runs.clear();
		fired.clear();
		waiting = nullptr;
		ClientPeerTest::SetUp();
		c->queue = cmdq_new();
	}

	// A session with one empty window, so that targets have a base to
	// resolve from.
	void
	make_base_session()
	{
		session *s = session_create(nullptr, "base", "/",
		    environ_create(), options_create(global_s_options), nullptr);
		window *w = window_create(80, 24, 0, 0);
		window_set_active_pane(w, window_add_pane(w, nullptr, 0, 0), 0);
		std::string cause;
		ASSERT_NE(session_attach(s, w, 0, &cause), nullptr);
		session_select(s, 0);
	}

	void
	TearDown() override
	{
		for (session *s : session_list())
			session_destroy(s, 0, "test");
		cmdq_next(nullptr);
		c->flags |= CLIENT_DEAD;
		cmdq_flush(c->queue);
		if (waiting != nullptr)
			cmdq_continue(waiting);
		test_loop_turns();
		EXPECT_EQ(c->references, 1 + (int)c->files.size());
		cmdq_free(c->queue);
		c->queue = nullptr;
		ClientPeerTest::TearDown();
		values_globals_free();
	}

	// What the client has been sent on each stream so far (the test
	// answers every open at once).
	std::map<int, std::string>
	output()
	{
		return client_peer_output(far);
	}
};

TEST_F(CommandQueue, FailureDropsTheRestOfItsGroupOnly)
{
	// Line one fails at its first command; a callback put between its
	// commands is not of the group and still runs.
	cmdq_item *first = queue_test_append(c, {
	    { { "t-fail", "a" }, { "t-ok", "b" } },
	    { { "t-ok", "c" } },
	});
	static int callbacks;
	callbacks = 0;
	cmdq_insert_after(first, cmdq_get_callback1("between",
	    [](cmdq_item *, void *) { callbacks++; return CMD_RETURN_NORMAL; },
	    nullptr));

	EXPECT_EQ(cmdq_next(c), 3u);
	EXPECT_EQ(runs, (std::vector<std::string>{ "t-fail a", "t-ok c" }));
	EXPECT_EQ(callbacks, 1);
	EXPECT_TRUE(cmdq_empty(c->queue));
	EXPECT_EQ(c->retval, 1);
	EXPECT_EQ(output()[2], "t-fail a failed\n");
}

TEST_F(CommandQueue, WaitingBlocksOnlyItsOwnQueue)
{
	queue_test_append(c, { { { "t-wait" }, { "t-ok", "after" } } });
	queue_test_append(nullptr, { { { "t-ok", "global" } } });

	EXPECT_EQ(cmdq_next(c), 0u);
	EXPECT_EQ(cmdq_next(nullptr), 1u);
	EXPECT_EQ(cmdq_next(c), 0u);
	EXPECT_EQ(runs, (std::vector<std::string>{ "t-wait", "t-ok global" }));

	// Continued, it is removed without running again.
	cmdq_continue(waiting);
	waiting = nullptr;
	EXPECT_EQ(cmdq_next(c), 1u);
	EXPECT_EQ(runs, (std::vector<std::string>{ "t-wait", "t-ok global",
	    "t-ok after" }));
	EXPECT_TRUE(cmdq_empty(c->queue));
}

TEST_F(CommandQueue, ItemsQueuedWhileRunningRunInTheSameCall)
{
	static client *target;
	target = c;
	cmdq_append(c, cmdq_get_callback1("appender",
	    [](cmdq_item *, void *) {
		queue_test_append(target, { { { "t-ok", "late" } } });
		return CMD_RETURN_NORMAL;
	    }, nullptr));
	EXPECT_EQ(cmdq_next(c), 2u);
	EXPECT_EQ(runs, (std::vector<std::string>{ "t-ok late" }));
	EXPECT_GT(fired[0].number, 0u);
}

TEST_F(CommandQueue, GuardsForControlClients)
{
	c->flags |= CLIENT_CONTROL;
	queue_test_append(c, { { { "t-print", "out" }, { "t-fail" } } });
	queue_test_append(c, { { { "t-target", "-t", "nowhere" } } },
	    CMDQ_SHARED_CONTROL);
	static queue_test_run unresolved;
	cmdq_append(c, cmdq_get_callback1("note",
	    [](cmdq_item *item, void *) {
		unresolved = { item->number, (long)item->time, {} };
		return CMD_RETURN_NORMAL;
	    }, nullptr));
	cmdq_next(c);

	// The command with a target that does not resolve never ran; its
	// guards show its number, one before the callback's.
	ASSERT_EQ(fired.size(), 2u);
	auto guard = [](const char *word, long time, unsigned number,
	    int flags) {
		return "%" + std::string(word) + " " + std::to_string(time) +
		    " " + std::to_string(number) + " " + std::to_string(flags) +
		    "\n";
	};
	unsigned n3 = unresolved.number - 1;
	std::string want =
	    guard("begin", fired[0].time, fired[0].number, 0) + "out\n" +
	    guard("end", fired[0].time, fired[0].number, 0) +
	    guard("begin", fired[1].time, fired[1].number, 0) +
	    "t-fail failed\n" +
	    guard("error", fired[1].time, fired[1].number, 0) +
	    guard("begin", unresolved.time, n3, 1) +
	    "no current target\n" +
	    guard("error", unresolved.time, n3, 1);
	auto out = output();
	EXPECT_EQ(out[1], want);
	EXPECT_EQ(out.count(2), 0u);
	EXPECT_EQ(fired[1].number, fired[0].number + 1);
}

TEST_F(CommandQueue, NoGuardsWithoutControl)
{
	queue_test_append(c, { { { "t-print", "plain" } } });
	cmdq_next(c);
	EXPECT_EQ(output()[1], "plain\n");
}

TEST_F(CommandQueue, OutputIsMadeSafeUnlessTheClientTakesUTF8)
{
	setlocale(LC_CTYPE, "C.UTF-8");
	const std::string text = "caf\xc3\xa9\x01";
	queue_test_append(c, { { { "t-print", text } } });
	cmdq_next(c);
	EXPECT_EQ(output()[1], "caf__\n");

	c->flags |= CLIENT_UTF8;
	queue_test_append(c, { { { "t-print", text } } });
	cmdq_next(c);
	EXPECT_EQ(output()[1], text + "\n");
}

TEST_F(CommandQueue, ErrorItemReportsToStandardError)
{
	cmdq_append(c, cmdq_get_error("no such thing"));
	EXPECT_EQ(cmdq_next(c), 1u);
	EXPECT_EQ(c->retval, 1);
	auto out = output();
	EXPECT_EQ(out[2], "no such thing\n");
	EXPECT_EQ(out.count(1), 0u);
}

TEST_F(CommandQueue, AttachedClientErrorsGoToItsMessages)
{
	make_base_session();
	c->session = session_find("base");
	queue_test_append(c, { { { "t-fail", "now" } } });
	cmdq_next(c);
	ASSERT_EQ(c->message_log.size(), 1u);
	EXPECT_EQ(c->message_log.back().msg, "T-fail now failed");
	EXPECT_EQ(output().count(2), 0u);
	EXPECT_EQ(c->retval, 0);
	c->session = nullptr;
}

TEST_F(CommandQueue, AttachedClientOutputGoesToViewMode)
{
	make_base_session();
	c->session = session_find("base");
	window_pane *wp = c->session->curw->window->active;
	queue_test_append(c, { { { "t-print", "one" } },
	    { { "t-print", "two" } } });
	cmdq_next(c);
	EXPECT_EQ(output().count(1), 0u);

	// Both lines in the one view mode the first put on the pane.
	ASSERT_EQ(wp->modes.size(), 1u);
	ASSERT_EQ(wp->modes.front()->mode, &window_view_mode);
	grid *gd = window_copy_data(wp->modes.front().get())->backing->grid;
	std::vector<std::string> lines;
	for (u_int y = 0; y < 2; y++)
		lines.push_back(grid_string_cells(gd, 0, y, gd->sx, nullptr,
		    false, false, true));
	EXPECT_EQ(lines, (std::vector<std::string>{ "one", "two" }));
	c->session = nullptr;
}

TEST_F(CommandQueue, ItemsHoldTheirClientUntilRemoved)
{
	queue_test_append(c, { { { "t-wait" }, { "t-ok" }, { "t-ok" } } });
	EXPECT_EQ(c->references, 4);
	cmdq_next(c);

	// A lost client's queue empties and lets go of the client at once;
	// the waiting item lives on, reporting to no one, until continued.
	c->flags |= CLIENT_DEAD;
	cmdq_flush(c->queue);
	EXPECT_EQ(c->references, 1);
	EXPECT_TRUE(cmdq_empty(c->queue));
	EXPECT_EQ(cmdq_get_client(waiting), nullptr);
	cmdq_error(waiting, "late");
	cmdq_continue(waiting);
	waiting = nullptr;
	test_loop_turns();
	EXPECT_TRUE(cfg_causes.empty());
}

TEST_F(CommandQueue, FormatsAreSharedByTheGroup)
{
	cmdq_item *first = queue_test_append(c, {
	    { { "t-ok", "a" }, { "t-ok", "b" } },
	    { { "t-ok", "c" } },
	});
	cmdq_format(first, "hook", "%s-%d", "after", 1);
	cmdq_next(c);
	ASSERT_EQ(fired.size(), 3u);
	EXPECT_EQ(fired[1].formats["hook"], "after-1");
	EXPECT_EQ(fired[2].formats.count("hook"), 0u);
}

// The lines of a control client's output that are not guards.
std::vector<std::string>
queue_test_lines(const std::string &out)
{
	std::vector<std::string> lines;
	size_t start = 0, end;
	while ((end = out.find('\n', start)) != std::string::npos) {
		std::string line = out.substr(start, end - start);
		if (line.rfind("%begin ", 0) != 0 && line.rfind("%end ", 0) != 0 &&
		    line.rfind("%error ", 0) != 0)
			lines.push_back(line);
		start = end + 1;
	}
	return lines;
}

// Sets item idx of a global hook.
void
queue_test_set_hook(const char *name, u_int idx, const char *commands)
{
	std::string cause;
	options_entry *o = options_get(global_s_options, name);
	ASSERT_NE(o, nullptr);
	ASSERT_EQ(options_array_set(o, idx, commands, false, &cause), 0) <<
	    cause;
}

TEST_F(CommandQueue, HookCommandsRunRightAfterTheirCommandInOrder)
{
	queue_test_set_hook("after-kill-pane", 1, "has-session -t two");
	queue_test_set_hook("after-kill-pane", 0, "has-session -t one");
	make_base_session();

	c->flags |= CLIENT_CONTROL;
	queue_test_append(c, { { { "t-hook" }, { "t-print", "next" } } });
	cmdq_next(c);
	EXPECT_EQ(queue_test_lines(output()[1]), (std::vector<std::string>{
	    "can't find session: one", "can't find session: two", "next" }));

	// An item that runs no hooks (a hook's own command) inserts none.
	cmd_list *list = queue_test_list({ { { "t-hook" } } });
	cmdq_append(c, cmdq_get_command(list, nullptr, nullptr, CMDQ_NOHOOKS));
	cmd_list_free(list);
	cmdq_next(c);
	EXPECT_TRUE(queue_test_lines(output()[1]).empty());

	std::vector<cmd_list *> lists;
	EXPECT_TRUE(cmdq_hook_lists(nullptr, "after-kill-pane", &lists));
	EXPECT_EQ(lists.size(), 2u);
	EXPECT_FALSE(cmdq_hook_lists(nullptr, "after-no-such-thing", &lists));
}

TEST_F(CommandQueue, NotificationsHoldTheirClientAndRunTheirHook)
{
	queue_test_set_hook("client-resized", 0, "has-session -t resized");
	make_base_session();

	// Queued, not run on the spot: the client stays referenced.
	notify_client("client-resized", c);
	EXPECT_EQ(c->references, 2);
	cmdq_next(nullptr);
	EXPECT_EQ(c->references, 1);

	// Run now for an item: the hook runs before the item's next command.
	c->flags |= CLIENT_CONTROL;
	queue_test_append(c, { { { "t-notify" }, { "t-print", "next" } } });
	cmdq_next(c);
	EXPECT_EQ(queue_test_lines(output()[1]), (std::vector<std::string>{
	    "can't find session: resized", "next" }));
}

TEST_F(CommandQueue, FormatsOfAnUnqueuedChainReachEveryGroup)
{
	cmd_list *list = queue_test_list({ { { "t-ok" } }, { { "t-ok" } } });
	cmdq_item *first = cmdq_get_command(list, nullptr, nullptr, 0);
	cmd_list_free(list);
	cmdq_format(first, "hook", "%s", "x");
	cmdq_append(c, first);
	cmdq_next(c);
	ASSERT_EQ(fired.size(), 2u);
	EXPECT_EQ(fired[0].formats["hook"], "x");
	EXPECT_EQ(fired[1].formats["hook"], "x");
}

} // namespace
