// Option lookup as redraws do it: a session set that holds little, read
// through to the global set.
#include "server/options.h"
#include "server/options_table.h"

#include <benchmark/benchmark.h>

static void
BM_OptionsGetThroughParent(benchmark::State &state)
{
	options_table_create_globals();
	options *session = options_create(global_s_options);
	options_set_number(session, "base-index", 1);

	for (auto _ : state) {
		benchmark::DoNotOptimize(options_get_number(session,
		    "status-left-length"));
		benchmark::DoNotOptimize(options_get_style(session,
		    "status-style"));
		benchmark::DoNotOptimize(options_get_string(session,
		    "status-left"));
	}
	state.SetItemsProcessed(state.iterations() * 3);

	options_free(session);
	options_free(global_options);
	options_free(global_s_options);
	options_free(global_w_options);
}
BENCHMARK(BM_OptionsGetThroughParent);
