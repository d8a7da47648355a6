// The older build's standard-stream relay.
//
// The client process relays its standard input, output and error to the
// server in fixed-size blocks (MSG_STDIN, MSG_STDOUT, MSG_STDERR): a signed
// 64-bit count of valid bytes, then 8192 bytes of data, 8200 bytes whatever
// the count. In MSG_STDIN a count of 0 means end of file and a negative one
// a read error; an empty MSG_STDIN from the server asks the client to start
// sending its standard input.
//
// On the server each client keeps a buffer per stream (client::stdout_data,
// stderr_data, stdin_data). Writers append and push; a block the connection
// refuses stays in the buffer and is tried again on the next loop turn,
// holding a reference on the client until then. Standard input goes to one
// consumer at a time (server_set_stdin_callback).
#pragma once

#include "server/server_client.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct evbuffer;
struct imsg;

constexpr size_t RELAY_DATA_MAX = 8192;

struct msg_stdio_block {
	int64_t size;
	char data[RELAY_DATA_MAX];
};
static_assert(sizeof(msg_stdio_block) == 8200);

// Copies the first bytes of evb, at most RELAY_DATA_MAX, into block (the
// rest of its data zeroed) and returns how many; evb keeps them.
size_t relay_block_fill(msg_stdio_block *block, evbuffer *evb);
// The block a message carries: false when the message is malformed, its
// body of another length than a block or its count above RELAY_DATA_MAX or,
// unless negative_ok (standard input, where it is a read error), below 0.
bool relay_block_get(const imsg *msg, msg_stdio_block *block,
    bool negative_ok);

// Server side.
void server_client_push_stdout(client *c);
void server_client_push_stderr(client *c);
// The client's relay buffers, made the first time.
evbuffer *server_client_stdout(client *c);
evbuffer *server_client_stderr(client *c);
evbuffer *server_client_stdin(client *c);
// Makes cb the consumer of the client's standard input: 0, or -1 with
// *cause ("no client with stdin", "stdin is a tty", "stdin in use").
int server_set_stdin_callback(client *c, client_stdin_cb cb, void *data,
    std::string *cause);
// Lets go of the consumer and of the reference it held.
void server_clear_stdin_callback(client *c);
