// UTF-8 assembly and width lookup over a MiB of mixed text, as pane output
// feeds them: mostly ASCII, some accented and CJK characters, an emoji and
// the odd broken sequence.
#include "terminal/utf8.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <string>

static const std::string &
bench_utf8_text()
{
	static std::string text;
	if (text.empty()) {
		const char *pieces[] = {
			"plain ascii output of a build log line ",
			"caf\xc3\xa9 na\xc3\xafve ",
			"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97 ",
			"\xf0\x9f\x98\x80 ",
			"\xe4" "AB ",
			"\r\n",
		};
		for (size_t i = 0; text.size() < 1024 * 1024; i++)
			text += pieces[i % (sizeof pieces / sizeof pieces[0])];
	}
	return text;
}

static void
BM_Utf8Assemble(benchmark::State &state)
{
	setlocale(LC_ALL, "C.UTF-8");
	const std::string &text = bench_utf8_text();
	for (auto _ : state) {
		utf8_data ud;
		utf8_state more = UTF8_ERROR;
		u_int columns = 0;
		for (unsigned char ch : text) {
			if (more == UTF8_MORE)
				more = utf8_append(&ud, ch);
			else
				more = utf8_open(&ud, ch);
			if (more == UTF8_DONE)
				columns += ud.width;
		}
		benchmark::DoNotOptimize(columns);
	}
	state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Utf8Assemble);

static void
BM_Utf8Width(benchmark::State &state)
{
	setlocale(LC_ALL, "C.UTF-8");
	const std::string &text = bench_utf8_text();
	for (auto _ : state)
		benchmark::DoNotOptimize(utf8_cstrwidth(text));
	state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Utf8Width);
