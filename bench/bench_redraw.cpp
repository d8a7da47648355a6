// A full redraw of a 200x50 client: a window of 16 tiled panes with pane
// status lines at the top of each, the borders between them and the status
// line of a session of 20 windows, into the terminal's output buffer (and
// the same without the pane status lines).
#include "bench/bench_term.h"
#include "bench/bench_world.h"
#include "server/layout.h"
#include "server/server_client.h"
#include "terminal/screen_redraw.h"
#include "terminal/screen_write.h"
#include "terminal/status.h"
#include "terminal/tty.h"

#include <benchmark/benchmark.h>
#include <event2/buffer.h>

#include <clocale>

static void
BM_RedrawFullClient(benchmark::State &state)
{
	setlocale(LC_ALL, "C.UTF-8");
	session *s = bench_format_world("bench-redraw", 20);
	window *w = s->curw->window;
	window_resize(w, 200, 49, 0, 0);
	layout_init(w, w->panes[0]);
	for (int i = 1; i < 16; i++)
		window_add_pane(w, nullptr, 2000, 0);
	options_set_number(w->options, "pane-border-status",
	    state.range(0) ? PANE_STATUS_TOP : PANE_STATUS_OFF);
	layout_set_select(w, (u_int)layout_set_lookup("tiled"));

	// Something in every pane, a line of text on each row.
	for (window_pane *wp : w->panes) {
		screen_write_ctx ctx;
		screen_write_start(&ctx, nullptr, &wp->base);
		for (u_int y = 0; y < screen_size_y(&wp->base); y++) {
			screen_write_cursormove(&ctx, 0, (int)y, false);
			for (u_int x = 0; x < screen_size_x(&wp->base); x++)
				screen_write_putc(&ctx, &grid_default_cell,
				    (u_char)('a' + (x + y) % 26));
		}
		screen_write_stop(&ctx);
	}

	tty_term term;
	bench_ansi_term(&term);
	bench_term_set(&term, TTYC_REV, "\033[7m");

	client *c = new client;
	c->name = "bench";
	c->flags = CLIENT_TERMINAL | CLIENT_ATTACHED;
	c->tty.c = c;
	c->tty.term = &term;
	c->tty.flags = TTY_UTF8;
	c->tty.out.reset(evbuffer_new());
	c->tty.sx = 200;
	c->tty.sy = 50;
	c->session = s;
	c->entry = clients.insert(clients.end(), c);
	s->attached = 1;
	status_update_saved(s);
	status_init(c);
	tty_update_client_offset(c);
	tty_invalidate(&c->tty);

	size_t bytes = 0;
	for (auto _ : state) {
		c->flags |= CLIENT_REDRAW_ALL;
		screen_redraw_screen(c);
		c->flags &= ~CLIENT_REDRAW_ALL;
		evbuffer *b = c->tty.out.get();
		bytes = evbuffer_get_length(b);
		evbuffer_drain(b, bytes);
	}
	state.counters["bytes"] = (double)bytes;

	status_free(c);
	clients.erase(c->entry);
	c->tty.term = nullptr;
	c->session = nullptr;
	delete c;
	s->attached = 0;
	session_destroy(s, 0, "bench");
}
// Argument: pane status lines on (1) or off (0).
BENCHMARK(BM_RedrawFullClient)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
