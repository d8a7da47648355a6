// Files of a client that is not attached are opened by the client process
// itself: the server asks it to, then takes what it reads or sends it what
// to write.
#include "server/file.h"

#include "server/msg.h"

#include <cerrno>

void
client_file_read_client(client_file *cf, int fd)
{
	msg_read_open msg = {cf->stream, fd};
	int error = client_file_send_open(cf, MSG_READ_OPEN, &msg, sizeof msg);
	if (error != 0) {
		cf->error = error;
		client_file_fire_done(cf);
	}
}

void
client_file_write_client(client_file *cf, int fd, int flags, const void *buf,
    size_t len)
{
	if (len != 0 && evbuffer_add(cf->buffer.get(), buf, len) != 0) {
		cf->error = ENOMEM;
		client_file_fire_done(cf);
		return;
	}
	msg_write_open msg = {cf->stream, fd, flags};
	int error = client_file_send_open(cf, MSG_WRITE_OPEN, &msg, sizeof msg);
	if (error != 0) {
		cf->error = error;
		client_file_fire_done(cf);
	}
}
