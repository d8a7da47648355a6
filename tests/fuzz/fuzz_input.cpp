// Arbitrary pane output through the escape-sequence parser into a screen,
// with resizes mixed in. Besides crashes and sanitizer reports it checks
// that the terminal commands sent describe the grid exactly (a toy terminal
// replaying them must hold the same cells).
//
// Input: two bytes give the starting size; then a byte n below 0xf0 feeds
// the next n bytes as one read, and 0xf0 or above resizes to the size in
// the next two bytes.
#include "tests/support/headless.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	setlocale(LC_ALL, "C.UTF-8");
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2)
		return 0;
	headless_pane hp(1 + data[0] % 100, 1 + data[1] % 40, 50);
	size_t off = 2;

	while (off < size) {
		uint8_t op = data[off++];
		if (op >= 0xf0) {
			if (size - off < 2)
				break;
			u_int sx = 1 + data[off] % 120, sy = 1 + data[off + 1] % 50;
			off += 2;
			screen_resize(&hp.s, sx, sy, op & 1);
			hp.toy = toy_terminal(sx, sy);
			hp.toy.redraw(&hp.s);
			continue;
		}
		size_t n = op < size - off ? op : size - off;
		if (n == 0)
			continue;
		hp.feed(std::string_view((const char *)data + off, n));
		off += n;

		std::string differs = hp.terminal_differs();
		if (!differs.empty()) {
			fprintf(stderr, "terminal differs: %s\n", differs.c_str());
			abort();
		}
	}
	return 0;
}
