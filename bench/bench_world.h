// A server world for benchmarks: the global option sets and one session of
// windows, as status lines and choosers see them.
#pragma once

#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/proc.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <string>

// A session of n windows of one pane each, the third current and the
// eighth the last one.
inline session *
bench_format_world(const char *name, int n)
{
	if (proc_event_base() == nullptr)
		osdep_event_init();
	global_environ = environ_create();
	options_table_create_globals();

	session *s = session_create(nullptr, name, "/", environ_create(),
	    options_create(global_s_options), nullptr);
	for (int i = 0; i < n; i++) {
		window *w = window_create(80, 24, 0, 0);
		window_set_active_pane(w, window_add_pane(w, nullptr, 2000, 0),
		    0);
		w->name = "window" + std::to_string(i);
		std::string cause;
		session_attach(s, w, i, &cause);
	}
	session_select(s, n > 7 ? 7 : 0);
	session_select(s, n > 3 ? 3 : 0);
	return s;
}

