/*
 * Converts colours and attribute sets between integers and text, and reduces colours to smaller
 * palettes. The reduction goes in steps: colour_find_rgb turns RGB into a palette index, and
 * colour_256to16 turns an index into one of sixteen. Printing and parsing share the two name
 * tables, so an entry added there serves both directions.
 */
#include "terminal/colour.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>

// The six levels of one axis of the palette's colour cube.
static constexpr int colour_cube_levels[6] = { 0, 95, 135, 175, 215, 255 };

// Entries are plain 0xRRGGBB without a flag; colour_256toRGB adds it.
static constexpr std::array<int, 256>
colour_make_palette()
{
	constexpr int basic[16][3] = {
		{ 0, 0, 0 }, { 128, 0, 0 }, { 0, 128, 0 }, { 128, 128, 0 },
		{ 0, 0, 128 }, { 128, 0, 128 }, { 0, 128, 128 },
		{ 192, 192, 192 }, { 128, 128, 128 }, { 255, 0, 0 },
		{ 0, 255, 0 }, { 255, 255, 0 }, { 0, 0, 255 }, { 255, 0, 255 },
		{ 0, 255, 255 }, { 255, 255, 255 }
	};
	std::array<int, 256> table{};
	for (int i = 0; i < 16; i++)
		table[i] = basic[i][0] << 16 | basic[i][1] << 8 | basic[i][2];
	// The index is 16 + 36r + 6g + b, with r, g and b as levels 0-5. For 208 the offset 192 gives
	// levels 5, 2 and 0, so 255, 135, 0.
	for (int i = 16; i < 232; i++) {
		int r = colour_cube_levels[(i - 16) / 36];
		int g = colour_cube_levels[(i - 16) / 6 % 6];
		int b = colour_cube_levels[(i - 16) % 6];
		table[i] = r << 16 | g << 8 | b;
	}
	// The 24 greys run from 8 to 238 in steps of 10.
	for (int i = 232; i < 256; i++) {
		int v = 8 + 10 * (i - 232);
		table[i] = v << 16 | v << 8 | v;
	}
	return table;
}

static constexpr std::array<int, 256> colour_palette = colour_make_palette();

static constexpr unsigned char colour_to16[256] = {
	 0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,
	 0,  4,  4,  4, 12, 12,  2,  6,  4,  4, 12, 12,  2,  2,  6,  4,
	12, 12,  2,  2,  2,  6, 12, 12, 10, 10, 10, 10, 14, 12, 10, 10,
	10, 10, 10, 14,  1,  5,  4,  4, 12, 12,  3,  8,  4,  4, 12, 12,
	 2,  2,  6,  4, 12, 12,  2,  2,  2,  6, 12, 12, 10, 10, 10, 10,
	14, 12, 10, 10, 10, 10, 10, 14,  1,  1,  5,  4, 12, 12,  1,  1,
	 5,  4, 12, 12,  3,  3,  8,  4, 12, 12,  2,  2,  2,  6, 12, 12,
	10, 10, 10, 10, 14, 12, 10, 10, 10, 10, 10, 14,  1,  1,  1,  5,
	12, 12,  1,  1,  1,  5, 12, 12,  1,  1,  1,  5, 12, 12,  3,  3,
	 3,  7, 12, 12, 10, 10, 10, 10, 14, 12, 10, 10, 10, 10, 10, 14,
	 9,  9,  9,  9, 13, 12,  9,  9,  9,  9, 13, 12,  9,  9,  9,  9,
	13, 12,  9,  9,  9,  9, 13, 12, 11, 11, 11, 11,  7, 12, 10, 10,
	10, 10, 10, 14,  9,  9,  9,  9,  9, 13,  9,  9,  9,  9,  9, 13,
	 9,  9,  9,  9,  9, 13,  9,  9,  9,  9,  9, 13,  9,  9,  9,  9,
	 9, 13, 11, 11, 11, 11, 11, 15,  0,  0,  0,  0,  0,  0,  8,  8,
	 8,  8,  8,  8,  7,  7,  7,  7,  7,  7, 15, 15, 15, 15, 15, 15
};

// The named colours with their values: 0-9 and 90-97.
struct colour_name {
	const char *name;
	int colour;
};
static constexpr colour_name colour_names[] = {
	{ "black", 0 }, { "red", 1 }, { "green", 2 }, { "yellow", 3 },
	{ "blue", 4 }, { "magenta", 5 }, { "cyan", 6 }, { "white", 7 },
	{ "default", 8 }, { "terminal", 9 },
	{ "brightblack", 90 }, { "brightred", 91 }, { "brightgreen", 92 },
	{ "brightyellow", 93 }, { "brightblue", 94 }, { "brightmagenta", 95 },
	{ "brightcyan", 96 }, { "brightwhite", 97 }
};

// Attribute bits with their names, in the order they print.
struct attribute_name {
	const char *name;
	int attr;
};
// GRID_ATTR_CHARSET has no entry, so it is neither printed nor parsed.
static constexpr attribute_name attribute_names[] = {
	{ "bright", GRID_ATTR_BRIGHT },
	{ "dim", GRID_ATTR_DIM },
	{ "underscore", GRID_ATTR_UNDERSCORE },
	{ "blink", GRID_ATTR_BLINK },
	{ "reverse", GRID_ATTR_REVERSE },
	{ "hidden", GRID_ATTR_HIDDEN },
	{ "italics", GRID_ATTR_ITALICS },
	{ "strikethrough", GRID_ATTR_STRIKETHROUGH },
	{ "double-underscore", GRID_ATTR_DOUBLE_UNDERSCORE },
	{ "curly-underscore", GRID_ATTR_CURLY_UNDERSCORE },
	{ "dotted-underscore", GRID_ATTR_DOTTED_UNDERSCORE },
	{ "dashed-underscore", GRID_ATTR_DASHED_UNDERSCORE },
	{ "overline", GRID_ATTR_OVERLINE }
};

// A string_view need not end in a NUL, so the sizes are compared first and then bound the
// comparison.
static bool
colour_equal_nocase(std::string_view a, std::string_view b)
{
	return a.size() == b.size() &&
	    strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int
colour_join_rgb(unsigned char r, unsigned char g, unsigned char b)
{
	return COLOUR_FLAG_RGB | r << 16 | g << 8 | b;
}

void
colour_split_rgb(int c, unsigned char *r, unsigned char *g, unsigned char *b)
{
	*r = (c >> 16) & 0xff;
	*g = (c >> 8) & 0xff;
	*b = c & 0xff;
}

// The square root is left out because the distances are only compared with each other.
static int
colour_dist_sq(int r1, int g1, int b1, int r2, int g2, int b2)
{
	return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) +
	    (b1 - b2) * (b1 - b2);
}

// Gives the cube level nearest to v, 0-5. The first gap is 95 wide and needs its own limits; from
// 95 on the levels are 40 apart, so 154 gives 119 / 40 = 2 (level 135) and 155 gives 3 (level
// 175).
static int
colour_to_6cube(int v)
{
	if (v < 48)
		return 0;
	if (v < 114)
		return 1;
	return (v - 35) / 40;
}

int
colour_find_rgb(unsigned char r, unsigned char g, unsigned char b)
{
	int qr = colour_to_6cube(r), qg = colour_to_6cube(g);
	int qb = colour_to_6cube(b);
	int cr = colour_cube_levels[qr], cg = colour_cube_levels[qg];
	int cb = colour_cube_levels[qb];
	int cube = 16 + 36 * qr + 6 * qg + qb;
	// An exact cube colour cannot be bettered, so the greys are not tried.
	if (cr == r && cg == g && cb == b)
		return cube | COLOUR_FLAG_256;

	int grey_index, grey;
	// Caps the grey at the last one: an average of 243 would otherwise give (243 - 3) / 10 = 24,
	// one past the end of the palette.
	if (r + g + b > 716) {
		grey_index = 23;
		grey = 238;
	} else {
		grey_index = ((r + g + b) / 3 - 3) / 10;
		grey = 8 + 10 * grey_index;
	}

	// The cube wins a tie. For 128, 128, 128 the cube offers 135, at distance 147, while grey 12
	// matches exactly, so the result is index 244.
	if (colour_dist_sq(grey, grey, grey, r, g, b) <
	    colour_dist_sq(cr, cg, cb, r, g, b))
		return (232 + grey_index) | COLOUR_FLAG_256;
	return cube | COLOUR_FLAG_256;
}

int
colour_256toRGB(int c)
{
	return colour_palette[c & 0xff] | COLOUR_FLAG_RGB;
}

// Returns 0-15 as palette numbers, which from 8 up are not the colour codes used elsewhere: bright
// red is 9 here but 91 there, where 9 is the terminal's own colour.
int
colour_256to16(int c)
{
	return colour_to16[c & 0xff];
}

const char *
colour_tostring(int c)
{
	static char buf[32];

	// This test must precede the flags: -1 has every bit set and would print as "#ffffff".
	if (c == -1)
		return "invalid";
	if (c & COLOUR_FLAG_RGB) {
		unsigned char r, g, b;
		colour_split_rgb(c, &r, &g, &b);
		snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
		return buf;
	}
	if (c & COLOUR_FLAG_256) {
		snprintf(buf, sizeof buf, "colour%u", (unsigned)(c & 0xff));
		return buf;
	}
	for (const colour_name &cn : colour_names) {
		if (cn.colour == c)
			return cn.name;
	}
	return "invalid";
}

static int
colour_hex_digit(char ch)
{
	if (ch >= '0' && ch <= '9')
		return ch - '0';
	if (ch >= 'a' && ch <= 'f')
		return ch - 'a' + 10;
	if (ch >= 'A' && ch <= 'F')
		return ch - 'A' + 10;
	return -1;
}

int
colour_fromstring(std::string_view s)
{
	// A "#" text of another length falls through the other forms and ends as -1.
	if (s.size() == 7 && s[0] == '#') {
		int rgb = 0;
		for (size_t i = 1; i < 7; i++) {
			int digit = colour_hex_digit(s[i]);
			if (digit == -1)
				return -1;
			rgb = rgb << 4 | digit;
		}
		return rgb | COLOUR_FLAG_RGB;
	}

	std::string_view prefix = "colour";
	if (s.size() >= prefix.size() &&
	    colour_equal_nocase(s.substr(0, prefix.size()), prefix)) {
		std::string_view number = s.substr(prefix.size());
		// Three digits at most keep n to 999, so it cannot overflow before the range check.
		if (number.empty() || number.size() > 3)
			return -1;
		int n = 0;
		for (char ch : number) {
			if (ch < '0' || ch > '9')
				return -1;
			n = n * 10 + (ch - '0');
		}
		if (n > 255)
			return -1;
		return n | COLOUR_FLAG_256;
	}

	for (const colour_name &cn : colour_names) {
		if (colour_equal_nocase(s, cn.name))
			return cn.colour;
	}
	// The basic and bright colours may also be given by number, written
	// exactly: 0-7 and 90-97, but never 8 or 9.
	if (s.size() == 1 && s[0] >= '0' && s[0] <= '7')
		return s[0] - '0';
	if (s.size() == 2 && s[0] == '9' && s[1] >= '0' && s[1] <= '7')
		return 90 + (s[1] - '0');
	return -1;
}

const char *
attributes_tostring(int attr)
{
	static char buf[512];

	if (attr == 0)
		return "none";
	// Every name with its comma fits: the buffer is never cut short.
	size_t len = 0;
	buf[0] = '\0';
	for (const attribute_name &an : attribute_names) {
		if (attr & an.attr)
			len += snprintf(buf + len, sizeof buf - len, "%s,", an.name);
	}
	// Every name was written with a comma after it; the last one is cut off here.
	if (len > 0)
		buf[len - 1] = '\0';
	return buf;
}

int
attributes_fromstring(std::string_view s)
{
	std::string_view separators = " ,|";

	// With no separator at either end, the loop below never meets an empty word.
	if (s.empty() || separators.find(s.front()) != s.npos ||
	    separators.find(s.back()) != s.npos)
		return -1;
	// These two count only as the whole text: "none,bold" fails, since "none" is not in the table.
	if (colour_equal_nocase(s, "default") || colour_equal_nocase(s, "none"))
		return 0;

	int attr = 0;
	while (!s.empty()) {
		size_t end = s.find_first_of(separators);
		std::string_view word = s.substr(0, end);

		int found = -1;
		// "bold" is accepted on input only; the same bit prints as "bright".
		if (colour_equal_nocase(word, "bold"))
			found = GRID_ATTR_BRIGHT;
		for (const attribute_name &an : attribute_names) {
			if (colour_equal_nocase(word, an.name))
				found = an.attr;
		}
		if (found == -1)
			return -1;
		attr |= found;

		if (end == s.npos)
			break;
		// Skips a whole run of separators, so "bold, dim" gives 0x1 | 0x2 = 0x3.
		s = s.substr(end);
		s.remove_prefix(std::min(s.find_first_not_of(separators),
		    s.size()));
	}
	return attr;
}
