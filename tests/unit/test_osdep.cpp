// The name of what runs in the foreground of a pane's terminal.
#include "server/proc.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

// Starts a child in the foreground of a new terminal; the child runs
// argv, or waits without running anything when argv is null.
pid_t
start_on_terminal(int *master, char *const *argv)
{
	pid_t pid = forkpty(master, nullptr, nullptr, nullptr);
	if (pid == 0) {
		if (argv != nullptr)
			execvp(argv[0], argv);
		for (;;)
			pause();
	}
	return pid;
}

bool
poll_until(const std::function<bool()> &check)
{
	auto deadline = std::chrono::steady_clock::now() +
	    std::chrono::seconds(10);
	while (!check()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}

void
stop(pid_t pid, int master)
{
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	close(master);
}

TEST(OsdepName, ChildThatHasNotRunItsProgramHasNoName)
{
	int master;
	pid_t pid = start_on_terminal(&master, nullptr);
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(poll_until([&] { return tcgetpgrp(master) == pid; }));
	EXPECT_EQ(osdep_get_name(master, nullptr), "");
	stop(pid, master);

	char sleep_cmd[] = "sleep", arg[] = "100";
	char *argv[] = {sleep_cmd, arg, nullptr};
	pid = start_on_terminal(&master, argv);
	ASSERT_GT(pid, 0);
	EXPECT_TRUE(poll_until([&] {
		return osdep_get_name(master, nullptr) == "sleep";
	}));
	stop(pid, master);
}

} // namespace
