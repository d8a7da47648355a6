// Message framing on arbitrary bytes from a peer: whole messages are taken
// out, a bad header is refused, and nothing reads past what arrived.
#include "server/imsg.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	imsgbuf ib;
	imsg_init(&ib, -1);

	size_t at = 0;
	while (at < size) {
		// Arrive in pieces, as reads would.
		size_t n = std::min<size_t>(size - at, 1 + data[at] * 97u);
		ib.rbuf.insert(ib.rbuf.end(), data + at, data + at + n);
		at += n;

		imsg msg;
		ssize_t got;
		while ((got = imsg_get(&ib, &msg)) > 0) {
			if (msg.data.size() != (size_t)got - MSG_HEADER_SIZE)
				__builtin_trap();
		}
		if (got == -1)
			return 0;
	}
	return 0;
}
