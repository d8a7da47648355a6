// How text reaches a client's standard output and error: the numbered
// streams 1 and 2, opened through the client the first time.
#include "server/file.h"

#include "server/msg.h"
#include "server/proc.h"
#include "server/server_client.h"

#include <cstdarg>

// A standard stream of the client, made the first time; null when the client
// cannot be printed to.
static client_file *
client_file_stdio(client *c, int stream, bool *created)
{
	if (!client_file_can_print(c))
		return nullptr;

	auto it = c->files.find(stream);
	*created = it == c->files.end();
	if (!*created) {
		// A stream that has failed, or was ended, takes nothing more.
		return it->second->error != 0 ? nullptr : it->second;
	}
	client_file *cf = client_file_create(c, stream, nullptr, nullptr);
	cf->path.assign(1, '-');
	return cf;
}

// Sends what was appended: at once on an open stream, otherwise once the
// client has opened its end.
static void
client_file_stdio_send(client_file *cf, bool created)
{
	if (!created) {
		client_file_push(cf);
		return;
	}
	msg_write_open msg = {cf->stream, cf->stream, 0};
	proc_send(cf->c->peer, MSG_WRITE_OPEN, -1, &msg, sizeof msg);
}

void
client_file_vprint(client *c, const char *fmt, va_list ap)
{
	bool created;
	client_file *cf = client_file_stdio(c, 1, &created);
	if (cf == nullptr)
		return;
	evbuffer_add_vprintf(cf->buffer.get(), fmt, ap);
	client_file_stdio_send(cf, created);
}

void
client_file_print_buffer(client *c, const void *buf, size_t len)
{
	bool created;
	client_file *cf = client_file_stdio(c, 1, &created);
	if (cf == nullptr)
		return;
	evbuffer_add(cf->buffer.get(), buf, len);
	client_file_stdio_send(cf, created);
}

void
client_file_error(client *c, const char *fmt, ...)
{
	bool created;
	client_file *cf = client_file_stdio(c, 2, &created);
	if (cf == nullptr)
		return;
	va_list ap;
	va_start(ap, fmt);
	evbuffer_add_vprintf(cf->buffer.get(), fmt, ap);
	va_end(ap);
	client_file_stdio_send(cf, created);
}
