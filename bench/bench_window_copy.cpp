// Copy mode over a 200x50 pane with a full 50000-line history: a regular
// expression search that has to go through the whole history (its only
// match is on the oldest line), and marking the visible matches again, as
// every scroll with marks on the screen does.
#include "commands/args.h"
#include "modes/window_copy.h"
#include "modes/window_copy_internal.h"
#include "modes/window_mode.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/proc.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/input.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct copy_bench {
	window *w = nullptr;
	window_pane *wp = nullptr;

	copy_bench()
	{
		if (proc_event_base() == nullptr)
			osdep_event_init();
		global_environ = environ_create();
		options_table_create_globals();

		w = window_create(200, 50, 0, 0);
		wp = window_add_pane(w, nullptr, 50000, 0);
		window_add_ref(w, "bench");

		std::string text = "needle42x at the very top\r\n";
		for (int i = 0; i < 49990; i++) {
			text += "line " + std::to_string(i) +
			    " some ordinary output of a build, with words and "
			    "numbers 12345 and paths /usr/lib/x86_64\r\n";
		}
		input_parse_buffer(wp->ictx, (const u_char *)text.data(),
		    text.size());
		window_pane_set_mode(wp, &window_copy_mode, nullptr, nullptr);
	}

	~copy_bench()
	{
		window_remove_ref(w, "bench");
		options_free(global_options);
		options_free(global_s_options);
		options_free(global_w_options);
		environ_free(global_environ);
	}

	window_mode_entry *
	wme()
	{
		return wp->modes.front().get();
	}

	void
	run(std::vector<std::string> argv)
	{
		args a;
		a.argv = std::move(argv);
		a.argc = (int)a.argv.size();
		window_copy_command(wme(), nullptr, nullptr, nullptr, &a,
		    nullptr);
	}
};

void
BM_CopySearchHistory(benchmark::State &state)
{
	copy_bench b;
	window_copy_mode_data *data = window_copy_data(b.wme());
	for (auto _ : state) {
		data->oy = 0;
		data->cx = 0;
		data->cy = 49;
		b.run({ "search-backward", "needle[0-9]+x" });
		if (data->oy != screen_hsize(data->backing))
			state.SkipWithError("not found");
	}
	state.counters["history"] = screen_hsize(data->backing);
}
BENCHMARK(BM_CopySearchHistory)->Unit(benchmark::kMillisecond);

void
BM_CopyRemark(benchmark::State &state)
{
	copy_bench b;
	window_copy_mode_data *data = window_copy_data(b.wme());
	b.run({ "search-backward", "[0-9]+ some" });
	data->oy = 20000;
	for (auto _ : state)
		window_copy_search_marks(b.wme(), true);
	state.counters["matches"] = data->searchcount;
}
BENCHMARK(BM_CopyRemark)->Unit(benchmark::kMicrosecond);

// A motion with marks on the screen: one line up from the top row.
void
BM_CopyScrollWithMarks(benchmark::State &state)
{
	copy_bench b;
	window_copy_mode_data *data = window_copy_data(b.wme());
	options_set_number(b.w->options, "mode-keys", 1);
	b.run({ "search-backward", "[0-9]+ some" });
	for (auto _ : state) {
		data->cy = 0;
		if (data->oy + 1 >= screen_hsize(data->backing))
			data->oy = 100;
		b.run({ "cursor-up" });
	}
	state.counters["matches"] = data->searchcount;
}
BENCHMARK(BM_CopyScrollWithMarks)->Unit(benchmark::kMicrosecond);

} // namespace
