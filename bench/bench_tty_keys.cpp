// The key tree lookup, done for every byte a client's terminal sends: the
// fixed sequences (cursor and function keys, keypad, paste markers) looked
// up whole, a lone character, and a sequence that is only a prefix.
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "terminal/tty.h"
#include "terminal/tty_keys.h"

#include <benchmark/benchmark.h>

namespace {

void
bench_tty_keys_lookup(benchmark::State &state)
{
	if (global_options == nullptr) {
		global_environ = environ_create();
		options_table_create_globals();
	}
	tty t;
	tty_keys_build(&t);
	static const char *inputs[] = {
		"\033[A", "\033OP", "\033[15^", "\033[200~", "a", "\033[1",
		"\033Oq", "\033[6@",
	};
	size_t bytes = 0;
	for (auto _ : state) {
		for (const char *s : inputs) {
			size_t size;
			benchmark::DoNotOptimize(tty_keys_lookup(&t, s,
			    strlen(s), &size));
			bytes += strlen(s);
		}
	}
	state.SetBytesProcessed((int64_t)bytes);
	tty_keys_free(&t);
}
BENCHMARK(bench_tty_keys_lookup);

} // namespace
