// Numbered file streams between the server and a client process.
//
// Commands run in the server, but their output, and files named on the
// command line, belong to the client that asked. Stream 1 is the client's
// standard output, stream 2 its standard error; every file read or written
// for a command gets the next number from 3 up. When the client is attached
// (its terminal belongs to the server's drawing), or there is no client, the
// server reads and writes files itself.
//
// Server side: a client_file belongs to its client's files and holds one
// reference on the client; it starts with one reference of its own and is
// freed when the last goes (client_file_unref). Its callback is called with
// closed 0 as data arrives (the buffer holds all so far and the callee may
// drain it) and exactly once with closed 1 at completion, on a later event
// loop turn, with error 0 or an errno value. A lost client's streams that
// had not completed complete with EINTR: the callback still runs (the
// client is dead then, and must not be printed to) so that it can release
// whatever waits on the stream.
//
// Client side: the same record holds the descriptor the server asked the
// client process to open and the buffered event on it; the records live in
// client_files until the stream ends.
#pragma once

#include "server/event_owner.h"
#include "server/unique_fd.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct client;
struct imsg;

using client_file_cb = void (*)(client *c, const char *path, int error,
    int closed, evbuffer *buffer, void *data);

struct client_file {
	client *c = nullptr;
	int references = 1;
	int stream = 0;
	std::string path;
	unique_evbuffer buffer;

	// Client side; the event goes before the descriptor it watches.
	unique_fd fd;
	unique_bufferevent event;
	int closed = 0;

	int error = 0;
	bool done = false; // completion scheduled

	client_file_cb cb = nullptr;
	void *data = nullptr;
};

// Server side.
client_file *client_file_create(client *c, int stream, client_file_cb cb,
    void *data);
void client_file_unref(client_file *cf);
void client_file_fire_done(client_file *cf);
void client_file_fire_read(client_file *cf);
bool client_file_can_print(client *c);
void client_file_read(client *c, const char *path, client_file_cb cb,
    void *data);
void client_file_write(client *c, const char *path, int flags,
    const void *buf, size_t len, client_file_cb cb, void *data);
// Formats through client_file_vprint.
void client_file_print(client *c, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
void client_file_push(client_file *cf);

// How text reaches a client's standard output and error, and how a stream
// of a client that is not attached is opened: the pieces the two builds do
// differently (the current build's numbered streams, the older build's
// standard-stream relay).
void client_file_vprint(client *c, const char *fmt, va_list ap)
    __attribute__((format(printf, 2, 0)));
void client_file_print_buffer(client *c, const void *buf, size_t len);
void client_file_error(client *c, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
// Reads (fd 0 for standard input, -1 to open the path) or writes (fd 1 for
// standard output, -1 to open the path) a stream through a client that is
// not attached; the stream completes as client_file_read and _write say.
void client_file_read_client(client_file *cf, int fd);
void client_file_write_client(client_file *cf, int fd, int flags,
    const void *buf, size_t len);

// Helpers of both builds' streams. The server's own reads and writes of a
// file at cf->path (an errno value is left in cf->error); the open message
// of a stream (0, or E2BIG or EINVAL); and whether a control client's
// connection holds as much output as it may, the rest waiting in the
// server until the loop passes it on (control_flush).
void client_file_read_direct(client_file *cf);
void client_file_write_direct(client_file *cf, int flags, const void *buf,
    size_t len);
int client_file_send_open(client_file *cf, uint32_t type, const void *fixed,
    size_t fixedlen);
bool client_file_stdio_held(client *c);

// Server side: stream messages from a client (the caller has checked that
// the client is alive). server_client_dispatch_stream takes any stream
// message of the build's protocol and returns false for other types.
bool server_client_dispatch_stream(client *c, imsg *msg);
void server_client_dispatch_read_data(client *c, imsg *msg);
void server_client_dispatch_read_done(client *c, imsg *msg);
void server_client_dispatch_write_ready(client *c, imsg *msg);

// Client side: stream messages from the server, handled before attach.
// client_dispatch_stream takes those of the build's protocol (and the
// other build's, to refuse them) and returns false for other types.
bool client_dispatch_stream(imsg *msg);
void client_read_open(imsg *msg);
void client_write_open(imsg *msg);
void client_write_data(imsg *msg);
void client_write_close(imsg *msg);
// The client process's streams by number.
extern std::map<int, std::unique_ptr<client_file>> client_files;
// Set once writing any stream failed.
extern bool client_files_write_failed;
