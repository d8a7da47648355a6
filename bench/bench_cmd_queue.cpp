// The command queue as the server loop runs it: every loop turn runs the
// global queue, usually empty, and a burst of callback items now and then.
#include "commands/cmd_queue.h"

#include <benchmark/benchmark.h>

static void
BM_CmdqNextEmpty(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(cmdq_next(nullptr));
}
BENCHMARK(BM_CmdqNextEmpty);

static cmd_retval
bench_cmdq_callback(cmdq_item *, void *data)
{
	++*static_cast<int *>(data);
	return CMD_RETURN_NORMAL;
}

static void
BM_CmdqRunCallbacks(benchmark::State &state)
{
	int ran = 0;
	for (auto _ : state) {
		for (int i = 0; i < 100; i++)
			cmdq_append(nullptr, cmdq_get_callback(
			    bench_cmdq_callback, &ran));
		benchmark::DoNotOptimize(cmdq_next(nullptr));
	}
	state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CmdqRunCallbacks);
