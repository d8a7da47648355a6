// What the paste buffer commands share: the buffer a command works on, the
// one its -b names or else the newest. Buffers belong to the server
// (server/paste.h); a pointer found here is valid until buffers change.
#pragma once

struct cmdq_item;
struct paste_buffer;

// The buffer named bufname, or with bufname null the newest (*pb null when
// there are none). False, with "no buffer %s" reported, when bufname names
// no buffer.
bool cmd_buffer_find(cmdq_item *item, const char *bufname,
    paste_buffer **pb);
