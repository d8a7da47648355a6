// The scripting commands that wait (source-file on the client's streams,
// if-shell and run-shell on a job) when the client they wait for is lost
// first: nothing more runs for it, nothing is queued where no queue runs,
// and every reference on the client is let go.
#include "command_world.h"

#include "server/job.h"
#include "server/server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

struct ScriptingClients : CommandWorld {
	std::string dir;

	void
	SetUp() override
	{
		CommandWorld::SetUp();
		server_proc = p;
		char tmpl[] = "/tmp/scripting-test-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}

	void
	TearDown() override
	{
		std::string cmd = "rm -rf " + dir;
		ASSERT_EQ(system(cmd.c_str()), 0);
		server_proc = nullptr;
		CommandWorld::TearDown();
	}

	// Queues line for c and runs it until it waits.
	void
	start(client *c, const std::string &line)
	{
		cmd_parse_result pr = cmd_parse_from_string(line.c_str(),
		    nullptr);
		ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		cmdq_append(c, cmdq_get_command(pr.cmdlist, nullptr, nullptr,
		    0));
		cmd_list_free(pr.cmdlist);
		cmdq_next(c);
		ASSERT_FALSE(cmdq_empty(c->queue));
	}

	// Runs the loop, reaping children as the server does, until no job
	// is left.
	static void
	finish_jobs()
	{
		EXPECT_TRUE(test_loop_until([] {
			pid_t pid;
			int status;
			while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
				job_died(pid, status);
			cmdq_next(nullptr);
			return all_jobs.empty();
		}));
	}

	// Loses c, keeping the record to check that what waited for it lets
	// go of it.
	void
	lose(client *c)
	{
		c->references++;
		lose_client(c);
	}

	static void
	released(client *c)
	{
		test_loop_turns();
		cmdq_next(nullptr);
		EXPECT_EQ(c->references, 1);
		server_client_unref(c);
		test_loop_turns();
	}

	static bool
	option_set(const char *name)
	{
		return options_get_only(global_s_options, name) != nullptr;
	}
};

TEST_F(ScriptingClients, SourceFileStopsReadingForALostClient)
{
	std::ofstream(dir + "/one.conf") << "set -g @one yes\n";
	std::ofstream(dir + "/two.conf") << "set -g @two yes\n";
	// Once loading has finished, the end of the files queues the printing
	// of their causes.
	cfg_finished = 1;
	client *c = make_client("c", 0);
	start(c, "source-file " + dir + "/one.conf " + dir + "/two.conf " +
	    dir + "/two.conf");

	// The first file comes through the client; then the second is asked
	// for, and the client goes before it arrives.
	test_loop_turns();
	auto msgs = fars[c]->receive();
	ASSERT_EQ(msgs.size(), 1u);
	ASSERT_EQ(msgs[0].hdr.type, (uint32_t)MSG_READ_OPEN);
	int32_t stream = msg_fixed<msg_read_open>(&msgs[0]).stream;
	std::string body((const char *)&stream, 4);
	body += "set -g @one yes\n";
	fars[c]->send(MSG_READ_DATA, body.data(), body.size());
	msg_read_done done = { stream, 0 };
	fars[c]->send(MSG_READ_DONE, done);
	test_loop_turns();
	msgs = fars[c]->receive();
	ASSERT_EQ(msgs.size(), 1u);
	EXPECT_EQ(msgs[0].hdr.type, (uint32_t)MSG_READ_OPEN);

	lose(c);
	released(c);
	cfg_finished = 0;
	EXPECT_FALSE(option_set("@one"));
	EXPECT_FALSE(option_set("@two"));
}

TEST_F(ScriptingClients, JobsOfALostClientQueueNothing)
{
	const char *lines[] = {
		"if-shell 'sleep 0.2' 'set -g @r yes' 'set -g @r no'",
		"if-shell 'exit 1' 'set -g @r yes' 'set -g @r no'",
		"run-shell 'sleep 0.2; echo out; exit 2'",
	};
	for (const char *line : lines) {
		SCOPED_TRACE(line);
		client *c = make_client("c", 0);
		start(c, line);
		lose(c);
		finish_jobs();
		released(c);
		EXPECT_FALSE(option_set("@r"));
	}
}

TEST_F(ScriptingClients, BackgroundIfShellOfALostClientQueuesNothing)
{
	// With -b the commands go to the client's queue, which nothing runs
	// once the client is lost.
	attached_client("c", "s");
	client *c = clients.back();
	run(c, "if-shell -b 'sleep 0.2' 'set -g @r yes'");
	EXPECT_TRUE(cmdq_empty(c->queue));
	lose(c);
	finish_jobs();
	released(c);
	EXPECT_FALSE(option_set("@r"));
}

} // namespace
