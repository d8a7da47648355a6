// Status-line expansion as every redraw does it: the default status-format
// lines, expanded with strftime for a session of 20 windows, on a fresh
// tree each time; and the filling of one tree alone.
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

// A session of n windows of one pane each, the third current and the
// eighth the last one.
static session *
bench_format_world(const char *name, int n)
{
	if (proc_event_base() == nullptr)
		osdep_event_init();
	global_environ = environ_create();
	options_table_create_globals();

	session *s = session_create(nullptr, name, "/", environ_create(),
	    options_create(global_s_options), nullptr);
	for (int i = 0; i < n; i++) {
		window *w = window_create(80, 24, 0, 0);
		window_set_active_pane(w, window_add_pane(w, nullptr, 2000, 0),
		    0);
		w->name = "window" + std::to_string(i);
		std::string cause;
		session_attach(s, w, i, &cause);
	}
	session_select(s, n > 7 ? 7 : 0);
	session_select(s, n > 3 ? 3 : 0);
	return s;
}

static void
BM_FormatStatusLines(benchmark::State &state)
{
	session *s = bench_format_world("bench", 20);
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

// One tree filled for a session, window and pane: the fixed cost of every
// loop pass and every chooser line.
static void
BM_FormatTreeOneWindow(benchmark::State &state)
{
	session *s = bench_format_world("bench-one", 1);
	for (auto _ : state) {
		format_tree *ft = format_create(nullptr, nullptr,
		    FORMAT_TAG_NONE, 0);
		format_defaults(ft, nullptr, s, nullptr, nullptr);
		format_free(ft);
	}
	session_destroy(s, 0, "bench");
}
BENCHMARK(BM_FormatTreeOneWindow);
