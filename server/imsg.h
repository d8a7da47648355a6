// Message framing over a Unix-domain stream socket.
//
// The byte stream is cut into messages of a 16-byte header and a body of at
// most 16368 bytes; at most one open file descriptor rides with a message.
// Both ends are on one machine, so header numbers are in host byte order.
//
// An imsgbuf is the framing state of one socket: received descriptors not yet
// claimed by a message, a read buffer, and the write queue. imsg_read fills
// the read buffer, imsg_get takes whole messages out of it; imsg_compose
// queues a message and msgbuf_write sends as much of the queue as the socket
// takes. The socket itself belongs to the caller.
//
// Descriptors: a descriptor given to imsg_compose belongs to the framing
// layer from then on, even when composing fails, and is closed once sent. A
// received message owns its descriptor (imsg.fd); whoever takes it calls
// release(), otherwise it is closed with the message. A descriptor that
// arrives with no message announcing it is closed as soon as that shows, and
// a descriptor to send always starts a write of its own, so that the reader
// can tell which message it came with. Message bodies and
// buffers are cleared before their memory is freed.
#pragma once

#include "server/unique_fd.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

constexpr size_t MSG_HEADER_SIZE = 16;
constexpr size_t MSG_MAX_SIZE = 16384;
constexpr size_t MSG_MAX_BODY = MSG_MAX_SIZE - MSG_HEADER_SIZE;
constexpr size_t MSG_READ_BUFFER_SIZE = 65535;
constexpr uint16_t MSG_FLAG_HAS_FD = 0x1;

// Descriptors to keep in reserve when reading; nothing raises it.
extern int imsg_fd_overhead;

struct imsg_hdr {
	uint32_t type;
	uint16_t len;
	uint16_t flags;
	uint32_t peerid;
	uint32_t pid;
};
static_assert(sizeof(imsg_hdr) == MSG_HEADER_SIZE);

// An allocator that wipes memory before giving it back, for buffers that may
// hold what a user typed or what a pane showed.
template <typename T> struct zeroing_allocator {
	using value_type = T;
	zeroing_allocator() = default;
	template <typename U> zeroing_allocator(const zeroing_allocator<U> &) {}
	T *allocate(size_t n) { return std::allocator<T>().allocate(n); }
	void
	deallocate(T *p, size_t n)
	{
		explicit_bzero(p, n * sizeof(T));
		std::allocator<T>().deallocate(p, n);
	}
	template <typename U> bool
	operator==(const zeroing_allocator<U> &) const
	{
		return true;
	}
};
using imsg_bytes = std::vector<unsigned char, zeroing_allocator<unsigned char>>;

// One received message.
struct imsg {
	imsg_hdr hdr{};
	unique_fd fd;
	imsg_bytes data;
};

// One outgoing message: data.size() is the write position.
struct ibuf {
	imsg_bytes data;
	size_t max = MSG_MAX_SIZE;
	size_t rpos = 0;
	unique_fd fd;
};

// The write queue.
struct msgbuf {
	std::deque<std::unique_ptr<ibuf>> bufs;
	int fd = -1;

	size_t queued() const { return bufs.size(); }
};

// A received descriptor not yet claimed, with the offset in the byte stream
// at which the read that brought it ended: the message that carries it is
// the first one ending there or later.
struct imsg_fd {
	unique_fd fd;
	uint64_t arrived = 0;
};

struct imsgbuf {
	std::deque<imsg_fd> fds;
	// Bytes read and not yet taken as messages: held only while a message
	// is incomplete, so an idle connection costs no buffer.
	imsg_bytes rbuf;
	uint64_t consumed = 0; // stream offset of the first byte of rbuf
	msgbuf w;
	int fd = -1;
	pid_t pid = 0;
};

void imsg_init(imsgbuf *ib, int fd);
ssize_t imsg_read(imsgbuf *ib);
ssize_t imsg_get(imsgbuf *ib, imsg *msg);
int imsg_compose(imsgbuf *ib, uint32_t type, uint32_t peerid, pid_t pid,
    int fd, const void *data, size_t len);
std::unique_ptr<ibuf> imsg_create(imsgbuf *ib, uint32_t type, uint32_t peerid,
    pid_t pid, size_t datalen);
int imsg_add(ibuf *buf, const void *data, size_t len);
void imsg_close(imsgbuf *ib, std::unique_ptr<ibuf> buf);
void imsg_free(imsg *msg);
void imsg_clear(imsgbuf *ib);

int msgbuf_write(msgbuf *mb);
void msgbuf_clear(msgbuf *mb);

int getdtablecount();
