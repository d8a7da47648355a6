// Replays a benchmark text or standard input into a screen and prints every
// line the grid holds, history included: each line's fields and a digest of
// its cells as read back (not how they are stored), then the visible rows'
// text. For checking that a change to the grid leaves every line as it was:
// run it before and after and compare. The text goes in pieces of varying
// sizes, so that runs are split where the pane's reads would split them.
// -p gives the pieces one size (1 for a byte at a time, 0 for the whole text
// in one piece) instead.
// Usage: grid_dump [-x columns] [-y rows] [-h history] [-p piece] [-t text]
//     [< bytes]
#include "bench/bench_input.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

static uint64_t
grid_dump_mix(uint64_t h, uint64_t v)
{
	return (h ^ v) * 1099511628211ULL;
}

static uint64_t
grid_dump_line(const grid_line *gl)
{
	uint64_t h = 14695981039346656037ULL;
	for (u_int x = 0; x < gl->cellsize(); x++) {
		grid_cell gc;
		grid_get_cell1(gl, x, &gc);
		h = grid_dump_mix(h, gc.attr | (uint64_t)gc.flags << 16 |
		    (uint64_t)gc.data.size << 24 | (uint64_t)gc.data.width << 32);
		h = grid_dump_mix(h, (uint32_t)gc.fg | (uint64_t)(uint32_t)gc.bg << 32);
		h = grid_dump_mix(h, (uint32_t)gc.us);
		for (u_int i = 0; i < gc.data.size; i++)
			h = grid_dump_mix(h, gc.data.data[i]);
	}
	return h;
}

int
main(int argc, char **argv)
{
	u_int sx = 80, sy = 24, hlimit = 2000;
	const char *name = nullptr;
	long piece = -1;
	int opt;

	setlocale(LC_ALL, "C.UTF-8");
	while ((opt = getopt(argc, argv, "h:p:t:x:y:")) != -1) {
		switch (opt) {
		case 'h':
			hlimit = strtoul(optarg, nullptr, 10);
			break;
		case 'p':
			piece = strtol(optarg, nullptr, 10);
			break;
		case 't':
			name = optarg;
			break;
		case 'x':
			sx = strtoul(optarg, nullptr, 10);
			break;
		case 'y':
			sy = strtoul(optarg, nullptr, 10);
			break;
		default:
			fprintf(stderr, "usage: grid_dump [-x columns] [-y rows] "
			    "[-h history] [-p piece] [-t text]\n");
			return 1;
		}
	}
	if (sx == 0 || sy == 0 || sx > 10000 || sy > 10000) {
		fprintf(stderr, "grid_dump: size must be 1 to 10000\n");
		return 1;
	}

	std::string text;
	if (name != nullptr) {
		const std::string *t = bench_input_text(name);
		if (t == nullptr) {
			fprintf(stderr, "grid_dump: no text %s\n", name);
			return 1;
		}
		text = *t;
	} else {
		char buf[65536];
		ssize_t n;
		while ((n = read(STDIN_FILENO, buf, sizeof buf)) > 0)
			text.append(buf, n);
	}

	bench_pane bp(sx, sy, hlimit);
	input_ctx *ictx = input_init(&bp);
	size_t step = 1;
	for (size_t at = 0; at < text.size(); at += step) {
		if (piece == 0)
			step = text.size();
		else if (piece > 0)
			step = piece;
		else
			step = step * 7 % 4093 + 1;
		step = std::min(step, text.size() - at);
		input_parse_buffer(ictx, (const u_char *)text.data() + at, step);
	}

	const grid *gd = bp.s.grid;
	printf("hsize %u hscrolled %u cursor %u,%u\n", gd->hsize,
	    gd->hscrolled, bp.s.cx, bp.s.cy);
	for (u_int y = 0; y < gd->hsize + gd->sy; y++) {
		const grid_line *gl = &gd->linedata[y];
		printf("%u flags %x used %u size %u extd %u dead %u %016llx\n", y,
		    gl->flags, gl->cellused, gl->cellsize(), gl->extdsize(),
		    gl->extddead, (unsigned long long)grid_dump_line(gl));
	}
	for (u_int y = 0; y < gd->sy; y++) {
		printf("%u \"%s\"\n", y, grid_string_cells(gd, 0, gd->hsize + y,
		    gd->sx, nullptr, false, false, false).c_str());
	}
	input_free(ictx);
	return 0;
}
