// wait-for through the command queue: which queues block and what each
// channel holds after every step, for signals, waits, locks and the
// server's flush.
#include "command_world.h"

#include "commands/cmd_wait_for.h"
#include "server/xmalloc.h"

#include <string>
#include <vector>

namespace {

struct WaitFor : CommandWorld {
	std::vector<client *> cs;

	void
	SetUp() override
	{
		CommandWorld::SetUp();
		cs = { make_client("A", 0), make_client("B", 0) };
	}

	void
	TearDown() override
	{
		cmd_wait_for_flush();
		settle();
		CommandWorld::TearDown();
	}

	// Runs every queue until none runs anything more.
	void
	settle()
	{
		u_int ran;
		do {
			ran = cmdq_next(nullptr);
			for (client *c : cs)
				ran += cmdq_next(c);
			test_loop_turns(1);
		} while (ran != 0);
	}

	// Queues line for client who ('A', 'B' or '-' for none) and runs.
	void
	queue(char who, const char *line)
	{
		client *c = who == '-' ? nullptr : cs[who - 'A'];
		cmd_parse_result pr = cmd_parse_from_string(line, nullptr);
		ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		cmdq_append(c, cmdq_get_command(pr.cmdlist, nullptr, nullptr,
		    0));
		cmd_list_free(pr.cmdlist);
		settle();
	}

	// The clients whose queues are blocked, as letters.
	std::string
	blocked()
	{
		std::string out;
		for (size_t i = 0; i < cs.size(); i++) {
			if (!cmdq_empty(cs[i]->queue))
				out += (char)('A' + i);
		}
		return out;
	}

	// Every channel: name, L when locked, W when woken, then how many
	// items wait to be woken and for the lock.
	static std::string
	channels()
	{
		std::string out;
		for (const auto &[name, wc] : wait_channels) {
			if (!out.empty())
				out += ' ';
			out += xstrformat("%s:%s%s%zu/%zu", name.c_str(),
			    wc->locked ? "L" : "", wc->woken ? "W" : "",
			    wc->waiters.size(), wc->lockers.size());
		}
		return out;
	}
};

struct step {
	char who;
	const char *line;
	const char *blocked;	// clients whose queues wait afterwards
	const char *channels;	// the channels afterwards
};

TEST_F(WaitFor, StateTable)
{
	struct {
		const char *name;
		std::vector<step> steps;
	} cases[] = {
		{ "a wait blocks until a signal; the channel stays unwoken", {
			{ 'A', "wait-for ch", "A", "ch:1/0" },
			{ 'B', "wait-for ch", "AB", "ch:2/0" },
			{ '-', "wait-for -S ch", "", "ch:0/0" },
			{ 'A', "wait-for ch", "A", "ch:1/0" },
			{ 'B', "wait-for -S ch", "", "ch:0/0" },
		} },
		{ "a signal with nobody waiting is kept for one wait", {
			{ 'A', "wait-for -S ch", "", "ch:W0/0" },
			{ 'B', "wait-for ch", "", "" },
			{ 'B', "wait-for ch", "B", "ch:1/0" },
		} },
		{ "a second signal keeps the wake-up", {
			{ 'A', "wait-for -S ch", "", "ch:W0/0" },
			{ 'A', "wait-for -S ch", "", "ch:W0/0" },
			{ 'B', "wait-for ch", "", "" },
			{ 'B', "wait-for ch", "B", "ch:1/0" },
		} },
		{ "channels are apart", {
			{ 'A', "wait-for one", "A", "one:1/0" },
			{ 'B', "wait-for -S two", "A", "one:1/0 two:W0/0" },
			{ 'B', "wait-for one", "AB", "one:2/0 two:W0/0" },
			{ '-', "wait-for -S one", "", "one:0/0 two:W0/0" },
		} },
		{ "the lock passes to the first waiting for it", {
			{ 'A', "wait-for -L ch", "", "ch:L0/0" },
			{ 'B', "wait-for -L ch", "B", "ch:L0/1" },
			{ 'A', "wait-for -L ch", "AB", "ch:L0/2" },
			{ '-', "wait-for -U ch", "A", "ch:L0/1" },
			{ '-', "wait-for -U ch", "", "ch:L0/0" },
			{ '-', "wait-for -U ch", "", "ch:0/0" },
		} },
		{ "a locked channel uses its wake-up once", {
			{ 'A', "wait-for -L ch", "", "ch:L0/0" },
			{ 'A', "wait-for -S ch", "", "ch:LW0/0" },
			{ 'B', "wait-for ch", "", "ch:L0/0" },
			{ 'B', "wait-for ch", "B", "ch:L1/0" },
			{ 'A', "wait-for -S ch", "", "ch:L0/0" },
		} },
		{ "a woken channel goes once unlocked", {
			{ 'A', "wait-for -L ch", "", "ch:L0/0" },
			{ 'A', "wait-for -S ch", "", "ch:LW0/0" },
			{ 'A', "wait-for -U ch", "", "" },
		} },
		{ "an unlocked channel with a waiter stays", {
			{ 'A', "wait-for -L ch", "", "ch:L0/0" },
			{ 'A', "wait-for ch", "A", "ch:L1/0" },
			{ 'B', "wait-for -U ch", "A", "ch:1/0" },
			{ 'B', "wait-for -S ch", "", "ch:0/0" },
		} },
	};

	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.name);
		for (const step &s : tc.steps) {
			SCOPED_TRACE(s.line);
			queue(s.who, s.line);
			EXPECT_EQ(blocked(), s.blocked);
			EXPECT_EQ(channels(), s.channels);
		}
		cmd_wait_for_flush();
		settle();
		EXPECT_EQ(blocked(), "");
		EXPECT_TRUE(wait_channels.empty());
	}
}

TEST_F(WaitFor, Errors)
{
	struct {
		char who;
		const char *line;
		const char *error;
	} cases[] = {
		{ 'A', "wait-for -U nosuch", "channel nosuch not locked" },
		{ '-', "wait-for ch", "not able to wait" },
		{ '-', "wait-for -L ch", "not able to lock" },
	};
	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.line);
		cfg_causes.clear();
		streams[cs[0]][2].clear();
		queue(tc.who, tc.line);
		read_far(cs[0]);
		if (tc.who == '-') {
			ASSERT_EQ(cfg_causes.size(), 1u);
			EXPECT_EQ(cfg_causes[0], std::string(":0: ") + tc.error);
		} else
			EXPECT_EQ(streams[cs[0]][2], std::string(tc.error) + "\n");
		EXPECT_EQ(blocked(), "");
	}

	// -U on a channel that exists but is not locked.
	queue('A', "wait-for ch");
	queue('B', "wait-for -U ch");
	read_far(cs[1]);
	EXPECT_EQ(streams[cs[1]][2], "channel ch not locked\n");
	EXPECT_EQ(blocked(), "A");
}

TEST_F(WaitFor, FlushReleasesEveryQueue)
{
	queue('A', "wait-for one");
	queue('B', "wait-for -L two");
	queue('A', "wait-for -L two");	// behind A's wait, not yet run
	queue('B', "wait-for -L two");
	EXPECT_EQ(blocked(), "AB");
	EXPECT_EQ(channels(), "one:1/0 two:L0/1");

	cmd_wait_for_flush();
	settle();
	// A's wait went on, so its lock ran and took the fresh channel.
	EXPECT_EQ(blocked(), "");
	EXPECT_EQ(channels(), "two:L0/0");
}

TEST_F(WaitFor, AWaiterWhoseClientIsLostIsFreedWhenSignalled)
{
	queue('A', "wait-for ch");
	client *a = cs[0];
	cs.erase(cs.begin());
	lose_client(a);
	EXPECT_EQ(channels(), "ch:1/0");

	queue('B', "wait-for -S ch");
	EXPECT_EQ(channels(), "ch:0/0");
	test_loop_turns();
}

} // namespace
