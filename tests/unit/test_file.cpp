/*
 * Drives file streams from both ends: client_file_print, client_file_write and client_file_read
 * act for the server on c, while far plays the client, receiving the open and data messages and
 * sending back answers. A stream through the client starts with an open message; written data is
 * held until the client says it is ready, and read data arrives until a done message. Other tests
 * cover files the server opens itself and streams that fail or lose their client. Work is deferred
 * to the event loop, so the loop has to turn between a step and the check on it.
 */
#include "client_peer.h"

#include "server/file.h"
#include "server/server_client.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Counts what record_completion is told. The error starts at -1, so a callback that did not run
// cannot pass for one that reported success.
struct completion {
	int calls = 0;   // with closed 1
	int reads = 0;   // with closed 0
	int error = -1;
	std::string data;
};

// Takes the bytes out of the buffer on every call, so that a later call does not add the same ones
// to data again.
void
record_completion(client *, const char *, int error, int closed,
    evbuffer *buffer, void *arg)
{
	auto *done = static_cast<completion *>(arg);
	size_t len = evbuffer_get_length(buffer);
	std::string chunk(len, '\0');
	evbuffer_remove(buffer, chunk.data(), len);
	done->data += chunk;
	if (closed) {
		done->calls++;
		done->error = error;
	} else
		done->reads++;
}

struct FileStreams : ClientPeerTest {
	std::vector<imsg>
	sent()
	{
		// What was queued goes out only as the loop turns, so this comes before the receive.
		test_loop_turns();
		return far->receive();
	}

	// Plays the client's answer. The ready and the done message both have this body: a stream
	// number, then an errno value or 0.
	void
	reply(uint32_t type, int32_t stream, int32_t error)
	{
		int32_t body[2] = {stream, error};
		far->send(type, body, sizeof body);
		test_loop_turns();
	}
};

TEST_F(FileStreams, PrintOpensStandardOutputOnceThenPushes)
{
	client_file_print(c, "hello %d", 1);
	auto msgs = sent();
	ASSERT_EQ(msgs.size(), 1u);
	EXPECT_EQ(msgs[0].hdr.type, (uint32_t)MSG_WRITE_OPEN);
	auto open_msg = msg_fixed<msg_write_open>(&msgs[0]);
	// A body no longer than the fixed part shows that no path follows it.
	EXPECT_EQ(msgs[0].data.size(), sizeof open_msg); // no path
	EXPECT_EQ(open_msg.stream, 1);
	EXPECT_EQ(open_msg.fd, 1);
	EXPECT_EQ(open_msg.flags, 0);

	// The data waits for the client's answer, then goes at once.
	reply(MSG_WRITE_READY, 1, 0);
	client_file_error(c, "oops");
	client_file_print(c, " again");
	msgs = sent();
	// Three messages, not four: "oops" is held back because stream 2 has been opened but not yet
	// answered.
	ASSERT_EQ(msgs.size(), 3u);
	EXPECT_EQ(msgs[0].hdr.type, (uint32_t)MSG_WRITE);
	// Skips the four bytes of stream number that come before the data.
	EXPECT_EQ(body_string(msgs[0], 4), "hello 1");
	EXPECT_EQ(msgs[1].hdr.type, (uint32_t)MSG_WRITE_OPEN);
	EXPECT_EQ(msg_fixed<msg_write_open>(&msgs[1]).stream, 2);
	EXPECT_EQ(msgs[2].hdr.type, (uint32_t)MSG_WRITE);
	EXPECT_EQ(body_string(msgs[2], 4), " again");

	// Standard streams stay open for later output.
	EXPECT_EQ(c->files.size(), 2u);
}

TEST_F(FileStreams, PrintGoesOnlyWhereTheServerDoesNotDraw)
{
	auto *s = reinterpret_cast<session *>(0x1); // never looked into
	c->session = s;
	client_file_print(c, "drawn over");
	EXPECT_TRUE(sent().empty());
	EXPECT_FALSE(client_file_can_print(nullptr));

	c->flags |= CLIENT_CONTROL;
	client_file_print(c, "protocol");
	// The one message is the open; "protocol" itself waits for an answer that is not given here.
	EXPECT_EQ(sent().size(), 1u);
	// The made-up pointer is taken back before the fixture is torn down.
	c->session = nullptr;
}

TEST_F(FileStreams, WriteThroughClientInChunksThenClose)
{
	completion done;
	// Two full chunks and one byte over: 2 * 16364 + 1 = 32729.
	std::string data(32729, 'z');
	client_file_write(c, "out.txt", O_APPEND, data.data(), data.size(),
	    record_completion, &done);
	auto msgs = sent();
	ASSERT_EQ(msgs.size(), 1u);
	auto open_msg = msg_fixed<msg_write_open>(&msgs[0]);
	EXPECT_EQ(open_msg.fd, -1);
	EXPECT_EQ(open_msg.flags, O_APPEND);
	// The path follows the fixed part of the message, and the relative name has been made
	// absolute.
	EXPECT_EQ(std::string(msg_string(&msgs[0]) + sizeof open_msg),
	    "/somewhere/out.txt");

	reply(MSG_WRITE_READY, open_msg.stream, 0);
	msgs = sent();
	// A single ready answer releases everything: three chunks and the close. The completion runs
	// without any further answer from the client.
	ASSERT_EQ(msgs.size(), 4u);
	size_t sizes[] = {16364, 16364, 1};
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(msgs[i].hdr.type, (uint32_t)MSG_WRITE);
		EXPECT_EQ(msgs[i].data.size() - 4, sizes[i]);
	}
	EXPECT_EQ(msgs[3].hdr.type, (uint32_t)MSG_WRITE_CLOSE);
	EXPECT_EQ(done.calls, 1);
	EXPECT_EQ(done.error, 0);
	EXPECT_TRUE(c->files.empty());
}

TEST_F(FileStreams, ReadThroughClient)
{
	completion done;
	client_file_read(c, "-", record_completion, &done);
	auto msgs = sent();
	ASSERT_EQ(msgs.size(), 1u);
	auto open_msg = msg_fixed<msg_read_open>(&msgs[0]);
	EXPECT_EQ(open_msg.fd, 0);
	// Here "-" is sent as it is, not joined to a directory as a relative name would be.
	EXPECT_EQ(std::string(msg_string(&msgs[0]) + sizeof open_msg), "-");

	std::string chunk = std::string(4, '\0') + "abc";
	// Overwrites the four zero bytes at the front with the stream number, which leads every data
	// message.
	memcpy(chunk.data(), &open_msg.stream, 4);
	far->send(MSG_READ_DATA, chunk.data(), chunk.size());
	test_loop_turns();
	reply(MSG_READ_DONE, open_msg.stream, EIO);

	// The data came in a call with closed 0 and the end in one with closed 1. The error does not
	// undo what was already delivered.
	EXPECT_EQ(done.reads, 1);
	EXPECT_EQ(done.calls, 1);
	EXPECT_EQ(done.error, EIO);
	EXPECT_EQ(done.data, "abc");
}

TEST_F(FileStreams, FailuresCompleteWithoutTheClient)
{
	// A null path stands for the huge one built below, which the table cannot hold as a literal.
	struct {
		const char *path;
		bool attached;
		int error;
	} cases[] = {
		// Standard streams of an attached client are the server's.
		{"-", true, EBADF},
		// An open message that cannot fit.
		{nullptr, false, E2BIG},
		// A direct read of a file that is not there.
		{"/nonexistent/file", true, ENOENT},
	};
	std::string huge = "/" + std::string(MSG_MAX_BODY, 'p');
	for (auto &t : cases) {
		completion done;
		// The flag decides who opens a named file: for an attached client the server does so
		// itself, hence ENOENT with no message sent.
		c->flags = t.attached ? CLIENT_ATTACHED : 0;
		client_file_read(c, t.path != nullptr ? t.path : huge.c_str(),
		    record_completion, &done);
		// Besides checking for silence, this turns the loop, so a deferred completion can run
		// while done is still in scope.
		EXPECT_TRUE(sent().empty());
		EXPECT_EQ(done.calls, 1);
		EXPECT_EQ(done.error, t.error) << (t.path ? t.path : "huge");
	}
	c->flags = 0;
}

TEST_F(FileStreams, DirectWriteAndReadWithoutClient)
{
	char path[] = "/tmp/ferl-file-test.XXXXXX";
	int fd = mkstemp(path);
	ASSERT_NE(fd, -1);
	ASSERT_EQ(write(fd, "old contents", 12), 12);
	close(fd);

	completion wrote, appended, readback;
	client_file_write(nullptr, path, 0, "new", 3, record_completion, &wrote);
	// Lets each operation finish before the next one opens the same file.
	test_loop_turns();
	client_file_write(nullptr, path, O_APPEND, "+", 1, record_completion,
	    &appended);
	test_loop_turns();
	client_file_read(nullptr, path, record_completion, &readback);
	test_loop_turns();

	EXPECT_EQ(wrote.error, 0);
	EXPECT_EQ(appended.error, 0);
	EXPECT_EQ(readback.calls, 1);
	// A direct read hands over the whole content in the closing call, with no calls for data
	// before it.
	EXPECT_EQ(readback.reads, 0);
	// Nothing of "old contents" is left, so flags of 0 truncate the file, while O_APPEND adds to
	// its end.
	EXPECT_EQ(readback.data, "new+");
	unlink(path);
}

TEST_F(FileStreams, CompletionRunsOnceAndForADeadClientWithItsError)
{
	completion done;
	client_file_read(c, "in", record_completion, &done);
	auto msgs = sent();
	ASSERT_EQ(msgs.size(), 1u);
	int stream = msg_fixed<msg_read_open>(&msgs[0]).stream;

	// The end of data and a lost client in one turn: one completion.
	imsg end;
	msg_read_done body = {stream, 0};
	auto *p = reinterpret_cast<unsigned char *>(&body);
	end.data.assign(p, p + sizeof body);
	// Called directly rather than sent from far, so that the loop does not turn before the second
	// firing below.
	server_client_dispatch_read_done(c, &end);
	// The completion is only scheduled at this point, so the stream is still listed and can be
	// fired again.
	ASSERT_EQ(c->files.size(), 1u);
	client_file_fire_done(c->files.begin()->second);
	test_loop_turns();
	EXPECT_EQ(done.calls, 1);

	// A lost client's stream still completes, so that whoever waits on it
	// is released; nothing is sent to the client.
	completion dead;
	client_file_read(c, "in", record_completion, &dead);
	ASSERT_EQ(sent().size(), 1u);
	c->flags |= CLIENT_DEAD;
	// Set before firing, since this is the value the callback is to report.
	c->files.begin()->second->error = EINTR;
	client_file_fire_done(c->files.begin()->second);
	client_file_print(c, "to no one");
	test_loop_turns();
	EXPECT_EQ(dead.calls, 1);
	EXPECT_EQ(dead.error, EINTR);
	EXPECT_TRUE(c->files.empty());
	EXPECT_TRUE(sent().empty());
	// Clears the dead mark before the fixture is torn down.
	c->flags = 0;
}

} // namespace
