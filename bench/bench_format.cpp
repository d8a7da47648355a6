// Status-line expansion as every redraw does it: the default status-format
// lines, expanded with strftime for a session of 20 windows, on a fresh
// tree each time; and the filling of one tree alone.
#include "bench/bench_world.h"
#include "commands/format.h"
#include "server/options.h"
#include "server/session.h"

#include <benchmark/benchmark.h>

#include <string>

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
