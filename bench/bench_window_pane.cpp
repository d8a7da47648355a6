// The pane read path as a busy program drives it: output arrives in the
// read size's pieces in the pane's read buffer and goes through the pane's
// parser into an 80x24 screen with a 50000-line history. (The whole path
// from a program writing into a pseudo-terminal is tests/tools/pane_intake.)
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/proc.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

static void
BM_WindowPaneRead(benchmark::State &state)
{
	if (proc_event_base() == nullptr)
		osdep_event_init();
	global_environ = environ_create();
	options_table_create_globals();

	window *w = window_create(80, 24, 0, 0);
	window_pane *wp = window_add_pane(w, nullptr, 50000, 0);
	window_add_ref(w, "bench");

	std::string text;
	for (int i = 0; text.size() < WINDOW_PANE_READ_MAX; i++) {
		text += "line " + std::to_string(i) +
		    " \x1b[1;32mgreen\x1b[0m and some plain text to fill it\r\n";
	}
	text.resize(WINDOW_PANE_READ_MAX);

	wp->event.buf.reset(new u_char[WINDOW_PANE_READ_MAX]);
	for (auto _ : state) {
		memcpy(wp->event.buf.get(), text.data(), text.size());
		wp->event.len = text.size();
		window_pane_read(wp);
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)text.size());

	window_remove_ref(w, "bench");
	options_free(global_options);
	options_free(global_s_options);
	options_free(global_w_options);
	environ_free(global_environ);
}
BENCHMARK(BM_WindowPaneRead);
