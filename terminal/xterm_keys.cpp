/*
 * Translates between modified keys and escape sequences by walking one ordered table in both
 * directions. Reading compares the input with the templates in turn, turns the digits found at '_'
 * into modifier bits and adds them to the entry's key. Writing reduces the modifier bits to one
 * digit and puts it in the key's template. Nothing is kept between calls, so a partial sequence
 * must be presented again from its start.
 */
#include "terminal/xterm_keys.h"

#include <cctype>

struct xterm_keys_entry {
	key_code key;
	const char *template_;
};

// Searched in order: the first template of a key is the one written.
static const xterm_keys_entry xterm_keys_table[] = {
	{ KEYC_F1, "\033[1;_P" }, { KEYC_F1, "\033O1;_P" },
	{ KEYC_F1, "\033O_P" },
	{ KEYC_F2, "\033[1;_Q" }, { KEYC_F2, "\033O1;_Q" },
	{ KEYC_F2, "\033O_Q" },
	{ KEYC_F3, "\033[1;_R" }, { KEYC_F3, "\033O1;_R" },
	{ KEYC_F3, "\033O_R" },
	{ KEYC_F4, "\033[1;_S" }, { KEYC_F4, "\033O1;_S" },
	{ KEYC_F4, "\033O_S" },
	{ KEYC_F5, "\033[15;_~" }, { KEYC_F6, "\033[17;_~" },
	{ KEYC_F7, "\033[18;_~" }, { KEYC_F8, "\033[19;_~" },
	{ KEYC_F9, "\033[20;_~" }, { KEYC_F10, "\033[21;_~" },
	{ KEYC_F11, "\033[23;_~" }, { KEYC_F12, "\033[24;_~" },

	{ KEYC_UP, "\033[1;_A" }, { KEYC_DOWN, "\033[1;_B" },
	{ KEYC_RIGHT, "\033[1;_C" }, { KEYC_LEFT, "\033[1;_D" },
	{ KEYC_HOME, "\033[1;_H" }, { KEYC_END, "\033[1;_F" },
	{ KEYC_PPAGE, "\033[5;_~" }, { KEYC_NPAGE, "\033[6;_~" },
	{ KEYC_IC, "\033[2;_~" }, { KEYC_DC, "\033[3;_~" },

	{ '!', "\033[27;_;33~" }, { '#', "\033[27;_;35~" },
	{ '(', "\033[27;_;40~" }, { ')', "\033[27;_;41~" },
	{ '+', "\033[27;_;43~" }, { ',', "\033[27;_;44~" },
	{ '-', "\033[27;_;45~" }, { '.', "\033[27;_;46~" },
	{ '0', "\033[27;_;48~" }, { '1', "\033[27;_;49~" },
	{ '2', "\033[27;_;50~" }, { '3', "\033[27;_;51~" },
	{ '4', "\033[27;_;52~" }, { '5', "\033[27;_;53~" },
	{ '6', "\033[27;_;54~" }, { '7', "\033[27;_;55~" },
	{ '8', "\033[27;_;56~" }, { '9', "\033[27;_;57~" },
	{ ':', "\033[27;_;58~" }, { ';', "\033[27;_;59~" },
	{ '<', "\033[27;_;60~" }, { '=', "\033[27;_;61~" },
	{ '>', "\033[27;_;62~" }, { '?', "\033[27;_;63~" },
	{ '\'', "\033[27;_;39~" }, { '\r', "\033[27;_;13~" },
	{ '\t', "\033[27;_;9~" },
};
// Adding or removing an entry means changing this count too, or the build stops.
static_assert(sizeof xterm_keys_table / sizeof xterm_keys_table[0] == 57);

// Compares buf with one template: 0 and the modifiers on a match, 1 when
// buf ends first, -1 when they differ.
static int
xterm_keys_match(const char *template_, const char *buf, size_t len,
    size_t *size, key_code *modifiers)
{
	size_t pos = 0;

	for (const char *t = template_; *t != '\0'; t++) {
		// Tested before the byte is compared, so an empty buffer or a proper prefix gives 1, not a
		// mismatch.
		if (pos >= len)
			return 1;
		if (*t != '_') {
			if (buf[pos++] != *t)
				return -1;
			continue;
		}

		// The modifier number and at least the final byte must be there.
		if (len - pos < 2)
			return 1;
		if (!isdigit((u_char)buf[pos]))
			return -1;
		u_int n = buf[pos++] - '0';
		// The length check above makes this read safe to index even when the first digit is the
		// last but one byte.
		if (isdigit((u_char)buf[pos]))
			n = n * 10 + (buf[pos++] - '0');

		// The number is one more than a bit mask: 5 gives 4, Ctrl; 10 gives 9, Shift and Meta.
		// Bits 2 and 8 both become Meta.
		u_int m = n - 1;
		*modifiers = 0;
		if (m & 1)
			*modifiers |= KEYCODE_SHIFT;
		if (m & 2)
			*modifiers |= KEYCODE_META;
		if (m & 4)
			*modifiers |= KEYCODE_CTRL;
		if (m & 8)
			*modifiers |= KEYCODE_META;
	}
	*size = pos;
	return 0;
}

int
xterm_keys_find(const char *buf, size_t len, size_t *size, key_code *key)
{
	for (const xterm_keys_entry &xk : xterm_keys_table) {
		key_code modifiers = 0;
		int r = xterm_keys_match(xk.template_, buf, len, size,
		    &modifiers);
		if (r == 0)
			*key = xk.key | modifiers | KEYCODE_XTERM;
		// A partial match ends the search as a full one does; only a mismatch moves on to the next
		// template.
		if (r != -1)
			return r;
	}
	return -1;
}

// The modifier number of a key's modifiers, or 0 when it has none.
static char
xterm_keys_modifiers(key_code key)
{
	bool shift = key & KEYCODE_SHIFT, meta = key & KEYCODE_META;
	bool ctrl = key & KEYCODE_CTRL;

	// One digit always suffices: Shift alone is '2', and all three give '2' + 2 + 4, '8'.
	if (shift)
		return (char)('2' + (meta ? 2 : 0) + (ctrl ? 4 : 0));
	if (meta && ctrl)
		return '7';
	if (meta)
		return '3';
	if (ctrl)
		return '5';
	return 0;
}

std::string
xterm_keys_lookup(key_code key)
{
	char modifier = xterm_keys_modifiers(key);
	if (modifier == 0)
		return {};
	// Meta alone is ESC and the key, unless the key came as xterm's own
	// sequence.
	if ((key & KEYCODE_META) && (~key & KEYCODE_XTERM))
		return {};

	key_code bare = key & KEYCODE_MASK_MODIFIERS;
	for (const xterm_keys_entry &xk : xterm_keys_table) {
		if (xk.key != bare)
			continue;
		// The copy is edited in place, one character for one: Ctrl with F1 gives ESC [ 1 ; 5 P.
		std::string out = xk.template_;
		for (char &ch : out) {
			if (ch == '_')
				ch = modifier;
		}
		return out;
	}
	return {};
}
