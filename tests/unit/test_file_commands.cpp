// Commands that wait on a client's streams (load-buffer and save-buffer with
// "-", split-window -I) when the transfer does not end the usual way: the
// client's connection goes, or the pane being fed goes first.
#include "command_world.h"

#include "server/layout.h"
#include "server/paste.h"

#include <string>

namespace {

struct FileCommands : CommandWorld {
	winlink *wl = nullptr;

	void
	SetUp() override
	{
		CommandWorld::SetUp();
		// A window with a layout, so that it can be split.
		wl = new_window(new_session("s"), 0, 1);
		layout_init(wl->window, wl->window->panes[0]);
	}

	// Queues line for c and runs it until it waits on c's end of a
	// stream; returns that stream's number.
	int32_t
	start(client *c, const char *line, uint32_t open_type)
	{
		cmd_parse_result pr = cmd_parse_from_string(line, nullptr);
		EXPECT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		cmdq_append(c, cmdq_get_command(pr.cmdlist, nullptr, nullptr,
		    0));
		cmd_list_free(pr.cmdlist);
		EXPECT_EQ(cmdq_next(c), 0u);
		EXPECT_FALSE(cmdq_empty(c->queue));

		test_loop_turns();
		auto msgs = fars[c]->receive();
		EXPECT_EQ(msgs.size(), 1u);
		if (msgs.size() != 1 || msgs[0].hdr.type != open_type)
			return -1;
		return msg_fixed<msg_read_open>(&msgs[0]).stream;
	}

	// Sends data (or its end, for null) on a stream from c's far end.
	void
	feed(client *c, int32_t stream, const char *data)
	{
		if (data == nullptr) {
			msg_read_done done = {stream, 0};
			fars[c]->send(MSG_READ_DONE, done);
		} else {
			std::string body((const char *)&stream, 4);
			body += data;
			fars[c]->send(MSG_READ_DATA, body.data(), body.size());
		}
		test_loop_turns();
	}
};

TEST_F(FileCommands, ALostClientReleasesWhatWaitsOnItsStreams)
{
	// The waiting item must be continued (and freed, reporting to no
	// one) and every client reference let go, so the record is freed.
	struct {
		const char *line;
		uint32_t open_type;
	} cases[] = {
		{ "load-buffer -b in -", MSG_READ_OPEN },
		{ "save-buffer -b out -", MSG_WRITE_OPEN },
		{ "split-window -I -t s", MSG_READ_OPEN },
	};
	std::string cause;
	ASSERT_EQ(paste_set("data", "out", &cause), 0);

	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.line);
		client *c = make_client("c", 0);
		int32_t stream = start(c, tc.line, tc.open_type);
		ASSERT_NE(stream, -1);
		// Part of the data has come when the client goes.
		if (tc.open_type == MSG_READ_OPEN)
			feed(c, stream, "partial");

		c->references++;
		lose_client(c);
		test_loop_turns();
		cmdq_next(nullptr);
		EXPECT_EQ(c->references, 1);
		server_client_unref(c);
		test_loop_turns();
	}
	// What was cut short is not taken for all of it.
	EXPECT_EQ(paste_get_name("in"), nullptr);
	EXPECT_TRUE(cfg_causes.empty());
	paste_free(paste_get_name("out"));
}

TEST_F(FileCommands, PaneGoneWhileItsInputIsReadReleasesOnce)
{
	client *c = make_client("c", 0);
	int32_t stream = start(c, "split-window -I -t s", MSG_READ_OPEN);
	ASSERT_NE(stream, -1);
	window_pane *wp = wl->window->active;
	feed(c, stream, "shown");
	EXPECT_EQ(window_pane_search(wp, "shown", 0, 0), 1u);

	// The command goes on at once and the client is told to leave; the
	// stream still brings data and ends later.
	server_kill_pane(wp);
	feed(c, stream, "dropped");
	cmdq_next(c);
	EXPECT_TRUE(cmdq_empty(c->queue));
	EXPECT_TRUE(c->flags & CLIENT_EXIT);
	int held = c->references;
	feed(c, stream, "more");
	feed(c, stream, nullptr);
	EXPECT_EQ(c->references, held - 1);
}

} // namespace
