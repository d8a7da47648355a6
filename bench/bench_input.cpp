// Pane output through the parser into a screen, as a pane's reads feed it
// (4096 bytes at a time), with a 50000-line history limit: plain ASCII,
// SGR-heavy coloured text, dense UTF-8 with wide characters, and a mix such
// as a busy terminal shows, each into an 80x24 and a 200x50 screen, and
// the dense real output (bench_dense.h) into 200x50.
// Reported as bytes per second. Each case runs again with a terminal
// watching (an observer of the commands, standing in for an attached
// client), so that sending what changed is counted too.
#include "bench/bench_input.h"

#include <benchmark/benchmark.h>

#include <clocale>

namespace {

void
bench_replay(benchmark::State &state, const std::string &text,
    bool watched = false)
{
	setlocale(LC_ALL, "C.UTF-8");
	bench_pane bp(state.range(0), state.range(1));
	input_ctx *ictx = input_init(&bp);
	screen_write_watch old{};
	if (watched)
		old = screen_write_set_observer({ bench_input_watch, nullptr });

	for (auto _ : state)
		bench_input_feed(ictx, text);
	state.SetBytesProcessed(state.iterations() * text.size());
	if (watched)
		screen_write_set_observer(old);
	input_free(ictx);
}

// Each case runs unwatched and watched: a pane some client shows pays for
// the commands that send its changes, a detached one does not.
void
BM_InputAscii(benchmark::State &state)
{
	bench_replay(state, bench_ascii());
}

void
BM_InputAsciiWatched(benchmark::State &state)
{
	bench_replay(state, bench_ascii(), true);
}

void
BM_InputSgr(benchmark::State &state)
{
	bench_replay(state, bench_sgr());
}

void
BM_InputSgrWatched(benchmark::State &state)
{
	bench_replay(state, bench_sgr(), true);
}

void
BM_InputUtf8(benchmark::State &state)
{
	bench_replay(state, bench_utf8());
}

void
BM_InputUtf8Watched(benchmark::State &state)
{
	bench_replay(state, bench_utf8(), true);
}

void
BM_InputMixed(benchmark::State &state)
{
	bench_replay(state, bench_mixed());
}

void
BM_InputMixedWatched(benchmark::State &state)
{
	bench_replay(state, bench_mixed(), true);
}

void
BM_InputDense(benchmark::State &state)
{
	bench_replay(state, bench_dense());
}

void
BM_InputDenseWatched(benchmark::State &state)
{
	bench_replay(state, bench_dense(), true);
}

} // namespace

BENCHMARK(BM_InputAscii)->Args({ 80, 24 })->Args({ 200, 50 });
BENCHMARK(BM_InputAsciiWatched)->Args({ 80, 24 })->Args({ 200, 50 });
BENCHMARK(BM_InputSgr)->Args({ 80, 24 })->Args({ 200, 50 });
BENCHMARK(BM_InputSgrWatched)->Args({ 80, 24 })->Args({ 200, 50 });
BENCHMARK(BM_InputUtf8)->Args({ 80, 24 })->Args({ 200, 50 });
BENCHMARK(BM_InputUtf8Watched)->Args({ 80, 24 })->Args({ 200, 50 });
BENCHMARK(BM_InputMixed)->Args({ 80, 24 })->Args({ 200, 50 });
BENCHMARK(BM_InputMixedWatched)->Args({ 80, 24 })->Args({ 200, 50 });
BENCHMARK(BM_InputDense)->Args({ 200, 50 });
BENCHMARK(BM_InputDenseWatched)->Args({ 200, 50 });
