// Reading a client's terminal: bytes to keys.
//
// What a terminal sends (characters, UTF-8, escape sequences for named and
// modified keys, mouse and focus reports, bracketed-paste markers and the
// replies to the queries sent when it starts) is parsed from the terminal's
// input buffer one key at a time and handed to the client's key handling
// (server_client_handle_key). Known sequences live in a ternary search tree
// per terminal, built from fixed sequences, the keys of the terminal's
// description and the user-keys option. A sequence that may still be
// incomplete waits escape-time milliseconds for the rest.
//
// Parsing allocates nothing per byte and formats no log line unless logging
// is on. Typed text never reaches the log: a named key is logged by name,
// anything else as "key" with its length.
#pragma once

#include "commands/key_code.h"
#include "terminal/mouse_event.h"

#include <sys/types.h>

#include <cstddef>
#include <memory>

struct tty;

// One node of the key tree: smaller and larger bytes to the sides, the
// tree of the following byte below. KEYCODE_UNKNOWN on a node that only
// continues longer sequences.
struct tty_key {
	u_char ch = 0;
	key_code key = KEYCODE_UNKNOWN;
	std::unique_ptr<tty_key> left;
	std::unique_ptr<tty_key> right;
	std::unique_ptr<tty_key> next;
};

// One key read from a terminal, with its mouse data.
struct key_event {
	key_code key = KEYCODE_NONE;
	mouse_event m;
};

// Rebuilds the terminal's key tree: the fixed sequences, the keys of its
// description, then the user-keys option.
void tty_keys_build(tty *tty);
void tty_keys_add(tty *tty, const char *s, key_code key);
void tty_keys_free(tty *tty);
// Parses the next key, reply or report from the input buffer: 1 when
// something was consumed (call again), 0 when the buffer is empty or holds
// only the start of a sequence.
int tty_keys_next(tty *tty);
// The terminal's read event: reads what is there and parses it.
void tty_keys_read_callback(int fd, short events, void *arg);

// The key for one sequence found in the tree, for tests: the key and its
// size, or KEYCODE_UNKNOWN.
key_code tty_keys_lookup(tty *tty, const char *buf, size_t len,
    size_t *size);
