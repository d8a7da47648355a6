// Pane output for measuring the parser and the screen behind it: a pane
// that wants nothing beyond its screen (80x24 or any size, with a
// 50000-line history limit), and 4 MiB texts of the kinds a busy terminal
// sees: plain ASCII, SGR-heavy coloured text (a colour change every few
// characters), dense UTF-8 with wide characters, a mix of them, and the
// dense real output of bench_dense.h. Shared
// by the benchmarks and the instruction-counting replay tool, so that both
// measure the same bytes.
#pragma once

#include "bench/bench_dense.h"
#include "terminal/input.h"
#include "terminal/input_pane.h"
#include "terminal/screen.h"
#include "terminal/screen_write.h"

#include <cstring>
#include <string>

// Where the watcher puts what it read, so that reading it is not optimised
// away.
inline volatile char bench_input_kept;

class bench_pane : public input_pane {
public:
	screen s;

	bench_pane(u_int sx, u_int sy, u_int hlimit = 50000)
	{
		screen_init(&s, sx, sy, hlimit);
	}
	~bench_pane() override { screen_free(&s); }

	window_pane *pane() override { return nullptr; }
	u_int id() override { return 0; }
	screen *base() override { return &s; }
	bool mode_active() override { return false; }
	event_base *event_loop() override { return nullptr; }
	void output(const u_char *, size_t) override {}
	void reply(const char *, size_t) override {}
	void size(u_int *sx, u_int *sy) override { *sx = *sy = 0; }
	void bell() override {}
	void alternate_on(grid_cell *, bool) override {}
	void alternate_off(grid_cell *, bool) override {}
	void focus_push() override {}
	void status_changed() override {}
	void palette_set(u_int, int) override {}
	void palette_unset(u_int) override {}
	void palette_reset() override {}
	void default_colours(const char *) override {}
	bool allow_rename() override { return false; }
	void rename_window(const char *) override {}
	bool clipboard_allowed() override { return false; }
	bool paste_top(std::string *) override { return false; }
	void clipboard_set(const u_char *, size_t) override {}
};

// A terminal watching the pane: takes each command the write context sends
// and reads its text, as a client's output would.
inline void
bench_input_watch(tty_cmd, const tty_ctx *ctx, void *)
{
	if (ctx->ptr != nullptr)
		bench_input_kept = ((const char *)ctx->ptr)[0];
}

inline std::string
bench_text(const char *const *pieces, size_t n)
{
	std::string text;
	for (size_t i = 0; text.size() < 4 * 1024 * 1024; i++)
		text += pieces[i % n];
	return text;
}

inline const std::string &
bench_ascii()
{
	static const char *pieces[] = {
		"gcc -O2 -Wall -c terminal/screen_write.cpp -o build/screen_write.o\r\n",
		"the quick brown fox jumps over the lazy dog 0123456789 !@#$%^&*()\r\n",
		"    at org.example.Handler.run(Handler.java:142)\r\n",
	};
	static std::string text = bench_text(pieces, 3);
	return text;
}

inline const std::string &
bench_sgr()
{
	static const char *pieces[] = {
		"\033[01;34mdirectory\033[0m  \033[01;32mexecutable\033[0m  plain  ",
		"\033[38;5;208mwarning:\033[0m \033[1munused variable\033[0m 'x'\r\n",
		"\033[48;2;30;30;30m\033[38;2;200;120;50mtrue colour\033[m ",
		"\033[31mE\033[32mR\033[33mR\033[34mO\033[35mR\033[0m\r\n",
	};
	static std::string text = bench_text(pieces, 4);
	return text;
}

inline const std::string &
bench_utf8()
{
	static const char *pieces[] = {
		"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6 ",
		"caf\xc3\xa9 na\xc3\xafve r\xc3\xa9sum\xc3\xa9 ",
		"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88\r\n",
		"\xf0\x9f\x98\x80 \xce\xb1\xce\xb2\xce\xb3 \xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\r\n",
	};
	static std::string text = bench_text(pieces, 4);
	return text;
}

// What a busy terminal shows: build and log output, coloured listings and
// diagnostics, the odd accented or CJK name.
inline const std::string &
bench_mixed()
{
	static const char *pieces[] = {
		"[ 42%] Building CXX object CMakeFiles/ferlcore.dir/terminal/grid.cpp.o\r\n",
		"\033[01;34msrc\033[0m  \033[01;32mbuild.sh\033[0m  README.md  Makefile  \033[01;34mtests\033[0m\r\n",
		"terminal/grid.cpp:142:5: \033[1;35mwarning: \033[0munused variable "
		    "\xe2\x80\x98x\xe2\x80\x99 [\033[1;35m-Wunused-variable\033[0m]\r\n",
		"2024-05-01T12:00:01Z INFO request completed path=/api/v1/items status=200 ms=12\r\n",
		"\033[33mcommit 3f2a9c1e\033[m Author: Zo\xc3\xab M\xc3\xbcller: fix \xe4\xbf\xae\xe6\xad\xa3 reflow\r\n",
		"    at org.example.server.Handler.run(Handler.java:142) ~[server.jar:1.2.3]\r\n",
	};
	static std::string text = bench_text(pieces, 6);
	return text;
}

// The text for a case name ("ascii", "sgr", "utf8", "mixed", "dense"), or
// null.
inline const std::string *
bench_input_text(const char *name)
{
	if (strcmp(name, "ascii") == 0)
		return &bench_ascii();
	if (strcmp(name, "sgr") == 0)
		return &bench_sgr();
	if (strcmp(name, "utf8") == 0)
		return &bench_utf8();
	if (strcmp(name, "mixed") == 0)
		return &bench_mixed();
	if (strcmp(name, "dense") == 0)
		return &bench_dense();
	return nullptr;
}

// Feeds text through the parser as a pane's reads do, 4096 bytes at a time.
inline void
bench_input_feed(input_ctx *ictx, const std::string &text)
{
	const u_char *p = (const u_char *)text.data();
	for (size_t off = 0; off < text.size(); off += 4096) {
		size_t n = text.size() - off < 4096 ? text.size() - off : 4096;
		input_parse_buffer(ictx, p + off, n);
	}
}
