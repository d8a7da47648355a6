// Paste buffer commands and capture-pane where a terminal is not needed to
// see the result: panes without a program, clients that cannot take output
// on their standard streams, and bytes the parser holds unprocessed.
#include "command_world.h"

#include "server/paste.h"
#include "terminal/input.h"

#include <string>

namespace {

using BufferCommands = CommandWorld;

// The text of the newest configuration cause (where the errors of commands
// without a client go), without its "file:line: " start.
std::string
last_cause()
{
	if (cfg_causes.empty())
		return "";
	const std::string &cause = cfg_causes.back();
	size_t at = cause.find(": ");
	return at == std::string::npos ? cause : cause.substr(at + 2);
}

TEST_F(BufferCommands, PasteIntoAPaneWithoutItsProgramKeepsTheBuffer)
{
	make_session("s");
	std::string cause;
	ASSERT_EQ(paste_set("data", "p", &cause), 0);
	run(nullptr, "paste-buffer -d -b p -t s");
	EXPECT_TRUE(cfg_causes.empty());
	EXPECT_NE(paste_get_name("p"), nullptr);
	paste_free(paste_get_name("p"));
}

TEST_F(BufferCommands, OutputNeedsAClientThatCanTakeIt)
{
	// No client at all (and none attached to borrow).
	make_session("s");
	run(nullptr, "capture-pane -p -t s");
	EXPECT_EQ(last_cause(), "can't write output to client");
	// Standard output is a bad file descriptor for the server.
	std::string cause;
	ASSERT_EQ(paste_set("data", "p", &cause), 0);
	run(nullptr, "show-buffer -b p");
	EXPECT_EQ(last_cause(), "-: Bad file descriptor");
	paste_free(paste_get_name("p"));

	// An attached client's standard output is not its own.
	client *c = attached_client("c", "s");
	run(c, "capture-pane -p");
	EXPECT_EQ(streams[c][1], "");
	// Nor was the capture stored instead.
	EXPECT_EQ(paste_get_top(nullptr), nullptr);
}

TEST_F(BufferCommands, CapturePendingInput)
{
	session *s = make_session("s");
	window_pane *wp = s->curw->window->active;
	client *cmdline = make_client("cmdline", 0);

	run(cmdline, "capture-pane -p -P -t s");
	EXPECT_EQ(streams[cmdline][1], "");

	// An unfinished sequence stays in the parser.
	input_parse_buffer(wp->ictx, (const u_char *)"\033[1;3", 5);
	run(cmdline, "capture-pane -p -P -t s");
	EXPECT_EQ(streams[cmdline][1], "\033[1;3\n");
	run(cmdline, "capture-pane -P -C -b pending -t s");
	paste_buffer *pb = paste_get_name("pending");
	ASSERT_NE(pb, nullptr);
	EXPECT_EQ(pb->data, "\\033[1;3");
	paste_free(pb);
}

} // namespace
