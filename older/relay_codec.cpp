// The relay's block: a count, then a fixed-size data area.
#include "older/relay.h"

#include "server/imsg.h"
#include "server/msg.h"

#include <event2/buffer.h>

#include <cstring>

size_t
relay_block_fill(msg_stdio_block *block, evbuffer *evb)
{
	size_t size = evbuffer_get_length(evb);
	if (size > RELAY_DATA_MAX)
		size = RELAY_DATA_MAX;
	// The unused tail goes out too: it must not carry old memory.
	memset(block->data + size, 0, RELAY_DATA_MAX - size);
	evbuffer_copyout(evb, block->data, size);
	block->size = (int64_t)size;
	return size;
}

bool
relay_block_get(const imsg *msg, msg_stdio_block *block, bool negative_ok)
{
	if (msg_size(msg) != sizeof *block)
		return false;
	memcpy(block, msg->data.data(), sizeof *block);
	if (block->size > (int64_t)RELAY_DATA_MAX)
		return false;
	return block->size >= 0 || negative_ok;
}
