// The server's side of the standard-stream relay: each client's buffers,
// pushing them as blocks, and the consumer of its standard input.
#include "older/relay.h"

#include "server/file.h"
#include "server/log.h"
#include "server/msg.h"
#include "server/proc.h"
#include "server/xmalloc.h"

#include <cstdarg>

static evbuffer *
server_client_buffer(unique_evbuffer *evb)
{
	if (*evb == nullptr) {
		evb->reset(evbuffer_new());
		if (*evb == nullptr)
			fatalx("out of memory");
	}
	return evb->get();
}

evbuffer *
server_client_stdout(client *c)
{
	return server_client_buffer(&c->stdout_data);
}

evbuffer *
server_client_stderr(client *c)
{
	// A control client's errors are lines of its protocol, in order with
	// the rest.
	if (c->stderr_data == nullptr) {
		if (c->flags & CLIENT_CONTROL)
			c->stderr_data = server_client_stdout(c);
		else
			c->stderr_data = server_client_buffer(&c->stderr_own);
	}
	return c->stderr_data;
}

evbuffer *
server_client_stdin(client *c)
{
	return server_client_buffer(&c->stdin_data);
}

// Sends evb as blocks of the given type while the connection takes them. A
// refused block stays, and retry runs on the next loop turn with a
// reference on the client. A control client's blocks beyond what its
// connection may hold wait here for control_flush.
static void
server_client_push(client *c, evbuffer *evb, uint32_t type,
    event_callback_fn retry, const char *from)
{
	msg_stdio_block block;

	while (evbuffer_get_length(evb) > 0) {
		if (client_file_stdio_held(c))
			return;
		size_t size = relay_block_fill(&block, evb);
		if (proc_send(c->peer, type, -1, &block, sizeof block) != 0) {
			c->references++;
			proc_defer(retry, c);
			log_debug("%s: client %p, queued", from, c);
			return;
		}
		evbuffer_drain(evb, size);
		log_debug("%s: client %p, sent %zu, left %zu", from, c, size,
		    evbuffer_get_length(evb));
	}
}

static void
server_client_stdout_cb(evutil_socket_t, short, void *arg)
{
	auto *c = static_cast<client *>(arg);

	if (~c->flags & CLIENT_DEAD)
		server_client_push_stdout(c);
	server_client_unref(c);
}

static void
server_client_stderr_cb(evutil_socket_t, short, void *arg)
{
	auto *c = static_cast<client *>(arg);

	if (~c->flags & CLIENT_DEAD)
		server_client_push_stderr(c);
	server_client_unref(c);
}

void
server_client_push_stdout(client *c)
{
	if (c->stdout_data == nullptr || (c->flags & CLIENT_DEAD))
		return;
	server_client_push(c, c->stdout_data.get(), MSG_STDOUT,
	    server_client_stdout_cb, __func__);
}

void
server_client_push_stderr(client *c)
{
	if (c->stderr_data == nullptr || (c->flags & CLIENT_DEAD))
		return;
	if (c->stderr_data == c->stdout_data.get()) {
		server_client_push_stdout(c);
		return;
	}
	server_client_push(c, c->stderr_data, MSG_STDERR,
	    server_client_stderr_cb, __func__);
}

static void
server_client_stdin_ended(evutil_socket_t, short, void *arg)
{
	auto *c = static_cast<client *>(arg);

	if (c->stdin_callback != nullptr)
		c->stdin_callback(c, 1, c->stdin_callback_data);
	server_client_unref(c);
}

int
server_set_stdin_callback(client *c, client_stdin_cb cb, void *data,
    std::string *cause)
{
	if (c == nullptr || c->session != nullptr ||
	    (c->flags & CLIENT_DEAD)) {
		*cause = "no client with stdin";
		return -1;
	}
	if (c->flags & CLIENT_TERMINAL) {
		*cause = "stdin is a tty";
		return -1;
	}
	if (c->stdin_callback != nullptr) {
		*cause = "stdin in use";
		return -1;
	}

	c->stdin_callback = cb;
	c->stdin_callback_data = data;
	c->references++;
	if (c->stdin_closed) {
		// Told on the next loop turn, not at once: a command that
		// installs a consumer has not yet returned to wait for it.
		c->references++;
		proc_defer(server_client_stdin_ended, c);
	}

	proc_send(c->peer, MSG_STDIN, -1, nullptr, 0);
	return 0;
}

void
server_clear_stdin_callback(client *c)
{
	if (c->stdin_callback == nullptr)
		return;
	c->stdin_callback = nullptr;
	c->stdin_callback_data = nullptr;
	server_client_unref(c);
}

bool
server_client_dispatch_stream(client *c, imsg *msg)
{
	if (msg->hdr.type != MSG_STDIN)
		return false;

	// A count outside the block would read past it: the client is not
	// one to serve.
	msg_stdio_block block;
	if (!relay_block_get(msg, &block, true)) {
		server_client_bad(c, "bad MSG_STDIN size");
		return true;
	}
	if (c->stdin_callback == nullptr)
		return true;

	if (block.size <= 0)
		c->stdin_closed = true;
	else
		evbuffer_add(server_client_stdin(c), block.data, block.size);
	c->stdin_callback(c, c->stdin_closed, c->stdin_callback_data);
	return true;
}

// ---- Text for the client's standard output and error ----

void
client_file_vprint(client *c, const char *fmt, va_list ap)
{
	if (!client_file_can_print(c))
		return;
	evbuffer_add_vprintf(server_client_stdout(c), fmt, ap);
	server_client_push_stdout(c);
}

void
client_file_print_buffer(client *c, const void *buf, size_t len)
{
	if (!client_file_can_print(c))
		return;
	evbuffer_add(server_client_stdout(c), buf, len);
	server_client_push_stdout(c);
}

void
client_file_error(client *c, const char *fmt, ...)
{
	if (!client_file_can_print(c))
		return;
	va_list ap;
	va_start(ap, fmt);
	evbuffer_add_vprintf(server_client_stderr(c), fmt, ap);
	va_end(ap);
	server_client_push_stderr(c);
}
