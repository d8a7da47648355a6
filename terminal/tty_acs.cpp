// Line drawing: the DEC line-drawing letters as the terminal's own
// alternate character set or as UTF-8.
#include "terminal/tty.h"
#include "terminal/tty_term.h"

#include <algorithm>

namespace {
struct tty_acs_entry {
	u_char key;
	const char *string;
};

// Sorted by letter for the binary search.
constexpr tty_acs_entry tty_acs_table[] = {
	{ '+', "\342\206\222" },	// arrow pointing right
	{ ',', "\342\206\220" },	// arrow pointing left
	{ '-', "\342\206\221" },	// arrow pointing up
	{ '.', "\342\206\223" },	// arrow pointing down
	{ '0', "\342\226\256" },	// solid square block
	{ '`', "\342\227\206" },	// diamond
	{ 'a', "\342\226\222" },	// checker board (stipple)
	{ 'b', "\342\220\211" },
	{ 'c', "\342\220\214" },
	{ 'd', "\342\220\215" },
	{ 'e', "\342\220\212" },
	{ 'f', "\302\260" },		// degree symbol
	{ 'g', "\302\261" },		// plus/minus
	{ 'h', "\342\220\244" },
	{ 'i', "\342\220\213" },
	{ 'j', "\342\224\230" },	// lower right corner
	{ 'k', "\342\224\220" },	// upper right corner
	{ 'l', "\342\224\214" },	// upper left corner
	{ 'm', "\342\224\224" },	// lower left corner
	{ 'n', "\342\224\274" },	// large plus or crossover
	{ 'o', "\342\216\272" },	// scan line 1
	{ 'p', "\342\216\273" },	// scan line 3
	{ 'q', "\342\224\200" },	// horizontal line
	{ 'r', "\342\216\274" },	// scan line 7
	{ 's', "\342\216\275" },	// scan line 9
	{ 't', "\342\224\234" },	// tee pointing right
	{ 'u', "\342\224\244" },	// tee pointing left
	{ 'v', "\342\224\264" },	// tee pointing up
	{ 'w', "\342\224\254" },	// tee pointing down
	{ 'x', "\342\224\202" },	// vertical line
	{ 'y', "\342\211\244" },	// less-than-or-equal-to
	{ 'z', "\342\211\245" },	// greater-than-or-equal-to
	{ '{', "\317\200" },		// greek pi
	{ '|', "\342\211\240" },	// not-equal
	{ '}', "\302\243" },		// UK pound sign
	{ '~', "\302\267" },		// bullet
};
static_assert(std::size(tty_acs_table) == 36);
}

bool
tty_acs_needed(const tty *tty)
{
	if (tty == nullptr)
		return false;
	if (tty_term_has(tty->term, TTYC_U8) &&
	    tty_term_number(tty->term, TTYC_U8) == 0)
		return true;
	return (~tty->flags & TTY_UTF8) != 0;
}

const char *
tty_acs_get(const tty *tty, u_char ch)
{
	if (tty != nullptr && tty_acs_needed(tty)) {
		if (tty->term->acs[ch][0] == '\0')
			return nullptr;
		return tty->term->acs[ch];
	}
	auto it = std::lower_bound(std::begin(tty_acs_table),
	    std::end(tty_acs_table), ch,
	    [](const tty_acs_entry &e, u_char k) { return e.key < k; });
	if (it == std::end(tty_acs_table) || it->key != ch)
		return nullptr;
	return it->string;
}
