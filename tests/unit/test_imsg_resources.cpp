// What one connection may cost the process: descriptors that no message
// announces, and read buffers held while nothing is pending.
#include "server/imsg.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

struct ImsgResources : testing::Test {
	int sv[2];
	imsgbuf b;

	void
	SetUp() override
	{
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
		imsg_init(&b, sv[1]);
	}
	void
	TearDown() override
	{
		imsg_clear(&b);
		close(sv[0]);
		close(sv[1]);
	}

	// Sends one message of the given type, flags and body, with a
	// descriptor riding along whatever the flags say.
	void
	send_with_fd(uint32_t type, uint16_t flags, int fd,
	    const std::string &body = "")
	{
		imsg_hdr hdr = {type, (uint16_t)(MSG_HEADER_SIZE + body.size()),
		    flags, 8, 0};
		std::string bytes((const char *)&hdr, sizeof hdr);
		bytes += body;
		iovec iov = {bytes.data(), bytes.size()};
		union {
			cmsghdr h;
			char buf[CMSG_SPACE(sizeof(int))];
		} cm;
		memset(&cm, 0, sizeof cm);
		msghdr m{};
		m.msg_iov = &iov;
		m.msg_iovlen = 1;
		if (fd != -1) {
			m.msg_control = cm.buf;
			m.msg_controllen = sizeof cm.buf;
			cmsghdr *c = CMSG_FIRSTHDR(&m);
			c->cmsg_len = CMSG_LEN(sizeof(int));
			c->cmsg_level = SOL_SOCKET;
			c->cmsg_type = SCM_RIGHTS;
			memcpy(CMSG_DATA(c), &fd, sizeof fd);
		}
		ASSERT_EQ(sendmsg(sv[0], &m, 0), (ssize_t)bytes.size());
	}

	// Reads and takes every whole message that has arrived; returns how
	// many there were.
	int
	drain()
	{
		int n = 0;
		while (imsg_read(&b) > 0) {
			imsg msg;
			while (imsg_get(&b, &msg) > 0)
				n++;
			int pending;
			if (ioctl(sv[1], FIONREAD, &pending) != 0 || pending == 0)
				break;
		}
		return n;
	}
};

TEST_F(ImsgResources, DescriptorsNoMessageAnnouncesAreClosed)
{
	int base = getdtablecount();
	for (int i = 0; i < 20; i++) {
		int fd = open("/dev/null", O_RDONLY);
		send_with_fd(200, 0, fd);
		close(fd);
		EXPECT_EQ(drain(), 1);
	}
	EXPECT_EQ(getdtablecount(), base);
	EXPECT_TRUE(b.fds.empty());

	// An announced descriptor after them is still the one its message
	// carried.
	int p[2];
	ASSERT_EQ(pipe(p), 0);
	send_with_fd(104, MSG_FLAG_HAS_FD, p[1]);
	close(p[1]);
	ASSERT_GT(imsg_read(&b), 0);
	imsg msg;
	ASSERT_GT(imsg_get(&b, &msg), 0);
	ASSERT_TRUE(msg.fd.valid());
	ASSERT_EQ(write(msg.fd.get(), "x", 1), 1);
	char c;
	ASSERT_EQ(read(p[0], &c, 1), 1);
	close(p[0]);
}

TEST_F(ImsgResources, AnnouncedDescriptorStillFoundAfterEarlierMessages)
{
	// As a client identifies: several messages, the last carrying a
	// descriptor, composed and sent as one batch.
	imsgbuf a;
	imsg_init(&a, sv[0]);
	int p[2];
	ASSERT_EQ(pipe(p), 0);
	std::string cwd(4000, 'c');
	ASSERT_EQ(imsg_compose(&a, 100, 8, 0, -1, "flag", 4), 1);
	ASSERT_EQ(imsg_compose(&a, 108, 8, 0, -1, cwd.data(), cwd.size()), 1);
	ASSERT_EQ(imsg_compose(&a, 104, 8, 0, p[1], nullptr, 0), 1);
	ASSERT_EQ(imsg_compose(&a, 107, 8, 0, -1, "pid!", 4), 1);
	while (a.w.queued() > 0)
		ASSERT_EQ(msgbuf_write(&a.w), 1);

	int got = 0, with_fd = 0;
	while (got < 4) {
		ASSERT_GT(imsg_read(&b), 0);
		imsg msg;
		while (imsg_get(&b, &msg) > 0) {
			got++;
			if (msg.fd.valid()) {
				EXPECT_EQ(msg.hdr.type, 104u);
				with_fd++;
			}
		}
	}
	EXPECT_EQ(with_fd, 1);
	imsg_clear(&a);
	close(p[0]);
}

TEST_F(ImsgResources, ReadBufferHeldOnlyWhileAMessageIsIncomplete)
{
	// Nothing is set aside for a connection that has sent nothing.
	EXPECT_EQ(b.rbuf.capacity(), 0u);

	// Half a message is kept, and only as much as arrived.
	std::string body(1000, 'x');
	imsg_hdr hdr = {200, (uint16_t)(MSG_HEADER_SIZE + body.size()), 0, 8,
	    0};
	std::string bytes((const char *)&hdr, sizeof hdr);
	bytes += body;
	ASSERT_EQ(write(sv[0], bytes.data(), 500), 500);
	ASSERT_EQ(imsg_read(&b), 500);
	imsg msg;
	EXPECT_EQ(imsg_get(&b, &msg), 0);
	EXPECT_LT(b.rbuf.capacity(), 4096u);

	// Once the message is whole and taken, the buffer is given back.
	ASSERT_EQ(write(sv[0], bytes.data() + 500, bytes.size() - 500),
	    (ssize_t)(bytes.size() - 500));
	ASSERT_GT(imsg_read(&b), 0);
	ASSERT_EQ(imsg_get(&b, &msg), (ssize_t)bytes.size());
	EXPECT_EQ(msg.data.size(), body.size());
	EXPECT_EQ(imsg_get(&b, &msg), 0);
	EXPECT_EQ(b.rbuf.capacity(), 0u);
}

} // namespace
