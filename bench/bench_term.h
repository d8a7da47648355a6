// A terminal description for benchmarks, made in place so that no terminfo
// database is read: an ANSI terminal of 256 colours.
#pragma once

#include "terminal/tty_term.h"

#include <string>

// Sets a string capability whose parameters are only %i and %pN%d, as
// loading a description finds them.
inline void
bench_term_set(tty_term *term, int code, const char *value)
{
	term->codes[code].type = TTY_CODE_STRING;
	term->codes[code].string = std::string(value);
	term->codes[code].plain = true;
}

// Cursor motion, carriage return, 256 colours, reset and the early wrap.
inline void
bench_ansi_term(tty_term *term)
{
	bench_term_set(term, TTYC_CUP, "\033[%i%p1%d;%p2%dH");
	bench_term_set(term, TTYC_CR, "\r");
	bench_term_set(term, TTYC_SETAF, "\033[38;5;%p1%dm");
	bench_term_set(term, TTYC_SETAB, "\033[48;5;%p1%dm");
	bench_term_set(term, TTYC_SGR0, "\033[m");
	term->codes[TTYC_XENL] = { TTY_CODE_FLAG, "", 0, 1 };
	term->flags = TERM_256COLOURS;
}
