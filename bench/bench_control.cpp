// A control client's share of pane output: each read of the pane becomes one
// "%output" line, its bytes escaped through the table. Fed the mixed text
// in the pane reader's 4096-byte pieces.
#include "bench/bench_input.h"
#include "commands/control.h"

#include <benchmark/benchmark.h>

#include <vector>

static void
BM_ControlOutputLine(benchmark::State &state)
{
	const std::string &text = bench_mixed();
	const u_char *p = (const u_char *)text.data();
	std::vector<char> line(control_output_line_max(4096));
	size_t written = 0;

	for (auto _ : state) {
		for (size_t off = 0; off < text.size(); off += 4096) {
			size_t n = std::min<size_t>(4096, text.size() - off);
			written += control_output_line(line.data(), 7, p + off,
			    n);
		}
		benchmark::DoNotOptimize(line.data());
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
	state.counters["out/in"] = (double)written /
	    ((double)state.iterations() * (double)text.size());
}
BENCHMARK(BM_ControlOutputLine);
