#include "server/imsg.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <glob.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int imsg_fd_overhead = 0;

// At most this many queued buffers go out in one sendmsg.
static constexpr size_t MSGBUF_IOV_MAX = 1024;

int
getdtablecount()
{
	char pattern[64];
	snprintf(pattern, sizeof pattern, "/proc/%ld/fd/*", (long)getpid());

	glob_t g;
	int count = 0;
	if (glob(pattern, GLOB_NOSORT, nullptr, &g) == 0)
		count = (int)g.gl_pathc;
	globfree(&g);
	return count;
}

void
imsg_init(imsgbuf *ib, int fd)
{
	ib->fds.clear();
	imsg_bytes().swap(ib->rbuf);
	ib->consumed = 0;
	msgbuf_clear(&ib->w);
	ib->w.fd = fd;
	ib->fd = fd;
	ib->pid = getpid();
}

ssize_t
imsg_read(imsgbuf *ib)
{
	// Every connection reads through this one buffer and keeps only what
	// it has not yet taken as messages.
	static unsigned char scratch[MSG_READ_BUFFER_SIZE];

	union {
		cmsghdr hdr;
		char buf[CMSG_SPACE(sizeof(int))];
	} cmsgbuf;

	iovec iov;
	iov.iov_base = scratch;
	iov.iov_len = MSG_READ_BUFFER_SIZE - ib->rbuf.size();

	msghdr msg{};
	ssize_t n;
	for (;;) {
		msg = msghdr{};
		msg.msg_iov = &iov;
		msg.msg_iovlen = 1;

		// Two descriptors is the most one control message of this size
		// can hand over. When the process could not hold them, read
		// without taking any (a descriptor sent now is lost): refusing
		// to read would leave the connection's data, and its end,
		// unread for good.
		if (getdtablecount() + imsg_fd_overhead + 2 < getdtablesize()) {
			memset(&cmsgbuf, 0, sizeof cmsgbuf);
			msg.msg_control = &cmsgbuf.buf;
			msg.msg_controllen = sizeof cmsgbuf.buf;
		}
		n = recvmsg(ib->fd, &msg, MSG_CMSG_CLOEXEC);
		if (n != -1)
			break;
		if (errno != EINTR)
			return -1;
	}
	ib->rbuf.insert(ib->rbuf.end(), scratch, scratch + n);
	explicit_bzero(scratch, (size_t)n);
	uint64_t arrived = ib->consumed + ib->rbuf.size();

	// One descriptor slot per read: the first descriptor that arrives is
	// kept, every other one is closed.
	bool slot_free = true;
	for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c != nullptr;
	    c = CMSG_NXTHDR(&msg, c)) {
		if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
			continue;
		size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
		for (size_t i = 0; i < count; i++) {
			int fd;
			memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
			if (i == 0 && slot_free) {
				ib->fds.push_back({unique_fd(fd), arrived});
				slot_free = false;
			} else
				close(fd);
		}
	}
	return n;
}

ssize_t
imsg_get(imsgbuf *ib, imsg *msg)
{
	size_t held = ib->rbuf.size();
	if (held < MSG_HEADER_SIZE)
		return 0;

	imsg_hdr hdr;
	memcpy(&hdr, ib->rbuf.data(), sizeof hdr);
	if (hdr.len < MSG_HEADER_SIZE || hdr.len > MSG_MAX_SIZE) {
		errno = ERANGE;
		return -1;
	}
	if (hdr.len > held)
		return 0;

	const unsigned char *body = ib->rbuf.data() + MSG_HEADER_SIZE;
	msg->hdr = hdr;
	msg->data.assign(body, body + (hdr.len - MSG_HEADER_SIZE));

	// A descriptor belongs to the first message that ends where its read
	// ended or later. Once such a message is taken, a descriptor it did
	// not announce can belong to no other: it is closed, not kept.
	uint64_t end = ib->consumed + hdr.len;
	msg->fd.reset();
	if ((hdr.flags & MSG_FLAG_HAS_FD) && !ib->fds.empty() &&
	    ib->fds.front().arrived <= end) {
		msg->fd = std::move(ib->fds.front().fd);
		ib->fds.pop_front();
	}
	while (!ib->fds.empty() && ib->fds.front().arrived <= end)
		ib->fds.pop_front();

	size_t left = held - hdr.len;
	memmove(ib->rbuf.data(), ib->rbuf.data() + hdr.len, left);
	explicit_bzero(ib->rbuf.data() + left, hdr.len);
	ib->rbuf.resize(left);
	ib->consumed = end;
	if (left == 0)
		imsg_bytes().swap(ib->rbuf);
	return hdr.len;
}

std::unique_ptr<ibuf>
imsg_create(imsgbuf *ib, uint32_t type, uint32_t peerid, pid_t pid,
    size_t datalen)
{
	if (datalen > MSG_MAX_BODY) {
		errno = ERANGE;
		return nullptr;
	}

	imsg_hdr hdr{};
	hdr.type = type;
	hdr.flags = 0;
	hdr.peerid = peerid;
	hdr.pid = pid == 0 ? (uint32_t)ib->pid : (uint32_t)pid;

	auto buf = std::make_unique<ibuf>();
	buf->data.reserve(MSG_HEADER_SIZE + datalen);
	imsg_add(buf.get(), &hdr, sizeof hdr);
	return buf;
}

int
imsg_add(ibuf *buf, const void *data, size_t len)
{
	if (len == 0)
		return 0;
	if (buf->data.size() + len > buf->max) {
		errno = ERANGE;
		return -1;
	}
	const unsigned char *p = static_cast<const unsigned char *>(data);
	buf->data.insert(buf->data.end(), p, p + len);
	return (int)len;
}

void
imsg_close(imsgbuf *ib, std::unique_ptr<ibuf> buf)
{
	imsg_hdr hdr;
	memcpy(&hdr, buf->data.data(), sizeof hdr);
	hdr.flags &= ~MSG_FLAG_HAS_FD;
	if (buf->fd.valid())
		hdr.flags |= MSG_FLAG_HAS_FD;
	hdr.len = (uint16_t)buf->data.size();
	memcpy(buf->data.data(), &hdr, sizeof hdr);
	ib->w.bufs.push_back(std::move(buf));
}

int
imsg_compose(imsgbuf *ib, uint32_t type, uint32_t peerid, pid_t pid, int fd,
    const void *data, size_t len)
{
	unique_fd owned(fd);

	auto buf = imsg_create(ib, type, peerid, pid, len);
	if (buf == nullptr)
		return -1;
	if (imsg_add(buf.get(), data, len) == -1)
		return -1;
	buf->fd = std::move(owned);
	imsg_close(ib, std::move(buf));
	return 1;
}

void
imsg_free(imsg *msg)
{
	msg->data.clear();
	msg->data.shrink_to_fit();
}

void
msgbuf_clear(msgbuf *mb)
{
	mb->bufs.clear();
}

void
imsg_clear(imsgbuf *ib)
{
	msgbuf_clear(&ib->w);
	ib->fds.clear();
}

int
msgbuf_write(msgbuf *mb)
{
	iovec iov[MSGBUF_IOV_MAX];
	size_t n = 0;
	ibuf *with_fd = nullptr;

	// A buffer carrying a descriptor goes in a write of its own, so the
	// descriptor arrives with the first bytes of its own message and the
	// other side can match the two.
	for (auto &buf : mb->bufs) {
		if (n == MSGBUF_IOV_MAX || (n > 0 && buf->fd.valid()))
			break;
		iov[n].iov_base = buf->data.data() + buf->rpos;
		iov[n].iov_len = buf->data.size() - buf->rpos;
		n++;
		if (buf->fd.valid()) {
			with_fd = buf.get();
			break;
		}
	}
	if (n == 0)
		return 1;

	union {
		cmsghdr hdr;
		char buf[CMSG_SPACE(sizeof(int))];
	} cmsgbuf;
	msghdr msg{};
	msg.msg_iov = iov;
	msg.msg_iovlen = n;
	if (with_fd != nullptr) {
		memset(&cmsgbuf, 0, sizeof cmsgbuf);
		msg.msg_control = &cmsgbuf.buf;
		msg.msg_controllen = sizeof cmsgbuf.buf;
		cmsghdr *c = CMSG_FIRSTHDR(&msg);
		c->cmsg_len = CMSG_LEN(sizeof(int));
		c->cmsg_level = SOL_SOCKET;
		c->cmsg_type = SCM_RIGHTS;
		int fd = with_fd->fd.get();
		memcpy(CMSG_DATA(c), &fd, sizeof fd);
	}

	ssize_t sent;
	for (;;) {
		sent = sendmsg(mb->fd, &msg, MSG_NOSIGNAL);
		if (sent != -1)
			break;
		if (errno == EINTR)
			continue;
		if (errno == ENOBUFS)
			errno = EAGAIN;
		return -1;
	}
	if (sent == 0) {
		errno = 0;
		return 0;
	}

	// The descriptor went out with the first bytes of the batch: give up
	// our copy so it is never sent twice.
	if (with_fd != nullptr)
		with_fd->fd.reset();

	size_t left = (size_t)sent;
	while (left > 0 && !mb->bufs.empty()) {
		ibuf *buf = mb->bufs.front().get();
		size_t pending = buf->data.size() - buf->rpos;
		if (left < pending) {
			buf->rpos += left;
			break;
		}
		left -= pending;
		mb->bufs.pop_front();
	}
	return 1;
}
