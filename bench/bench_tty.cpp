// The per-cell terminal output paths: a run of cells drawn on an 80x24
// terminal (cursor motion, attributes unchanged, the bytes into the output
// buffer), and attributes asked for again with nothing changed. The
// terminal's description is made here, so no terminfo database is read.
#include "bench/bench_term.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/server_client.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/tty.h"

#include <benchmark/benchmark.h>
#include <event2/buffer.h>

namespace {

// A client whose terminal is an ANSI terminal of 256 colours, started
// without a descriptor: output stays in the buffer.
struct bench_terminal {
	client c;
	tty_term term;

	bench_terminal()
	{
		global_environ = environ_create();
		options_table_create_globals();
		bench_ansi_term(&term);
		bench_term_set(&term, TTYC_HPA, "\033[%i%p1%dG");
		bench_term_set(&term, TTYC_VPA, "\033[%i%p1%dd");
		c.name = "bench";
		c.tty.c = &c;
		c.tty.term = &term;
		c.tty.flags = TTY_UTF8;
		c.tty.out.reset(evbuffer_new());
		c.tty.sx = 80;
		c.tty.sy = 24;
		tty_invalidate(&c.tty);
		tty_region_off(&c.tty);
	}
	~bench_terminal()
	{
		c.tty.term = nullptr;
		options_free(global_options);
		options_free(global_s_options);
		options_free(global_w_options);
		environ_free(global_environ);
	}
	void
	drain()
	{
		evbuffer *b = c.tty.out.get();
		evbuffer_drain(b, evbuffer_get_length(b));
	}
};

}

static void
BM_TtyCmdCells(benchmark::State &state)
{
	bench_terminal bt;
	window *w = window_create(80, 24, 0, 0);
	window_pane *wp = window_add_pane(w, nullptr, 0, 0);
	window_add_ref(w, "bench");

	const char text[] = "the quick brown fox jumps over the lazy dog, "
	    "again and again and again and again!";
	grid_cell gc = grid_default_cell;
	gc.fg = 2 | COLOUR_FLAG_256;
	tty_ctx ctx = {};
	ctx.wp = wp;
	ctx.cell = &gc;
	ctx.ptr = text;
	ctx.num = sizeof text - 1;
	ctx.orlower = 23;
	u_int y = 0;
	for (auto _ : state) {
		ctx.ocy = y;
		y = (y + 1) % 24;
		tty_cmd_run(tty_cmd::cells, &bt.c.tty, &ctx);
		if (y == 0)
			bt.drain();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)ctx.num);
	window_remove_ref(w, "bench");
}
BENCHMARK(BM_TtyCmdCells);

static void
BM_TtyAttributesUnchanged(benchmark::State &state)
{
	bench_terminal bt;
	window *w = window_create(80, 24, 0, 0);
	window_pane *wp = window_add_pane(w, nullptr, 0, 0);
	window_add_ref(w, "bench");

	grid_cell gc = grid_default_cell;
	gc.fg = 196 | COLOUR_FLAG_256;
	gc.attr = GRID_ATTR_BRIGHT;
	tty_attributes(&bt.c.tty, &gc, wp);
	for (auto _ : state) {
		tty_attributes(&bt.c.tty, &gc, wp);
		benchmark::DoNotOptimize(bt.c.tty.cell);
	}
	bt.drain();
	window_remove_ref(w, "bench");
}
BENCHMARK(BM_TtyAttributesUnchanged);
