/*
 * Converts key names to key codes and back. Reading a name strips the modifier prefixes first,
 * then resolves the rest as a single character, a table name or a user key, and last folds Ctrl
 * into the character where a control character exists. Printing goes the other way, from modifiers
 * to the bare key. Both directions share one table, built on first use, whose row order decides
 * which alias is printed.
 */
#include "commands/key_string.h"

#include "terminal/utf8.h"
#include "server/xmalloc.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

struct key_string_table_entry {
	std::string name;
	key_code key;
};

// Must keep the order of key_mouse_kind, as the places below must keep that of key_mouse_place:
// the table numbers the mouse keys by counting through both lists.
static const char *const key_string_mouse_kinds[] = {
	"MouseDown1", "MouseDown2", "MouseDown3", "MouseUp1", "MouseUp2",
	"MouseUp3", "MouseDrag1", "MouseDrag2", "MouseDrag3", "MouseDragEnd1",
	"MouseDragEnd2", "MouseDragEnd3", "WheelUp", "WheelDown",
	"DoubleClick1", "DoubleClick2", "DoubleClick3", "TripleClick1",
	"TripleClick2", "TripleClick3",
};
static const char *const key_string_mouse_places[] = {
	"Pane", "Status", "StatusLeft", "StatusRight", "StatusDefault", "Border",
};

// Names of the keys from KEYCODE_BASE up to the first mouse key; the one
// without a name cannot be bound or printed.
static const char *const key_string_base_names[] = {
	"FocusIn", "FocusOut", "Any", "PasteStart", "PasteEnd", "Mouse",
	"Dragging", "MouseMovePane", "MouseMoveStatus", "MouseMoveStatusLeft",
	"MouseMoveStatusRight", nullptr, "MouseMoveBorder",
};
// Lets key_string_lookup_key() index the array with key - KEYCODE_BASE for the 13 codes below the
// first mouse key without running past its end.
static_assert(sizeof key_string_base_names / sizeof key_string_base_names[0]
    == KEYC_MOUSE_FIRST - KEYCODE_BASE);

// Searched in order; rows that share a key are aliases and the first one
// is the name printed.
static const std::vector<key_string_table_entry> &
key_string_table()
{
	static const std::vector<key_string_table_entry> table = [] {
		std::vector<key_string_table_entry> t = {
			{ "F1", KEYC_F1 }, { "F2", KEYC_F2 }, { "F3", KEYC_F3 },
			{ "F4", KEYC_F4 }, { "F5", KEYC_F5 }, { "F6", KEYC_F6 },
			{ "F7", KEYC_F7 }, { "F8", KEYC_F8 }, { "F9", KEYC_F9 },
			{ "F10", KEYC_F10 }, { "F11", KEYC_F11 },
			{ "F12", KEYC_F12 },
			{ "IC", KEYC_IC }, { "Insert", KEYC_IC },
			{ "DC", KEYC_DC }, { "Delete", KEYC_DC },
			{ "Home", KEYC_HOME }, { "End", KEYC_END },
			{ "NPage", KEYC_NPAGE }, { "PageDown", KEYC_NPAGE },
			{ "PgDn", KEYC_NPAGE },
			{ "PPage", KEYC_PPAGE }, { "PageUp", KEYC_PPAGE },
			{ "PgUp", KEYC_PPAGE },
			{ "Tab", '\t' }, { "BTab", KEYC_BTAB }, { "Space", ' ' },
			{ "BSpace", KEYC_BSPACE }, { "Enter", '\r' },
			{ "Escape", '\033' },
			{ "Up", KEYC_UP }, { "Down", KEYC_DOWN },
			{ "Left", KEYC_LEFT }, { "Right", KEYC_RIGHT },
			{ "KP/", KEYC_KP_SLASH }, { "KP*", KEYC_KP_STAR },
			{ "KP-", KEYC_KP_MINUS }, { "KP7", KEYC_KP_SEVEN },
			{ "KP8", KEYC_KP_EIGHT }, { "KP9", KEYC_KP_NINE },
			{ "KP+", KEYC_KP_PLUS }, { "KP4", KEYC_KP_FOUR },
			{ "KP5", KEYC_KP_FIVE }, { "KP6", KEYC_KP_SIX },
			{ "KP1", KEYC_KP_ONE }, { "KP2", KEYC_KP_TWO },
			{ "KP3", KEYC_KP_THREE }, { "KPEnter", KEYC_KP_ENTER },
			{ "KP0", KEYC_KP_ZERO }, { "KP.", KEYC_KP_PERIOD },
		};
		key_code key = KEYC_MOUSE_FIRST;
		// Places vary fastest, which matches keyc_mouse(): WheelUp is kind 12 and Status place 1,
		// so "WheelUpStatus" gets KEYC_MOUSE_FIRST + 6 * 12 + 1.
		for (const char *kind : key_string_mouse_kinds) {
			for (const char *place : key_string_mouse_places)
				t.push_back({ std::string(kind) + place, key++ });
		}
		return t;
	}();
	return table;
}

// The character that the whole of s encodes, when s is exactly one valid
// character.
static bool
key_string_character(const char *s, wchar_t *wc)
{
	utf8_data ud;
	size_t len = strlen(s);
	// The first byte tells how long the character is; comparing that with the whole length refuses
	// both a cut-off character and one with text after it.
	if (utf8_open(&ud, (unsigned char)s[0]) != UTF8_MORE || len != ud.size)
		return false;
	utf8_state more = UTF8_MORE;
	for (size_t i = 1; i < len; i++)
		more = utf8_append(&ud, (unsigned char)s[i]);
	return more == UTF8_DONE && utf8_combine(&ud, wc) == UTF8_DONE;
}

// Applies Ctrl to a character key: some keep the Ctrl bit, letters and
// the characters from '@' to '_' become control characters.
static key_code
key_string_apply_ctrl(key_code key, key_code modifiers)
{
	// Key 0 is excluded because strchr() would match it against the string's terminator.
	if (key < 0x80 && key != 0 &&
	    strchr("!#()+,-.0123456789:;<=>'\r\t", (int)key) != nullptr)
		return key | modifiers;
	// From here the control character itself stands for Ctrl, so the flag goes while Meta and
	// Shift stay: C-M-a becomes 1 with Meta, and C-[ becomes 0x5b - 0x40 = 0x1b, the same as
	// Escape.
	modifiers &= ~KEYCODE_CTRL;
	if (key >= 'a' && key <= 'z')
		return (key - 0x60) | modifiers;
	if (key >= 0x40 && key <= 0x5f)
		return (key - 0x40) | modifiers;
	if (key == ' ')
		return 0 | modifiers;
	if (key == '?')
		return 127 | modifiers;
	return KEYCODE_UNKNOWN;
}

key_code
key_string_lookup_string(const char *string)
{
	if (strcasecmp(string, "None") == 0)
		return KEYCODE_NONE;
	if (strcasecmp(string, "Any") == 0)
		return KEYC_ANY;

	if (string[0] == '\0')
		return KEYCODE_UNKNOWN;
	if (string[0] == '0' && string[1] == 'x') {
		unsigned int u;
		// At least one digit must follow the prefix, and the limit keeps the number below
		// KEYCODE_BASE, so hex cannot denote a named key.
		if (!isxdigit((unsigned char)string[2]) ||
		    sscanf(string, "%x", &u) != 1 || u > 0x1fffff)
			return KEYCODE_UNKNOWN;
		return u;
	}
	if (string[0] == '0' && string[1] == '-')
		return KEYCODE_UNKNOWN;

	key_code modifiers = 0;
	if (string[0] == '^' && string[1] != '\0') {
		modifiers |= KEYCODE_CTRL;
		string++;
	}
	// A prefix is a letter followed by '-', so in "C--" the loop takes "C-" and leaves "-" as the
	// key. "C-" alone leaves nothing and is refused.
	while (string[0] != '\0' && string[1] == '-') {
		switch (string[0]) {
		case 'C':
		case 'c':
			modifiers |= KEYCODE_CTRL;
			break;
		case 'M':
		case 'm':
			modifiers |= KEYCODE_META;
			break;
		case 'S':
		case 's':
			modifiers |= KEYCODE_SHIFT;
			break;
		default:
			return KEYCODE_UNKNOWN;
		}
		string += 2;
		if (string[0] == '\0')
			return KEYCODE_UNKNOWN;
	}

	key_code key;
	if (string[1] == '\0' && (unsigned char)string[0] < 0x80) {
		key = (unsigned char)string[0];
		if (key < 0x20)
			return KEYCODE_UNKNOWN;
	} else if ((unsigned char)string[0] >= 0xc2 &&
	    (unsigned char)string[0] <= 0xf4) {
		// A character is taken as it is, Ctrl and all.
		wchar_t wc;
		if (!key_string_character(string, &wc))
			return KEYCODE_UNKNOWN;
		return (key_code)wc | modifiers;
	} else {
		key = KEYCODE_UNKNOWN;
		for (const auto &entry : key_string_table()) {
			if (strcasecmp(string, entry.name.c_str()) == 0) {
				key = entry.key;
				break;
			}
		}
		if (key == KEYCODE_UNKNOWN) {
			unsigned int u;
			if (sscanf(string, "User%u", &u) == 1 &&
			    u < KEYCODE_USER_COUNT)
				return (KEYCODE_USER + u) | modifiers;
			return KEYCODE_UNKNOWN;
		}
		// Named keys keep Ctrl as a flag. Table rows that are characters, such as Space or Tab, go
		// on to the Ctrl rules below, where C-Space becomes 0.
		if (key >= KEYCODE_BASE)
			return key | modifiers;
	}

	if (modifiers & KEYCODE_CTRL)
		return key_string_apply_ctrl(key, modifiers);
	return key | modifiers;
}

std::string
key_string_lookup_key(key_code key)
{
	if (key & KEYCODE_LITERAL)
		return std::string(1, (char)(key & 0xff));

	// Key 0 is C-Space: print it that way rather than "C-C-Space".
	if ((key & KEYCODE_MASK_MODIFIERS) == 0)
		key = ' ' | KEYCODE_CTRL | (key & ~KEYCODE_MASK_MODIFIERS);

	std::string out;
	// The prefixes come out in a fixed order however the name was written: "S-M-Up" prints as
	// "M-S-Up".
	if (key & KEYCODE_CTRL)
		out += "C-";
	if (key & KEYCODE_META)
		out += "M-";
	if (key & KEYCODE_SHIFT)
		out += "S-";
	key &= KEYCODE_MASK_MODIFIERS;

	if (key >= KEYCODE_BASE && key < KEYC_MOUSE_FIRST) {
		const char *name = key_string_base_names[key - KEYCODE_BASE];
		// The nameless key falls through the searches below and prints as "Invalid#1000000b".
		if (name != nullptr)
			return out + name;
	}
	if (key >= KEYCODE_USER && key < KEYCODE_USER + KEYCODE_USER_COUNT)
		return out + xstrformat("User%u", (unsigned)(key - KEYCODE_USER));
	// Comes before the control character ranges, so 9, 13 and 27 print as Tab, Enter and Escape
	// rather than C-i, C-m and C-[.
	for (const auto &entry : key_string_table()) {
		if (entry.key == key)
			return out + entry.name;
	}

	utf8_data ud;
	if (key >= 128 && key <= 0xfffffff &&
	    utf8_split((wchar_t)key, &ud) == UTF8_DONE)
		return out.append((const char *)ud.data, ud.size);
	if (key >= 256)
		return xstrformat("Invalid#%llx", (unsigned long long)key);
	if (key >= 1 && key <= 26)
		return out + "C-" + (char)('a' + key - 1);
	if (key >= 27 && key <= 31)
		return out + "C-" + (char)(key + 64);
	if (key == 127)
		return out + "C-?";
	if (key >= 33 && key <= 126)
		return out + (char)key;
	// Reached by codes from 128 to 255 that utf8_split() does not accept; 128 would print as
	// "\200".
	return out + xstrformat("\\%llo", (unsigned long long)key);
}
