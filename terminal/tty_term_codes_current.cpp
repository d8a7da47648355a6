// The current build's capability table: every code, in code order.
#include "terminal/tty_term.h"

#include <array>

static constexpr auto tty_term_current_rows = [] {
	std::array<uint8_t, TTY_TERM_NCODES> rows{};
	for (u_int code = 0; code < TTY_TERM_NCODES; code++)
		rows[code] = (uint8_t)code;
	return rows;
}();

const std::span<const uint8_t> tty_term_table = tty_term_current_rows;
