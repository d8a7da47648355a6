// Pane output read whole and a byte per read must end the same: the
// parser's short paths (text, UTF-8 characters, controls, whole control
// sequences) must do exactly what its state machine does byte by byte.
// The screen, its history, the replies and requests to the pane and what
// the parser keeps for what comes next (the cell, the last character) are
// compared.
//
// Input: two bytes give the size; the rest is the output.
#include "tests/support/grid_differs.h"
#include "tests/support/headless.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	setlocale(LC_ALL, "C.UTF-8");
	return 0;
}

// Where two panes differ; empty when they do not.
static std::string
fuzz_differs(headless_pane &a, headless_pane &b)
{
	if (a.dump() != b.dump())
		return "screen";
	if (a.replies != b.replies || a.events != b.events)
		return "replies";
	const grid_cell &ca = a.ictx->cell.cell, &cb = b.ictx->cell.cell;
	if (!grid_cells_equal(&ca, &cb) || ca.us != cb.us ||
	    a.ictx->last != b.ictx->last || a.ictx->state != b.ictx->state)
		return "parser";
	return grid_differs(a.s.grid, b.s.grid);
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2 || size > 4096)
		return 0;
	u_int sx = 1 + data[0] % 60, sy = 1 + data[1] % 20;
	std::string_view text((const char *)data + 2, size - 2);

	headless_pane whole(sx, sy, 10), bytes(sx, sy, 10);
	whole.feed(text);
	for (char c : text)
		bytes.feed(std::string_view(&c, 1));

	std::string differs = fuzz_differs(whole, bytes);
	if (!differs.empty()) {
		fprintf(stderr, "whole and byte at a time differ: %s\n",
		    differs.c_str());
		abort();
	}
	return 0;
}
