/*
 * Tests the message layer between processes over a socket pair, with the peer under test on one
 * end and a raw_peer, which can send any protocol version, on the other. Messages are handled when
 * test_loop_turns() runs, so the tests send first, turn the loop, and then look at what far
 * received or what the log recorded. The last test stands apart and asks for the foreground
 * process of something that is no terminal.
 */
#include "raw_peer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>

#include <vector>

namespace {

struct dispatch_log {
	std::vector<uint32_t> types; // 0 stands for "connection gone"
	peer *pr = nullptr;
};

void
record_dispatch(imsg *msg, void *arg)
{
	auto *log = static_cast<dispatch_log *>(arg);
	// A null message means the connection is gone. The callback then removes the peer itself and
	// clears the pointer, which tells TearDown not to remove it again.
	log->types.push_back(msg == nullptr ? 0 : msg->hdr.type);
	if (msg == nullptr) {
		proc_remove_peer(log->pr);
		log->pr = nullptr;
	}
}

struct ProcPeer : testing::Test {
	proc *p = nullptr;
	dispatch_log log;
	raw_peer *far = nullptr;

	void
	SetUp() override
	{
		test_event_base();
		p = proc_start("test");
		int sv[2];
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
		log.pr = proc_add_peer(p, sv[0], record_dispatch, &log);
		far = new raw_peer(sv[1]);
	}
	void
	TearDown() override
	{
		if (log.pr != nullptr)
			proc_remove_peer(log.pr);
		// far is null when a test has already closed its end; deleting null does nothing.
		delete far;
		delete p;
	}
};

TEST_F(ProcPeer, SendCarriesProtocolVersion)
{
	int32_t value = 42;
	// The -1 means that no descriptor goes with the message.
	ASSERT_EQ(proc_send(log.pr, MSG_IDENTIFY_FLAGS, -1, &value,
	    sizeof value), 0);
	test_loop_turns();
	auto msgs = far->receive();
	ASSERT_EQ(msgs.size(), 1u);
	// The low byte of peerid carries the protocol version, here 8.
	EXPECT_EQ(msgs[0].hdr.peerid & 0xff, 8u);
	EXPECT_EQ(msgs[0].hdr.pid, 0xffffffffu);
	EXPECT_EQ(msg_int(&msgs[0]), 42);
}

TEST_F(ProcPeer, WrongVersionIsAnsweredAndDropped)
{
	// Version 7 first; the message behind it in the same read is never
	// dispatched.
	far->send(MSG_COMMAND, "x", 1, 7);
	far->send(MSG_COMMAND, "y", 1, 8);
	test_loop_turns();

	auto msgs = far->receive();
	ASSERT_EQ(msgs.size(), 1u);
	EXPECT_EQ(msgs[0].hdr.type, (uint32_t)MSG_VERSION);
	EXPECT_TRUE(msgs[0].data.empty());
	// The log holds only the 0 for the lost connection, so neither message reached the callback.
	EXPECT_EQ(log.types, std::vector<uint32_t>{0});
}

TEST_F(ProcPeer, VersionMessageIsDispatchedWhateverItsVersion)
{
	far->send(MSG_VERSION, nullptr, 0, 3);
	test_loop_turns();
	ASSERT_FALSE(log.types.empty());
	// Only the first entry is checked; what follows it is left open.
	EXPECT_EQ(log.types[0], (uint32_t)MSG_VERSION);
}

TEST_F(ProcPeer, BadPeerSendsNothing)
{
	proc_kill_peer(log.pr);
	// A duplicate gives the test a descriptor of its own, which the failing send is expected to
	// close.
	int fd = dup(0);
	EXPECT_EQ(proc_send(log.pr, MSG_EXITING, fd, nullptr, 0), -1);
	EXPECT_EQ(log.pr->ibuf.w.queued(), 0u);
	EXPECT_EQ(fcntl(fd, F_GETFD), -1); // the descriptor was let go

	// With nothing left to write, the peer is reported gone.
	far->send(MSG_EXITING, nullptr, 0);
	test_loop_turns();
	EXPECT_EQ(log.types, std::vector<uint32_t>{0});
}

TEST_F(ProcPeer, ClosedConnectionIsReportedOnce)
{
	delete far;
	// Cleared so that TearDown does not delete it a second time.
	far = nullptr;
	test_loop_turns();
	EXPECT_EQ(log.types, std::vector<uint32_t>{0});
}

TEST(ProcOsdep, TerminalWithoutForegroundProcessHasNoNameOrDirectory)
{
	// /dev/null is no terminal and so has no foreground process group; both calls must answer with
	// an empty string.
	int fd = open("/dev/null", O_RDONLY);
	EXPECT_EQ(osdep_get_name(fd, "/dev/null"), "");
	EXPECT_EQ(osdep_get_cwd(fd), "");
	close(fd);
}

} // namespace
