// Replays one of the benchmark texts through the parser into a screen with a
// 50000-line history, for counting instructions (scripts/count-instructions
// runs it under callgrind) or timing by hand. The text is fed once to warm
// up (history filled to its limit, run pools and caches grown), then once
// more in input_replay_measure, the only function callgrind is told to
// count. With "watched", a terminal watches the pane (the write context
// sends what changed, as to an attached client).
// -h sets the history limit (a real pane's is 2000).
// Usage: input_replay [-h history] ascii|sgr|utf8|mixed|dense
//     [columns rows [watched]]
#include "bench/bench_input.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Not inlined, so that callgrind can count exactly this.
__attribute__((noinline)) void
input_replay_measure(input_ctx *ictx, const std::string &text)
{
	bench_input_feed(ictx, text);
}

int
main(int argc, char **argv)
{
	u_int hlimit = 50000;
	int opt;
	bool bad = false;
	while ((opt = getopt(argc, argv, "h:")) != -1) {
		if (opt == 'h')
			hlimit = strtoul(optarg, nullptr, 10);
		else
			bad = true;
	}
	argc -= optind - 1;
	argv += optind - 1;

	const std::string *text = argc > 1 ? bench_input_text(argv[1]) : nullptr;
	u_int sx = argc > 3 ? strtoul(argv[2], nullptr, 10) : 80;
	u_int sy = argc > 3 ? strtoul(argv[3], nullptr, 10) : 24;
	if (bad || text == nullptr || sx == 0 || sy == 0 || sx > 10000 ||
	    sy > 10000) {
		fprintf(stderr, "usage: input_replay [-h history] "
		    "ascii|sgr|utf8|mixed|dense [columns rows [watched]]\n");
		return 1;
	}

	setlocale(LC_ALL, "C.UTF-8");
	if (argc > 4 && strcmp(argv[4], "watched") == 0)
		screen_write_set_observer({ bench_input_watch, nullptr });
	bench_pane bp(sx, sy, hlimit);
	input_ctx *ictx = input_init(&bp);

	bench_input_feed(ictx, *text);
	auto start = std::chrono::steady_clock::now();
	input_replay_measure(ictx, *text);
	std::chrono::duration<double> took =
	    std::chrono::steady_clock::now() - start;

	printf("%zu bytes in %.3f s (%.1f MB/s)\n", text->size(), took.count(),
	    text->size() / took.count() / 1e6);
	input_free(ictx);
	return 0;
}
