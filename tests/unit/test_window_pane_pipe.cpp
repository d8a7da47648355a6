// A pane's pipe: what the pane's program writes reaches the command whole
// and in order, and a command that stops reading loses its pipe once it is
// WINDOW_PANE_PIPE_MAX behind instead of making the server hold everything.
#include "object_world.h"

#include "server/server.h"
#include "server/window_pane_pipe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct PanePipe : ObjectWorld {
	window_pane *wp = nullptr;
	std::string dir;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		server_proc = proc_start("server");
		wp = new_window(new_session("s"))->window->panes[0];
		char tmpl[] = "/tmp/pane-pipe-test-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}

	void
	TearDown() override
	{
		window_pane_pipe_close(wp);
		delete server_proc;
		server_proc = nullptr;
		std::string cmd = "rm -rf " + dir;
		ASSERT_EQ(system(cmd.c_str()), 0);
		ObjectWorld::TearDown();
	}

	void
	open(const std::string &command, bool in = false, bool out = true)
	{
		environment *env = environ_create();
		environ_set(env, "OUT", "%s", (dir + "/out").c_str());
		std::string cause;
		ASSERT_EQ(window_pane_pipe_open(wp, command.c_str(), env, in,
		    out, &cause), 0) << cause;
		environ_free(env);
	}

	void
	output(const std::string &data)
	{
		window_pane_pipe_output(wp, (const u_char *)data.data(),
		    data.size());
	}
};

TEST_F(PanePipe, TheCommandReadsEverythingInOrder)
{
	// Its environment comes with it.
	open("cat > \"$OUT\"");
	std::string sent;
	for (int i = 0; i < 2000; i++) {
		std::string line = "line " + std::to_string(i) + "\n";
		output(line);
		sent += line;
		if (i % 100 == 0)
			test_loop_turns(1);
	}
	// Closing only after everything was written gives cat its end.
	auto deadline = std::chrono::steady_clock::now() +
	    std::chrono::seconds(10);
	while (evbuffer_get_length(bufferevent_get_output(
	    wp->pipe_event.get())) != 0 &&
	    std::chrono::steady_clock::now() < deadline)
		test_loop_turns(1);
	window_pane_pipe_close(wp);

	std::string got;
	while (std::chrono::steady_clock::now() < deadline) {
		std::ifstream f(dir + "/out");
		std::stringstream ss;
		ss << f.rdbuf();
		got = ss.str();
		if (got.size() == sent.size())
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	EXPECT_EQ(got, sent);
}

TEST_F(PanePipe, AReaderTooFarBehindLosesThePipe)
{
	open("exec sleep 5");
	const std::string chunk(64 * 1024, 'x');
	size_t sent = 0;
	while (wp->pipe_fd != -1 && sent < 2 * WINDOW_PANE_PIPE_MAX) {
		output(chunk);
		sent += chunk.size();
		test_loop_turns(1);
	}
	EXPECT_EQ(wp->pipe_fd, -1);
	EXPECT_EQ(wp->pipe_event, nullptr);
	// What the socket itself holds comes on top of the bound.
	EXPECT_GT(sent, WINDOW_PANE_PIPE_MAX);
	EXPECT_LT(sent, WINDOW_PANE_PIPE_MAX + 4 * 1024 * 1024);
}

TEST_F(PanePipe, AnInputOnlyCommandReadsTheEndOfItsInput)
{
	// Without output the command's standard input is the null device
	// open for reading: cat meets its end and succeeds instead of
	// failing to read.
	open("cat; echo \"cat $?\" > \"$OUT\"", true, false);
	auto deadline = std::chrono::steady_clock::now() +
	    std::chrono::seconds(10);
	std::string got;
	while (got.empty() && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		std::ifstream f(dir + "/out");
		std::getline(f, got);
	}
	EXPECT_EQ(got, "cat 0");
}

TEST_F(PanePipe, AnInputOnlyPipeIsSentNoOutput)
{
	// The command only writes into the pane: the pane's output is not
	// queued for it, so however much the pane prints its pipe stays.
	open("exec sleep 5", true, false);
	const std::string chunk(64 * 1024, 'x');
	for (size_t sent = 0; wp->pipe_fd != -1 &&
	    sent < 2 * WINDOW_PANE_PIPE_MAX; sent += chunk.size()) {
		output(chunk);
		test_loop_turns(1);
	}
	ASSERT_NE(wp->pipe_fd, -1);
	EXPECT_EQ(evbuffer_get_length(bufferevent_get_output(
	    wp->pipe_event.get())), 0u);
}

} // namespace
