// Drawing the default status line as every status redraw does: the first
// status-format line of a session of 20 windows, expanded once, drawn with
// its ranges over a 200-column client's status screen in the status style.
#include "bench/bench_world.h"
#include "commands/format.h"
#include "terminal/format_draw.h"
#include "terminal/screen_write.h"
#include "terminal/style.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <string>

static void
BM_FormatDrawStatusLine(benchmark::State &state)
{
	setlocale(LC_ALL, "C.UTF-8");
	session *s = bench_format_world("bench-draw", 20);
	options_entry *o = options_get(s->options, "status-format");
	format_tree *ft = format_create(nullptr, nullptr, FORMAT_TAG_NONE,
	    FORMAT_STATUS);
	format_defaults(ft, nullptr, s, nullptr, nullptr);
	const std::string line = format_expand_time(ft,
	    options_array_get(o, 0)->string);
	format_free(ft);

	grid_cell gc;
	style_apply(&gc, s->options, "status-style");
	screen status;
	screen_init(&status, 200, 1, 0);
	style_ranges ranges;
	for (auto _ : state) {
		screen_write_ctx ctx;
		screen_write_start(&ctx, nullptr, &status);
		screen_write_cursormove(&ctx, 0, 0, false);
		ranges.clear();
		format_draw(&ctx, &gc, 200, line, &ranges);
		screen_write_stop(&ctx);
		benchmark::DoNotOptimize(ranges.data());
	}
	state.SetBytesProcessed((int64_t)(state.iterations() * line.size()));
	screen_free(&status);
	session_destroy(s, 0, "bench");
}
BENCHMARK(BM_FormatDrawStatusLine);
