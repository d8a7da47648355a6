// The command queue in a small world of its own: test commands that record
// their runs, fail, wait or print, and a client whose far end the test reads.
#include "client_peer.h"

#include "commands/cmd_queue.h"
#include "server/file.h"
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
	return CMD_RETURN_NORMAL;
}

#define QUEUE_TEST_ENTRY(id, text) \
	const cmd_entry id = { \
		.name = text, .alias = nullptr, .args = { "t:", 0, 1 }, \
		.usage = "", \
		.target = { 't', CMD_FIND_SESSION, 0 }, \
		.flags = 0, .exec = queue_test_exec, \
	}
QUEUE_TEST_ENTRY(t_ok, "t-ok");
QUEUE_TEST_ENTRY(t_fail, "t-fail");
QUEUE_TEST_ENTRY(t_wait, "t-wait");
QUEUE_TEST_ENTRY(t_print, "t-print");

const cmd_entry *
queue_test_lookup(const std::string &name)
{
	for (const cmd_entry *e : { &t_ok, &t_fail, &t_wait, &t_print }) {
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
		runs.clear();
		fired.clear();
		waiting = nullptr;
		ClientPeerTest::SetUp();
		c->queue = cmdq_new();
	}

	void
	TearDown() override
	{
		cmdq_next(nullptr);
		c->flags |= CLIENT_DEAD;
		cmdq_flush(c->queue);
		if (waiting != nullptr && !cmdq_empty(c->queue))
			cmdq_continue(waiting);
		test_loop_turns();
		EXPECT_EQ(c->references, 1 + (int)c->files.size());
		cmdq_free(c->queue);
		c->queue = nullptr;
		ClientPeerTest::TearDown();
	}

	// What the client has been sent on each stream so far (the test
	// answers every open at once).
	std::map<int, std::string>
	output()
	{
		std::map<int, std::string> out;
		for (;;) {
			test_loop_turns();
			auto msgs = far->receive(50);
			if (msgs.empty())
				return out;
			for (auto &msg : msgs) {
				if (msg.hdr.type == MSG_WRITE_OPEN) {
					auto open = msg_fixed<msg_write_open>(&msg);
					int32_t body[2] = {open.stream, 0};
					far->send(MSG_WRITE_READY, body,
					    sizeof body);
				} else if (msg.hdr.type == MSG_WRITE) {
					out[msg_int(&msg)] += body_string(msg, 4);
				}
			}
		}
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
	queue_test_append(c, { { { "t-ok", "-t", "nowhere" } } },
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
	    "can't find session: nowhere\n" +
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

TEST_F(CommandQueue, ItemsHoldTheirClientUntilRemoved)
{
	queue_test_append(c, { { { "t-wait" }, { "t-ok" }, { "t-ok" } } });
	EXPECT_EQ(c->references, 4);
	cmdq_next(c);

	// A lost client's queue keeps only the waiting item; continuing it
	// lets the last reference but the client's own go.
	c->flags |= CLIENT_DEAD;
	cmdq_flush(c->queue);
	EXPECT_EQ(c->references, 2);
	cmdq_continue(waiting);
	waiting = nullptr;
	test_loop_turns();
	EXPECT_EQ(c->references, 1);
	EXPECT_TRUE(cmdq_empty(c->queue));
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

} // namespace
