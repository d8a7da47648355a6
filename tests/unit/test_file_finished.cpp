// A stream that has finished takes no further word from its client.
#include "client_peer.h"

#include "server/file.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Opens a read stream from the client side, answers it twice from the far side in one batch, and
// checks what the completion callback saw. The record callback gets the outcome through its
// argument and counts just the calls that report the stream closed, so the test can tell one
// completion from two.
struct outcome {
	int calls = 0;
	int error = -1;
};

void
record(client *, const char *, int error, int closed, evbuffer *, void *arg)
{
	auto *o = static_cast<outcome *>(arg);
	if (closed) {
		o->calls++;
		o->error = error;
	}
}

using FinishedStreams = ClientPeerTest;

TEST_F(FinishedStreams, LaterMessagesDoNotChangeTheResult)
{
	struct late {
		uint32_t first;
		int32_t first_error;
		uint32_t second;
	};
	const late cases[] = {
		{MSG_READ_DONE, 0, MSG_READ_DONE},
		{MSG_READ_DONE, 0, MSG_READ_DATA},
	};
	for (const auto &lc : cases) {
		outcome o;
		client_file_read(c, "-", record, &o);
		test_loop_turns();
		auto msgs = far->receive();
		ASSERT_EQ(msgs.size(), 1u);
		int32_t stream = msg_fixed<msg_read_open>(&msgs[0]).stream;

		// Both arrive before the completion has run.
		int32_t done[2] = {stream, lc.first_error};
		far->send(lc.first, done, sizeof done);
		// EIO differs from the first error of 0, so a second done message that was applied would
		// show in the recorded error.
		int32_t again[2] = {stream, EIO};
		far->send(lc.second, again, sizeof again);
		test_loop_turns();

		EXPECT_EQ(o.calls, 1);
		EXPECT_EQ(o.error, lc.first_error);
	}
}

} // namespace
