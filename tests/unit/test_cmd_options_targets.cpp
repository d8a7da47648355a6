// The option commands and their targets: a window that a target names and
// that is not there is an error, and never the current window; only a
// target that names no window falls back to the current one.
#include "command_world.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct OptionTargets : CommandWorld {
	client *c = nullptr;

	void
	SetUp() override
	{
		setlocale(LC_CTYPE, "C.UTF-8");
		CommandWorld::SetUp();
		session *work = new_session("work");
		new_window(work, 0);
		new_window(work, 1, 2);
		c = make_client("c", 0);
	}

	// What a command line printed: standard output, then "!" and
	// standard error when there is any.
	std::string
	output(const char *line)
	{
		streams[c].clear();
		run(c, line);
		std::string out = streams[c][1];
		if (!streams[c][2].empty())
			out += "!" + streams[c][2];
		return out;
	}
};

TEST_F(OptionTargets, AMissingWindowIsAnErrorNotTheCurrentOne)
{
	struct {
		const char *line;
		const char *expected;
	} cases[] = {
		{ "set -w -t work:0 monitor-bell off", "" },
		{ "set -w -t work:7 monitor-bell on",
		    "!no such window: work:7\n" },
		{ "setw -t work:7 monitor-bell on", "!no such window: work:7\n" },
		{ "set -t work:7 monitor-bell on", "!no such window: work:7\n" },
		{ "setw -t 7 monitor-bell on", "!no such window: 7\n" },
		{ "set -w -t work:7.1 monitor-bell on",
		    "!no such window: work:7.1\n" },
		{ "set -w -t 7.1 monitor-bell on", "!no such window: 7.1\n" },
		{ "set -w -t 9 monitor-bell on", "!no such window: 9\n" },
		{ "set -u -w -t work:7 monitor-bell",
		    "!no such window: work:7\n" },
		{ "set -t work:7 status off", "!no such window: work:7\n" },
		{ "set -p -t work:7 remain-on-exit on",
		    "!no such window: work:7\n" },
		{ "set -q -w -t work:7 monitor-bell on", "" },
		{ "show -w -t work:7", "!no such window: work:7\n" },
		{ "show -w -t work:7 monitor-bell",
		    "!no such window: work:7\n" },
		// Nothing of the current window changed.
		{ "show -w -t work:0 monitor-bell", "monitor-bell off\n" },
		{ "show -w -t work:1 monitor-bell", "" },
		{ "show -t work:0 status", "" },
		// Global sets take no target's window.
		{ "set -g -t work:7 status-left x ; show -gv status-left",
		    "x\n" },
		// A target that names no window is the current one; one that
		// names a window is that window, even with a missing pane.
		{ "set -w -t work: monitor-activity on", "" },
		{ "show -w -t work:0 -v monitor-activity", "on\n" },
		{ "set -w -t work:1.9 monitor-activity on", "" },
		{ "show -w -t work:1 -v monitor-activity", "on\n" },
		{ "set -p -t work:1.9 remain-on-exit on",
		    "!no such pane: work:1.9\n" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(output(tc.line), tc.expected) << tc.line;
}

} // namespace
