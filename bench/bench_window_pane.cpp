// The pane read path as a busy program drives it: output arrives in the
// read watermark's pieces and goes through the pane's parser into an 80x24
// screen with a 50000-line history; with a pipe open each byte is also
// copied to it once.
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/proc.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <benchmark/benchmark.h>
#include <event2/buffer.h>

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

	evbuffer *evb = evbuffer_new();
	for (auto _ : state) {
		evbuffer_add(evb, text.data(), text.size());
		window_pane_read(wp, evb);
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)text.size());

	evbuffer_free(evb);
	window_remove_ref(w, "bench");
	options_free(global_options);
	options_free(global_s_options);
	options_free(global_w_options);
	environ_free(global_environ);
}
BENCHMARK(BM_WindowPaneRead);
