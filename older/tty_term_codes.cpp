// The older build's capability table: 207 capabilities, AX first and acsc
// second, the rest in code order, without RGB, rin, Setulc, Smol and Smulx
// (so RGB colour by flag, scrolling down by a count, underline colour and
// styles and overline are never used).
#include "terminal/tty_term.h"

#include <algorithm>
#include <array>

static constexpr int tty_term_older_missing[] = {
	TTYC_RGB, TTYC_RIN, TTYC_SETULC, TTYC_SMOL, TTYC_SMULX
};

static constexpr auto tty_term_older_rows = [] {
	std::array<uint8_t, TTY_TERM_NCODES - std::size(tty_term_older_missing)>
	    rows{};
	size_t n = 0;
	rows[n++] = TTYC_AX;
	rows[n++] = TTYC_ACSC;
	for (int code = 0; code < (int)TTY_TERM_NCODES; code++) {
		if (code == TTYC_AX || code == TTYC_ACSC ||
		    std::ranges::find(tty_term_older_missing, code) !=
		    std::end(tty_term_older_missing))
			continue;
		rows[n++] = (uint8_t)code;
	}
	return rows;
}();
static_assert(tty_term_older_rows.size() == 207);

const std::span<const uint8_t> tty_term_table = tty_term_older_rows;
