// Layout strings from anywhere, applied to a window of four panes. The
// first byte steers: with its low bit set the rest is cell text given the
// right checksum (so the fuzzer gets past it); the next bits choose the
// pane border status line. A refused string must leave the window as it
// was; an accepted one must give every pane a cell of at least one cell
// and write back as it was read.
#include "commands/cmd_queue.h"
#include "server/environ.h"
#include "server/layout.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/proc.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static window *
fuzz_window()
{
	osdep_event_init();
	global_environ = environ_create();
	options_table_create_globals();

	// The window's own reference keeps it alive through notifications.
	window *w = window_create(80, 24, 0, 0);
	window_add_ref(w, "fuzz");
	window_pane *wp = window_add_pane(w, nullptr, 0, 0);
	window_set_active_pane(w, wp, 0);
	layout_init(w, wp);
	for (int i = 0; i < 3; i++)
		window_add_pane(w, nullptr, 0, 0);
	layout_set_select(w, 4);
	return w;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static window *w = fuzz_window();

	if (size == 0)
		return 0;
	u_char steer = data[0];
	std::string text((const char *)data + 1,
	    strnlen((const char *)data + 1, size - 1));
	if (steer & 1) {
		char csum[8];
		snprintf(csum, sizeof csum, "%04hx,",
		    layout_checksum(text.c_str()));
		text.insert(0, csum);
	}
	options_set_number(w->options, "pane-border-status", (steer >> 1) % 3);

	std::string before = layout_dump(w->layout_root);
	int parsed = layout_parse(w, text.c_str());
	cmdq_next(nullptr);	// run the notifications it queued
	if (parsed != 0) {
		if (layout_dump(w->layout_root) != before)
			abort();
		return 0;
	}

	for (window_pane *wp : w->panes) {
		if (wp->layout_cell == nullptr || wp->sx < 1 || wp->sy < 1)
			abort();
	}
	if (w->sx < w->layout_root->sx || w->sy < w->layout_root->sy)
		abort();
	std::string after = layout_dump(w->layout_root);
	parsed = layout_parse(w, after.c_str());
	cmdq_next(nullptr);
	if (parsed != 0 || layout_dump(w->layout_root) != after)
		abort();
	return 0;
}
