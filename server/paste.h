// Paste buffers: byte strings copied from panes, read from files or set by
// commands, kept by the server to paste back.
//
// Buffers are found by name and walked newest first. A buffer added without
// a name is automatic: it is named from a prefix and a counter ("buffer0",
// "buffer1", ...) and only automatic buffers count against the buffer-limit
// server option, the oldest going first. The server owns every buffer; a
// buffer pointer stays valid until that buffer is freed, replaced by one of
// the same name, or dropped by the limit.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

struct paste_buffer {
	std::string data;	// any bytes, never empty
	std::string name;
	time_t created;
	bool automatic;
	u_int order;	// larger is newer
};

const char *paste_buffer_name(paste_buffer *pb);
u_int paste_buffer_order(paste_buffer *pb);
time_t paste_buffer_created(paste_buffer *pb);
// size may be null.
const char *paste_buffer_data(paste_buffer *pb, size_t *size);

// Null gives the newest buffer, a buffer the next older one.
paste_buffer *paste_walk(paste_buffer *pb);
paste_buffer *paste_get_top(const char **name);
paste_buffer *paste_get_name(const char *name);
void paste_free(paste_buffer *pb);

// Adds data as an automatic buffer named prefix (null: "buffer") and a
// counter. Empty data adds nothing.
void paste_add(const char *prefix, std::string data);
// Returns 0, or -1 with *cause set when cause is not null.
int paste_rename(const char *oldname, const char *newname,
    std::string *cause);
// Stores data under name (null: as paste_add), replacing a buffer of that
// name; the buffer becomes the newest. Empty data stores nothing.
int paste_set(std::string data, const char *name, std::string *cause);
// The start of the data, made printable, for lists.
std::string paste_make_sample(paste_buffer *pb);
