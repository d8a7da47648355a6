// Status-line expansion as every redraw does it: the default status-format
// lines, expanded with strftime for a session of 20 windows, on a fresh
// tree each time.
#include "commands/format.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/proc.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <benchmark/benchmark.h>

#include <string>

static void
BM_FormatStatusLines(benchmark::State &state)
{
	if (proc_event_base() == nullptr)
		osdep_event_init();
	global_environ = environ_create();
	options_table_create_globals();

	session *s = session_create(nullptr, "bench", "/", environ_create(),
	    options_create(global_s_options), nullptr);
	for (int i = 0; i < 20; i++) {
		window *w = window_create(80, 24, 0, 0);
		window_set_active_pane(w, window_add_pane(w, nullptr, 2000, 0),
		    0);
		w->name = "window" + std::to_string(i);
		std::string cause;
		session_attach(s, w, i, &cause);
	}
	session_select(s, 7);
	session_select(s, 3);

	options_entry *o = options_get(s->options, "status-format");
	const std::string left = options_array_get(o, 0)->string;
	const std::string panes = options_array_get(o, 1)->string;

	size_t bytes = 0;
	for (auto _ : state) {
		format_tree *ft = format_create(nullptr, nullptr,
		    FORMAT_TAG_NONE, FORMAT_STATUS);
		format_defaults(ft, nullptr, s, nullptr, nullptr);
		std::string line = format_expand_time(ft, left);
		std::string second = format_expand_time(ft, panes);
		bytes += line.size() + second.size();
		benchmark::DoNotOptimize(line);
		format_free(ft);
	}
	state.SetBytesProcessed((int64_t)bytes);

	session_destroy(s, 0, "bench");
}
BENCHMARK(BM_FormatStatusLines);
