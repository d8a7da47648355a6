// Streams of a client that is not attached, in the older build: the server
// opens files itself (with the path made absolute for the client), and the
// client's standard streams are its relay.
#include "older/relay.h"

#include "server/file.h"

#include <unistd.h>

#include <cerrno>
#include <string>

// The relayed standard input, passed on to the stream as it comes.
static void
client_file_stdin_cb(client *c, int closed, void *data)
{
	auto *cf = static_cast<client_file *>(data);
	evbuffer *in = server_client_stdin(c);

	if (cf->done || cf->error != 0)
		evbuffer_drain(in, evbuffer_get_length(in));
	else
		evbuffer_add_buffer(cf->buffer.get(), in);
	if (!closed) {
		if (!cf->done)
			client_file_fire_read(cf);
		return;
	}

	server_clear_stdin_callback(c);
	if ((c->flags & CLIENT_DEAD) && !cf->done)
		cf->error = EINTR;
	client_file_fire_done(cf);
}

void
client_file_read_client(client_file *cf, int fd)
{
	if (fd != STDIN_FILENO) {
		client_file_read_direct(cf);
		client_file_fire_done(cf);
		return;
	}
	std::string cause;
	if (server_set_stdin_callback(cf->c, client_file_stdin_cb, cf,
	    &cause) != 0) {
		cf->error = EBADF;
		client_file_fire_done(cf);
	}
}

void
client_file_write_client(client_file *cf, int fd, int flags, const void *buf,
    size_t len)
{
	if (fd != STDOUT_FILENO)
		client_file_write_direct(cf, flags, buf, len);
	else
		client_file_print_buffer(cf->c, buf, len);
	client_file_fire_done(cf);
}
