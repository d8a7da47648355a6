#include "server/file.h"

#include "server/client.h"
#include "server/log.h"
#include "server/msg.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/xmalloc.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

std::map<int, std::unique_ptr<client_file>> client_files;
bool client_files_write_failed;

// Streams 1 and 2 are the standard streams; files count up from 3.
static int file_next_stream = 3;

static constexpr size_t FILE_DIRECT_BLOCK = 8192;

// ---- Server side ----

client_file *
client_file_create(client *c, int stream, client_file_cb cb, void *data)
{
	auto *cf = new client_file;
	cf->c = c;
	cf->stream = stream;
	cf->buffer.reset(evbuffer_new());
	if (cf->buffer == nullptr)
		fatalx("out of memory");
	cf->cb = cb;
	cf->data = data;

	if (c != nullptr) {
		c->files[stream] = cf;
		c->references++;
	}
	return cf;
}

static void
client_file_free(client_file *cf)
{
	client *c = cf->c;
	if (c != nullptr) {
		auto it = c->files.find(cf->stream);
		if (it != c->files.end() && it->second == cf)
			c->files.erase(it);
	}
	delete cf;
	if (c != nullptr)
		server_client_unref(c);
}

void
client_file_unref(client_file *cf)
{
	if (--cf->references == 0)
		client_file_free(cf);
}

static void
client_file_fire_done_cb(int, short, void *arg)
{
	auto *cf = static_cast<client_file *>(arg);

	// Called for a lost client too (with EINTR): whoever waits on the
	// stream must be continued or released, and the callback owns that.
	// The stream's reference keeps the client record valid meanwhile.
	if (cf->cb != nullptr)
		cf->cb(cf->c, cf->path.c_str(), cf->error, 1, cf->buffer.get(),
		    cf->data);
	client_file_unref(cf);
}

void
client_file_fire_done(client_file *cf)
{
	// The completion drops the stream's own reference, so it may be
	// scheduled once only: a failure, the end of data and a lost client
	// can each try.
	if (cf->done)
		return;
	cf->done = true;

	proc_defer(client_file_fire_done_cb, cf);
}

void
client_file_fire_read(client_file *cf)
{
	if (cf->cb != nullptr)
		cf->cb(cf->c, cf->path.c_str(), cf->error, 0, cf->buffer.get(),
		    cf->data);
}

bool
client_file_can_print(client *c)
{
	// A lost client has no connection left to print to.
	if (c == nullptr || (c->flags & CLIENT_DEAD))
		return false;
	return c->session == nullptr || (c->flags & CLIENT_CONTROL);
}

void
client_file_print(client *c, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	client_file_vprint(c, fmt, ap);
	va_end(ap);
}

// The server reads and writes files itself when there is no client, or the
// client is attached: its terminal is the server's.
static bool
client_file_direct(client *c)
{
	return c == nullptr || (c->flags & CLIENT_ATTACHED);
}

// Sends an open message: the fixed part, then the path with its NUL.
int
client_file_send_open(client_file *cf, uint32_t type, const void *fixed,
    size_t fixedlen)
{
	size_t pathlen = cf->path.size() + 1;
	if (fixedlen + pathlen > MSG_MAX_BODY)
		return E2BIG;

	std::vector<unsigned char> msg(fixedlen + pathlen);
	memcpy(msg.data(), fixed, fixedlen);
	memcpy(msg.data() + fixedlen, cf->path.c_str(), pathlen);
	if (proc_send(cf->c->peer, type, -1, msg.data(), msg.size()) != 0)
		return EINVAL;
	return 0;
}

void
client_file_read_direct(client_file *cf)
{
	FILE *f = fopen(cf->path.c_str(), "rb");
	if (f == nullptr) {
		cf->error = errno;
		return;
	}
	char block[FILE_DIRECT_BLOCK];
	for (;;) {
		size_t n = fread(block, 1, sizeof block, f);
		if (n != 0 && evbuffer_add(cf->buffer.get(), block, n) != 0) {
			cf->error = ENOMEM;
			break;
		}
		if (n != sizeof block) {
			if (ferror(f))
				cf->error = EIO;
			break;
		}
	}
	fclose(f);
}

void
client_file_read(client *c, const char *path, client_file_cb cb, void *data)
{
	client_file *cf = client_file_create(c, file_next_stream++, cb, data);
	int fd;

	if (strcmp(path, "-") == 0) {
		cf->path = "-";
		if (client_file_direct(c)) {
			cf->error = EBADF;
			client_file_fire_done(cf);
			return;
		}
		fd = STDIN_FILENO;
	} else {
		cf->path = server_client_get_path(c, path);
		if (client_file_direct(c)) {
			client_file_read_direct(cf);
			client_file_fire_done(cf);
			return;
		}
		fd = -1;
	}

	client_file_read_client(cf, fd);
}

void
client_file_write_direct(client_file *cf, int flags, const void *buf,
    size_t len)
{
	FILE *f = fopen(cf->path.c_str(), (flags & O_APPEND) ? "ab" : "wb");
	if (f == nullptr) {
		cf->error = errno;
		return;
	}
	if (fwrite(buf, 1, len, f) != len)
		cf->error = EIO;
	if (fclose(f) != 0 && cf->error == 0)
		cf->error = EIO;
}

void
client_file_write(client *c, const char *path, int flags, const void *buf,
    size_t len, client_file_cb cb, void *data)
{
	client_file *cf = client_file_create(c, file_next_stream++, cb, data);
	int fd;

	if (strcmp(path, "-") == 0) {
		cf->path = "-";
		if (client_file_direct(c)) {
			cf->error = EBADF;
			client_file_fire_done(cf);
			return;
		}
		fd = STDOUT_FILENO;
	} else {
		cf->path = server_client_get_path(c, path);
		if (client_file_direct(c)) {
			client_file_write_direct(cf, flags, buf, len);
			client_file_fire_done(cf);
			return;
		}
		fd = -1;
	}

	client_file_write_client(cf, fd, flags, buf, len);
}

static void
client_file_push_cb(int, short, void *arg)
{
	auto *cf = static_cast<client_file *>(arg);

	if (~cf->c->flags & CLIENT_DEAD)
		client_file_push(cf);
	client_file_unref(cf);
}

// A control client's output has no end: only so much of it waits in the
// connection, and the rest here, where the server loop passes it on as the
// connection drains (control_flush) and can drop it when the client falls
// too far behind.
static constexpr size_t CLIENT_FILE_QUEUE_MAX = 64;	// messages

bool
client_file_stdio_held(client *c)
{
	return (c->flags & CLIENT_CONTROL) &&
	    c->peer->ibuf.w.queued() >= CLIENT_FILE_QUEUE_MAX;
}

void
client_file_push(client_file *cf)
{
	client *c = cf->c;
	evbuffer *evb = cf->buffer.get();
	std::vector<unsigned char> msg;

	while (evbuffer_get_length(evb) > 0) {
		if (cf->stream <= STDERR_FILENO && client_file_stdio_held(c))
			return;
		size_t chunk = std::min(evbuffer_get_length(evb),
		    MSG_STREAM_DATA_MAX);
		msg_write_data hdr = {cf->stream};
		msg.resize(sizeof hdr + chunk);
		memcpy(msg.data(), &hdr, sizeof hdr);
		evbuffer_copyout(evb, msg.data() + sizeof hdr, chunk);

		if (proc_send(c->peer, MSG_WRITE, -1, msg.data(),
		    msg.size()) != 0) {
			// Try again on the next loop turn; the data stays.
			cf->references++;
			proc_defer(client_file_push_cb, cf);
			return;
		}
		evbuffer_drain(evb, chunk);
		log_debug("%s: file %d sent %zu, left %zu", c->name.c_str(),
		    cf->stream, chunk, evbuffer_get_length(evb));
	}
	if (cf->stream > 2) {
		msg_write_close close = {cf->stream};
		proc_send(c->peer, MSG_WRITE_CLOSE, -1, &close, sizeof close);
		client_file_fire_done(cf);
	}
}

static client_file *
client_file_find(client *c, int stream)
{
	auto it = c->files.find(stream);
	return it == c->files.end() ? nullptr : it->second;
}

void
server_client_dispatch_read_data(client *c, imsg *msg)
{
	if (msg_size(msg) < sizeof(msg_read_data))
		fatalx("bad MSG_READ_DATA size");
	auto hdr = msg_fixed<msg_read_data>(msg);
	client_file *cf = client_file_find(c, hdr.stream);
	if (cf == nullptr)
		return;

	const unsigned char *bdata = msg->data.data() + sizeof hdr;
	size_t bsize = msg_size(msg) - sizeof hdr;
	log_debug("%s: file %d read %zu bytes", c->name.c_str(), cf->stream,
	    bsize);
	if (cf->error != 0 || cf->done)
		return;
	if (bsize != 0 && evbuffer_add(cf->buffer.get(), bdata, bsize) != 0) {
		cf->error = ENOMEM;
		client_file_fire_done(cf);
		return;
	}
	client_file_fire_read(cf);
}

void
server_client_dispatch_read_done(client *c, imsg *msg)
{
	if (msg_size(msg) != sizeof(msg_read_done))
		fatalx("bad MSG_READ_DONE size");
	auto done = msg_fixed<msg_read_done>(msg);
	client_file *cf = client_file_find(c, done.stream);
	if (cf == nullptr)
		return;

	log_debug("%s: file %d read done", c->name.c_str(), cf->stream);
	// A stream that has finished keeps the result it finished with.
	if (cf->done)
		return;
	if (cf->error == 0)
		cf->error = done.error;
	client_file_fire_done(cf);
}

void
server_client_dispatch_write_ready(client *c, imsg *msg)
{
	if (msg_size(msg) != sizeof(msg_write_ready))
		fatalx("bad MSG_WRITE_READY size");
	auto ready = msg_fixed<msg_write_ready>(msg);
	client_file *cf = client_file_find(c, ready.stream);
	if (cf == nullptr || cf->done)
		return;

	if (ready.error != 0) {
		if (cf->error == 0)
			cf->error = ready.error;
		client_file_fire_done(cf);
		return;
	}
	client_file_push(cf);
}

// ---- Client side ----

// The server asked for one of the client's standard streams: a duplicate
// serves the stream, and unless this is a control client (whose streams
// are its protocol) the client lets go of its own. The null device is put in
// its place so a later open cannot take over descriptor 0, 1 or 2.
static int
client_file_take_stdio(int fd)
{
	int dupfd = dup(fd);
	if (dupfd == -1)
		return -1;
	if (~client_flags & CLIENT_CONTROL) {
		int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY :
		    O_WRONLY);
		if (null != -1) {
			dup2(null, fd);
			close(null);
		} else
			close(fd);
	}
	return dupfd;
}

static std::string
client_file_msg_path(const imsg *msg, size_t fixedlen)
{
	if (msg_size(msg) == fixedlen)
		return "-";
	const char *p = msg_string(msg) + fixedlen;
	return std::string(p, strnlen(p, msg_size(msg) - fixedlen));
}

static void
client_file_send_read_done(int stream, int error)
{
	msg_read_done done = {stream, error};
	proc_send(client_peer, MSG_READ_DONE, -1, &done, sizeof done);
}

static void
client_file_send_write_ready(int stream, int error)
{
	msg_write_ready ready = {stream, error};
	proc_send(client_peer, MSG_WRITE_READY, -1, &ready, sizeof ready);
}

static void
client_read_callback(bufferevent *bev, void *arg)
{
	auto *cf = static_cast<client_file *>(arg);
	evbuffer *input = bufferevent_get_input(bev);
	std::vector<unsigned char> msg;

	while (evbuffer_get_length(input) > 0) {
		size_t chunk = std::min(evbuffer_get_length(input),
		    MSG_STREAM_DATA_MAX);
		msg_read_data hdr = {cf->stream};
		msg.resize(sizeof hdr + chunk);
		memcpy(msg.data(), &hdr, sizeof hdr);
		evbuffer_remove(input, msg.data() + sizeof hdr, chunk);
		log_debug("read %zu from file %d", chunk, cf->stream);
		proc_send(client_peer, MSG_READ_DATA, -1, msg.data(),
		    msg.size());
	}
}

static void
client_read_error_callback(bufferevent *, short what, void *arg)
{
	auto *cf = static_cast<client_file *>(arg);
	int error = 0;

	// A failed read is not the end of the data: say so.
	if (what & BEV_EVENT_ERROR) {
		error = EVUTIL_SOCKET_ERROR();
		if (error == 0)
			error = EIO;
		log_debug("read error file %d", cf->stream);
	}
	client_file_send_read_done(cf->stream, error);
	client_files.erase(cf->stream);
}

static void client_write_callback(bufferevent *, void *);
static void client_write_error_callback(bufferevent *, short, void *);

// A stream the client has opened, with a buffered event reading or writing
// its descriptor.
static void
client_file_add(int stream, const std::string &path, int fd, short what)
{
	auto cf = std::make_unique<client_file>();
	cf->stream = stream;
	cf->path = path;
	cf->fd.reset(fd);
	cf->event.reset(bufferevent_socket_new(proc_event_base(), fd, 0));
	if (cf->event == nullptr)
		fatalx("out of memory");
	if (what == EV_READ)
		bufferevent_setcb(cf->event.get(), client_read_callback,
		    nullptr, client_read_error_callback, cf.get());
	else
		bufferevent_setcb(cf->event.get(), nullptr,
		    client_write_callback, client_write_error_callback,
		    cf.get());
	bufferevent_enable(cf->event.get(), what);
	client_files[stream] = std::move(cf);
}

void
client_read_open(imsg *msg)
{
	if (msg_size(msg) < sizeof(msg_read_open))
		fatalx("bad MSG_READ_OPEN size");
	auto open_msg = msg_fixed<msg_read_open>(msg);
	std::string path = client_file_msg_path(msg, sizeof open_msg);
	int stream = open_msg.stream;
	log_debug("open read file %d %s", stream, path.c_str());

	if (client_files.count(stream) != 0) {
		client_file_send_read_done(stream, EBADF);
		return;
	}

	int fd;
	if (open_msg.fd == -1)
		fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	else if (open_msg.fd == STDIN_FILENO)
		fd = client_file_take_stdio(STDIN_FILENO);
	else {
		fd = -1;
		errno = EBADF;
	}
	if (fd == -1) {
		client_file_send_read_done(stream, errno);
		return;
	}

	client_file_add(stream, path, fd, EV_READ);
}

// While what the client is to write piles up faster than its readers take
// it, the server's messages wait in the server (where a control client that
// falls too far behind is dropped) rather than in this process: reading from
// the server stops until the output has drained.
static constexpr size_t CLIENT_FILE_BACKLOG_MAX = 4 * 1024 * 1024;

static void
client_file_check_backlog()
{
	bool behind = false;
	for (const auto &[stream, cf] : client_files) {
		if (cf->event != nullptr && evbuffer_get_length(
		    bufferevent_get_output(cf->event.get())) >
		    CLIENT_FILE_BACKLOG_MAX)
			behind = true;
	}
	if (client_peer != nullptr)
		proc_pause_peer(client_peer, behind);
}

static void
client_write_callback(bufferevent *, void *arg)
{
	auto *cf = static_cast<client_file *>(arg);

	if (cf->closed) {
		log_debug("file %d closed", cf->stream);
		client_files.erase(cf->stream);
	}
	client_file_check_backlog();
	if (client_exitflag)
		client_try_exit();
}

static void
client_write_error_callback(bufferevent *, short, void *arg)
{
	auto *cf = static_cast<client_file *>(arg);
	int error = EVUTIL_SOCKET_ERROR();
	if (error == 0)
		error = EIO;

	log_debug("write error file %d", cf->stream);
	client_files_write_failed = true;

	// The server still holding the stream learns of the failure as the
	// answer it already understands.
	client_file_send_write_ready(cf->stream, error);

	cf->event.reset();
	cf->fd.reset();
	if (cf->closed)
		client_files.erase(cf->stream);
	client_file_check_backlog();
	if (client_exitflag)
		client_try_exit();
}

void
client_write_open(imsg *msg)
{
	if (msg_size(msg) < sizeof(msg_write_open))
		fatalx("bad MSG_WRITE_OPEN size");
	auto open_msg = msg_fixed<msg_write_open>(msg);
	std::string path = client_file_msg_path(msg, sizeof open_msg);
	int stream = open_msg.stream;
	log_debug("open write file %d %s", stream, path.c_str());

	if (client_files.count(stream) != 0) {
		client_file_send_write_ready(stream, EBADF);
		return;
	}

	int fd;
	if (open_msg.fd == -1) {
		// Without append the old contents go, as when the server
		// writes a file itself.
		int flags = open_msg.flags | O_WRONLY | O_CREAT | O_NONBLOCK |
		    O_CLOEXEC;
		if (~flags & O_APPEND)
			flags |= O_TRUNC;
		fd = open(path.c_str(), flags, 0644);
	} else if (open_msg.fd == STDOUT_FILENO ||
	    open_msg.fd == STDERR_FILENO)
		fd = client_file_take_stdio(open_msg.fd);
	else {
		fd = -1;
		errno = EBADF;
	}
	if (fd == -1) {
		client_file_send_write_ready(stream, errno);
		return;
	}

	client_file_add(stream, path, fd, EV_WRITE);

	client_file_send_write_ready(stream, 0);
}

static client_file *
client_file_known(int stream)
{
	auto it = client_files.find(stream);
	if (it == client_files.end())
		fatalx("unknown stream number");
	return it->second.get();
}

void
client_write_data(imsg *msg)
{
	if (msg_size(msg) < sizeof(msg_write_data))
		fatalx("bad MSG_WRITE size");
	auto hdr = msg_fixed<msg_write_data>(msg);
	client_file *cf = client_file_known(hdr.stream);

	size_t bsize = msg_size(msg) - sizeof hdr;
	log_debug("write %zu to file %d", bsize, cf->stream);
	if (cf->event != nullptr && bsize != 0) {
		bufferevent_write(cf->event.get(), msg->data.data() + sizeof hdr,
		    bsize);
		client_file_check_backlog();
	}
}

void
client_write_close(imsg *msg)
{
	if (msg_size(msg) != sizeof(msg_write_close))
		fatalx("bad MSG_WRITE_CLOSE size");
	auto close_msg = msg_fixed<msg_write_close>(msg);
	client_file *cf = client_file_known(close_msg.stream);
	log_debug("close file %d", cf->stream);

	if (cf->event != nullptr &&
	    evbuffer_get_length(bufferevent_get_output(cf->event.get())) > 0) {
		cf->closed = 1;
		return;
	}
	client_files.erase(cf->stream);
}
