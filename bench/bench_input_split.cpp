// UTF-8 text whose characters are cut by the ends of the reads: a pane read
// two bytes at a time, so that every character of more than one byte is
// assembled byte by byte through the parser's state table and its handler
// for bytes with the top bit set, rather than taken whole. Reported as
// bytes per second, into an 80x24 screen.
#include "bench/bench_input.h"

#include <benchmark/benchmark.h>

#include <clocale>

namespace {

void
BM_InputUtf8Split(benchmark::State &state)
{
	setlocale(LC_ALL, "C.UTF-8");
	// A quarter of the usual text: two-byte reads are slow to go through.
	const std::string text = bench_utf8().substr(0, 1024 * 1024);
	bench_pane bp(80, 24);
	input_ctx *ictx = input_init(&bp);
	const u_char *p = (const u_char *)text.data();

	for (auto _ : state) {
		for (size_t off = 0; off < text.size(); off += 2) {
			size_t n = text.size() - off < 2 ? text.size() - off : 2;
			input_parse_buffer(ictx, p + off, n);
		}
	}
	state.SetBytesProcessed(state.iterations() * text.size());
	input_free(ictx);
}

} // namespace

BENCHMARK(BM_InputUtf8Split);
