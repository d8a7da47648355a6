// The client process's side of the standard-stream relay: what the server
// sends goes to standard output and error, and standard input goes to the
// server once it asks for it.
#include "older/relay.h"

#include "server/client.h"
#include "server/event_owner.h"
#include "server/ferl.h"
#include "server/file.h"
#include "server/log.h"
#include "server/msg.h"
#include "server/proc.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

static unique_event client_stdin;

static void
client_stdin_callback(evutil_socket_t, short, void *)
{
	msg_stdio_block block = {};
	ssize_t size = read(STDIN_FILENO, block.data, sizeof block.data);
	if (size == -1 && (errno == EAGAIN || errno == EINTR))
		return;

	block.size = size;
	proc_send(client_peer, MSG_STDIN, -1, &block, sizeof block);
	if (size <= 0)
		client_stdin.reset();
}

static void
client_stdin_start()
{
	if (client_stdin != nullptr)
		return;
	setblocking(STDIN_FILENO, 0);
	client_stdin.reset(event_new(proc_event_base(), STDIN_FILENO,
	    EV_READ | EV_PERSIST, client_stdin_callback, nullptr));
	if (client_stdin == nullptr)
		fatalx("out of memory");
	event_add(client_stdin.get(), nullptr);
}

// Writes all of it, waiting out a full descriptor; any other error leaves
// the rest unwritten.
static void
client_write(int fd, const char *data, size_t size)
{
	log_debug("%s: %zu bytes to %d", __func__, size, fd);
	while (size != 0) {
		ssize_t n = write(fd, data, size);
		if (n == -1) {
			if (errno == EINTR || errno == EAGAIN)
				continue;
			return;
		}
		data += n;
		size -= n;
	}
}

bool
client_dispatch_stream(imsg *msg)
{
	msg_stdio_block block;

	switch (msg->hdr.type) {
	case MSG_STDIN:
		if (msg_size(msg) != 0)
			fatalx("bad MSG_STDIN size");
		client_stdin_start();
		return true;
	case MSG_STDOUT:
		if (!relay_block_get(msg, &block, false))
			fatalx("bad MSG_STDOUT size");
		client_write(STDOUT_FILENO, block.data, block.size);
		return true;
	case MSG_STDERR:
		if (!relay_block_get(msg, &block, false))
			fatalx("bad MSG_STDERR size");
		client_write(STDERR_FILENO, block.data, block.size);
		return true;
	case MSG_READY:
		// Attached: the terminal is the server's now.
		client_stdin.reset();
		return false;
	case MSG_READ_OPEN:
	case MSG_WRITE_OPEN:
		// Only a newer server asks its clients to open streams: it would
		// wait for the answer for ever.
		fprintf(stderr, "server version is too new for client\n");
		client_exitval = 1;
		proc_exit(client_proc);
		return true;
	}
	return false;
}
