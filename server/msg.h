// The messages between a ferl client and its server.
//
// Message numbers, the fixed parts of the bodies, and the checks a receiver
// makes on a body before it trusts it. Every message carries the protocol
// version in the low byte of the header's peer id; the older build speaks the
// same version, so nothing here may change number or layout.
//
// Bodies are host byte order. A "string" body is at least one byte and ends
// with a NUL. Stream bodies start with the int32 stream number.
#pragma once

#include "server/imsg.h"

#include <cstddef>
#include <cstdint>

constexpr int PROTOCOL_VERSION = 8;

enum msgtype : uint32_t {
	MSG_VERSION = 12,

	MSG_IDENTIFY_FLAGS = 100,
	MSG_IDENTIFY_TERM,
	MSG_IDENTIFY_TTYNAME,
	MSG_IDENTIFY_OLDCWD, // unused
	MSG_IDENTIFY_STDIN,
	MSG_IDENTIFY_ENVIRON,
	MSG_IDENTIFY_DONE,
	MSG_IDENTIFY_CLIENTPID,
	MSG_IDENTIFY_CWD,

	MSG_COMMAND = 200,
	MSG_DETACH,
	MSG_DETACH_SIGHUP,
	MSG_EXIT,
	MSG_EXITED,
	MSG_EXITING,
	MSG_LOCK,
	MSG_READY,
	MSG_RESIZE,
	MSG_SHELL,
	MSG_SHUTDOWN,
	MSG_STDERR, // the older build's standard-stream relay
	MSG_STDIN,
	MSG_STDOUT,
	MSG_SUSPEND,
	MSG_UNLOCK,
	MSG_WAKEUP,
	MSG_EXEC,

	MSG_READ_OPEN = 300,
	MSG_READ_DATA,
	MSG_READ_DONE,
	MSG_WRITE_OPEN,
	MSG_WRITE,
	MSG_WRITE_READY,
	MSG_WRITE_CLOSE,
};

// MSG_COMMAND: the argument count, then the arguments, each with its NUL.
struct msg_command {
	int32_t argc;
};

// MSG_READ_OPEN: then the path with its NUL, or nothing for "-".
struct msg_read_open {
	int32_t stream;
	int32_t fd;
};

// MSG_READ_DATA: then the data.
struct msg_read_data {
	int32_t stream;
};

struct msg_read_done {
	int32_t stream;
	int32_t error;
};

// MSG_WRITE_OPEN: then the path with its NUL, or nothing for "-".
struct msg_write_open {
	int32_t stream;
	int32_t fd;
	int32_t flags;
};

// MSG_WRITE: then the data.
struct msg_write_data {
	int32_t stream;
};

struct msg_write_ready {
	int32_t stream;
	int32_t error;
};

struct msg_write_close {
	int32_t stream;
};

// The most data one stream message carries, so that it fits with its stream
// number in one message.
constexpr size_t MSG_STREAM_DATA_MAX = MSG_MAX_BODY - sizeof(int32_t);

// The client refuses a command whose arguments (with their NULs) need more
// than fits one message body beside the count.
constexpr size_t MSG_COMMAND_ARGS_MAX = MSG_MAX_BODY - sizeof(msg_command);

inline size_t
msg_size(const imsg *msg)
{
	return msg->data.size();
}

// True when the body is a string: at least one byte, the last one NUL.
inline bool
msg_is_string(const imsg *msg)
{
	return !msg->data.empty() && msg->data.back() == '\0';
}

inline const char *
msg_string(const imsg *msg)
{
	return reinterpret_cast<const char *>(msg->data.data());
}

// Copies the fixed part of a body that is known to be at least that long.
template <typename T> inline T
msg_fixed(const imsg *msg)
{
	T out;
	__builtin_memcpy(&out, msg->data.data(), sizeof out);
	return out;
}

inline int32_t
msg_int(const imsg *msg)
{
	return msg_fixed<int32_t>(msg);
}
