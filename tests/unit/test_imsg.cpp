/*
 * Checks message framing and descriptor passing over a real Unix stream socket pair. Messages
 * composed on one end wait in a queue until msgbuf_write sends them; on the other end imsg_read
 * takes in bytes and imsg_get cuts one message out of them. Some tests write headers straight to
 * the socket, to send what the queue would not. Writer and reader share one thread, so a blocking
 * write must fit the socket's buffer.
 */
#include "server/imsg.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct ImsgPair : testing::Test {
	int sv[2];
	imsgbuf a, b;

	void
	SetUp() override
	{
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
		imsg_init(&a, sv[0]);
		imsg_init(&b, sv[1]);
	}
	void
	TearDown() override
	{
		imsg_clear(&a);
		imsg_clear(&b);
		close(sv[0]);
		close(sv[1]);
	}

	void
	flush()
	{
		while (a.w.queued() > 0)
			ASSERT_EQ(msgbuf_write(&a.w), 1);
	}

	// Reads until one whole message is there.
	ssize_t
	receive(imsg *msg)
	{
		ssize_t n;
		// Asks for a message before reading: an earlier read may have brought several, and reading
		// again with nothing left to come would block.
		while ((n = imsg_get(&b, msg)) == 0) {
			if (imsg_read(&b) <= 0)
				return -1;
		}
		return n;
	}

	void
	send_raw(uint32_t len, uint16_t flags)
	{
		imsg_hdr hdr = {1, (uint16_t)len, flags, 8, 0};
		// The cast alone would wrap: 65552 would become 16 and pass for a valid length.
		if (len > 0xffff)
			hdr.len = 0xffff;
		ASSERT_EQ(write(sv[0], &hdr, sizeof hdr), (ssize_t)sizeof hdr);
	}
};

bool
same_file(int fd1, int fd2)
{
	struct stat s1, s2;
	return fstat(fd1, &s1) == 0 && fstat(fd2, &s2) == 0 &&
	    s1.st_dev == s2.st_dev && s1.st_ino == s2.st_ino;
}

TEST_F(ImsgPair, BodySizeLimits)
{
	std::string max(MSG_MAX_BODY, 'x');
	EXPECT_EQ(imsg_compose(&a, 200, 8, 0, -1, max.data(), max.size()), 1);
	errno = 0;
	// One byte over the limit is refused and leaves nothing queued, so the count below is 2 after
	// three calls.
	EXPECT_EQ(imsg_compose(&a, 200, 8, 0, -1, max.data(), max.size() + 1),
	    -1);
	EXPECT_EQ(errno, ERANGE);
	EXPECT_EQ(imsg_compose(&a, 12, 8, (pid_t)-1, -1, nullptr, 0), 1);
	EXPECT_EQ(a.w.queued(), 2u);
	flush();

	imsg msg;
	ASSERT_EQ(receive(&msg), (ssize_t)MSG_MAX_SIZE);
	EXPECT_EQ(msg.hdr.type, 200u);
	EXPECT_EQ(msg.hdr.pid, (uint32_t)getpid()); // 0 means "mine"
	EXPECT_EQ(std::string(msg.data.begin(), msg.data.end()), max);
	EXPECT_FALSE(msg.fd.valid());

	ASSERT_EQ(receive(&msg), (ssize_t)MSG_HEADER_SIZE);
	EXPECT_EQ(msg.hdr.type, 12u);
	EXPECT_EQ(msg.hdr.pid, 0xffffffffu);
	EXPECT_TRUE(msg.data.empty());
}

TEST_F(ImsgPair, HeaderLengthOutOfRange)
{
	// Only a header is sent, so 16385 must be refused from the header alone, not waited for as a
	// body still to come.
	for (uint32_t len : {15u, 16385u}) {
		imsgbuf r;
		imsg_init(&r, sv[1]);
		send_raw(len, 0);
		ASSERT_GT(imsg_read(&r), 0);
		imsg msg;
		errno = 0;
		EXPECT_EQ(imsg_get(&r, &msg), -1) << len;
		EXPECT_EQ(errno, ERANGE) << len;
	}
}

TEST_F(ImsgPair, DescriptorsMatchMessagesInOrder)
{
	int p1[2], p2[2];
	ASSERT_EQ(pipe(p1), 0);
	ASSERT_EQ(pipe(p2), 0);
	int keep1 = p1[0], keep2 = p2[0];

	ASSERT_EQ(imsg_compose(&a, 1, 8, 0, p1[1], "a", 1), 1);
	ASSERT_EQ(imsg_compose(&a, 2, 8, 0, p2[1], "b", 1), 1);
	ASSERT_EQ(imsg_compose(&a, 3, 8, 0, -1, "c", 1), 1);

	// Each descriptor ends its batch: the first write sends only the
	// first message.
	ASSERT_EQ(msgbuf_write(&a.w), 1);
	// The third message has no descriptor but still waits behind the second.
	EXPECT_EQ(a.w.queued(), 2u);
	flush();

	imsg m1, m2, m3;
	ASSERT_GT(receive(&m1), 0);
	ASSERT_GT(receive(&m2), 0);
	ASSERT_GT(receive(&m3), 0);
	EXPECT_EQ(m1.hdr.flags & MSG_FLAG_HAS_FD, MSG_FLAG_HAS_FD);
	ASSERT_TRUE(m1.fd.valid());
	ASSERT_TRUE(m2.fd.valid());
	EXPECT_FALSE(m3.fd.valid());

	// The pipes' write ends arrived on the right messages.
	ASSERT_EQ(write(m1.fd.get(), "1", 1), 1);
	ASSERT_EQ(write(m2.fd.get(), "2", 1), 1);
	char c;
	// Had the descriptors been swapped, '2' would come out here.
	ASSERT_EQ(read(keep1, &c, 1), 1);
	EXPECT_EQ(c, '1');
	ASSERT_EQ(read(keep2, &c, 1), 1);
	EXPECT_EQ(c, '2');
	close(keep1);
	close(keep2);
}

TEST_F(ImsgPair, FlaggedMessageWithoutDescriptorGetsNone)
{
	send_raw(MSG_HEADER_SIZE, MSG_FLAG_HAS_FD);
	imsg msg;
	ASSERT_EQ(receive(&msg), (ssize_t)MSG_HEADER_SIZE);
	EXPECT_FALSE(msg.fd.valid());
}

TEST_F(ImsgPair, OnlyTheFirstOfSeveralDescriptorsIsKept)
{
	// Two different files, so that same_file can tell which one arrived.
	int fds[2] = {open("/dev/null", O_RDONLY), open("/dev/zero", O_RDONLY)};
	imsg_hdr hdr = {1, MSG_HEADER_SIZE, MSG_FLAG_HAS_FD, 8, 0};
	iovec iov = {&hdr, sizeof hdr};
	// The union aligns the buffer for a cmsghdr.
	union {
		cmsghdr h;
		char buf[CMSG_SPACE(sizeof fds)];
	} cm;
	memset(&cm, 0, sizeof cm);
	msghdr m{};
	m.msg_iov = &iov;
	m.msg_iovlen = 1;
	m.msg_control = cm.buf;
	m.msg_controllen = sizeof cm.buf;
	cmsghdr *c = CMSG_FIRSTHDR(&m);
	c->cmsg_len = CMSG_LEN(sizeof fds);
	c->cmsg_level = SOL_SOCKET;
	c->cmsg_type = SCM_RIGHTS;
	memcpy(CMSG_DATA(c), fds, sizeof fds);
	ASSERT_EQ(sendmsg(sv[0], &m, 0), (ssize_t)sizeof hdr);

	// Counted with both originals open and the copies still in the socket, so only receiving
	// changes it.
	int before = getdtablecount();
	imsg msg;
	ASSERT_EQ(receive(&msg), (ssize_t)MSG_HEADER_SIZE);
	ASSERT_TRUE(msg.fd.valid());
	EXPECT_TRUE(same_file(msg.fd.get(), fds[0]));
	EXPECT_EQ(getdtablecount(), before + 1); // the second was closed
	close(fds[0]);
	close(fds[1]);
}

TEST_F(ImsgPair, PartialWriteKeepsRemainderAndSendsDescriptorOnce)
{
	// A small buffer and a non-blocking socket make the write stop partway instead of waiting for
	// a reader in this same thread.
	int size = 4096;
	ASSERT_EQ(setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size),
	    0);
	ASSERT_EQ(fcntl(sv[0], F_SETFL, O_NONBLOCK), 0);

	std::string body(MSG_MAX_BODY, 'y');
	int null = open("/dev/null", O_RDONLY);
	ASSERT_EQ(imsg_compose(&a, 1, 8, 0, null, body.data(), body.size()), 1);
	ASSERT_EQ(imsg_compose(&a, 2, 8, 0, -1, body.data(), body.size()), 1);

	ASSERT_EQ(msgbuf_write(&a.w), 1);
	ASSERT_EQ(a.w.queued(), 2u) << "the socket took everything";
	// The front message stays queued with its read position moved on, but its descriptor went with
	// the first bytes and must not go again with the rest.
	EXPECT_GT(a.w.bufs.front()->rpos, 0u);
	EXPECT_FALSE(a.w.bufs.front()->fd.valid());

	// Drain both ends until everything is across.
	imsg m1, m2;
	int got = 0;
	while (got < 2) {
		// A full socket is expected here; the read below makes room for the next write.
		if (a.w.queued() > 0 && msgbuf_write(&a.w) == -1) {
			ASSERT_EQ(errno, EAGAIN);
		}
		ASSERT_GT(imsg_read(&b), 0);
		// One read may complete no message, one or both.
		while (got < 2 && imsg_get(&b, got == 0 ? &m1 : &m2) > 0)
			got++;
	}
	EXPECT_TRUE(m1.fd.valid());
	EXPECT_EQ(m1.data.size(), body.size());
	EXPECT_FALSE(m2.fd.valid());
	EXPECT_EQ(m2.hdr.type, 2u);
}

TEST_F(ImsgPair, ClosedPeerReadsAsEndOfFile)
{
	close(sv[0]);
	EXPECT_EQ(imsg_read(&b), 0);
	sv[0] = open("/dev/null", O_RDONLY); // for TearDown
}

} // namespace
