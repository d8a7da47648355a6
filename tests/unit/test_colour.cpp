/*
 * Checks the conversions between colour text, the int that holds a colour, RGB channels and the
 * 256-colour palette, then the same for attribute text and attribute bits. Such an int is either a
 * small plain number or carries COLOUR_FLAG_256 over a palette index or COLOUR_FLAG_RGB over a
 * 24-bit value, and -1 stands for failure. Fixed tables pin the edge cases, while loops feed one
 * conversion's result into its inverse. The tests share no state and can run in any order.
 */
#include "terminal/colour.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Colour, FromString)
{
	// Hex needs exactly six digits, and names match in either case. The numerals 8 and 9 are
	// refused although both values exist: they are reached only by the words "default" and
	// "terminal".
	struct {
		const char *in;
		int colour;
	} cases[] = {
		{ "#000000", COLOUR_FLAG_RGB },
		{ "#ff8000", COLOUR_FLAG_RGB | 0xff8000 },
		{ "#FfA0b1", COLOUR_FLAG_RGB | 0xffa0b1 },
		{ "#12345g", -1 },
		{ "#1234567", -1 },
		{ "#12345", -1 },
		{ "colour0", COLOUR_FLAG_256 | 0 },
		{ "Colour255", COLOUR_FLAG_256 | 255 },
		{ "COLOUR007", COLOUR_FLAG_256 | 7 },
		{ "colour256", -1 },
		{ "colour", -1 },
		{ "colour-1", -1 },
		{ "colour 5", -1 },
		{ "color5", -1 },
		{ "default", 8 },
		{ "DEFAULT", 8 },
		{ "terminal", 9 },
		{ "black", 0 },
		{ "White", 7 },
		{ "BrightRed", 91 },
		{ "brightwhite", 97 },
		{ "0", 0 },
		{ "7", 7 },
		{ "90", 90 },
		{ "97", 97 },
		{ "8", -1 },
		{ "9", -1 },
		{ "09", -1 },
		{ "98", -1 },
		{ "", -1 },
		{ "reddish", -1 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(colour_fromstring(c.in), c.colour) << c.in;
}

TEST(Colour, ToStringRoundTrips)
{
	EXPECT_STREQ(colour_tostring(-1), "invalid");
	// 10 and 98 sit just past the two plain ranges, 0 to 9 and 90 to 97.
	EXPECT_STREQ(colour_tostring(10), "invalid");
	EXPECT_STREQ(colour_tostring(98), "invalid");
	EXPECT_STREQ(colour_tostring(9), "terminal");
	EXPECT_STREQ(colour_tostring(COLOUR_FLAG_256 | 42), "colour42");
	// Each channel is padded to two digits, so a red of 1 gives "01"; without the zero the text
	// would be too short to parse back.
	EXPECT_STREQ(colour_tostring(colour_join_rgb(1, 0xab, 0xff)), "#01abff");

	std::vector<int> colours;
	for (int c = 0; c <= 9; c++)
		colours.push_back(c);
	for (int c = 90; c <= 97; c++)
		colours.push_back(c);
	for (int i = 0; i < 256; i++)
		colours.push_back(COLOUR_FLAG_256 | i);
	colours.push_back(colour_join_rgb(0x12, 0x34, 0x56));
	for (int c : colours) {
		std::string text = colour_tostring(c);
		EXPECT_EQ(colour_fromstring(text), c) << text;
	}
}

TEST(Colour, RgbJoinsAndSplits)
{
	int c = colour_join_rgb(0x12, 0x34, 0x56);
	EXPECT_EQ(c, COLOUR_FLAG_RGB | 0x123456);
	unsigned char r, g, b;
	colour_split_rgb(c, &r, &g, &b);
	EXPECT_EQ(r, 0x12);
	EXPECT_EQ(g, 0x34);
	EXPECT_EQ(b, 0x56);
}

TEST(Colour, NearestPaletteEntry)
{
	// Cube entries are 16 + 36r + 6g + b with levels 0, 95, 135, 175, 215 and 255: (95, 135, 175)
	// has steps 1, 2, 3, so 16 + 36 + 12 + 3 = 67.
	struct {
		unsigned char r, g, b;
		int index;
	} cases[] = {
		{ 0, 0, 0, 16 },
		{ 255, 255, 255, 231 },
		{ 95, 135, 175, 67 },
		// The grey 244 (128) is nearer than the cube's 102.
		{ 128, 128, 128, 244 },
		// Averages below 13 give the first grey (8).
		{ 2, 2, 2, 16 },
		{ 5, 5, 5, 232 },
		{ 12, 12, 12, 232 },
		// Past 716 in sum: the last grey, 238, against white.
		{ 240, 240, 240, 255 },
		{ 250, 250, 250, 231 },
		{ 255, 0, 0, 196 },
		{ 100, 0, 0, 52 },
	};
	for (const auto &c : cases) {
		// The casts print the channels as numbers; an unsigned char would be streamed as a
		// character.
		EXPECT_EQ(colour_find_rgb(c.r, c.g, c.b), COLOUR_FLAG_256 | c.index)
		    << (int)c.r << "," << (int)c.g << "," << (int)c.b;
	}

	// Every palette entry beyond the first 16 finds itself.
	for (int i = 16; i < 256; i++) {
		unsigned char r, g, b;
		// The first 16 are left out because their colours can recur later: 0 and 16 are both
		// black, and the search answers 16.
		colour_split_rgb(colour_256toRGB(COLOUR_FLAG_256 | i), &r, &g, &b);
		EXPECT_EQ(colour_find_rgb(r, g, b), COLOUR_FLAG_256 | i) << i;
	}
}

TEST(Colour, PaletteConversions)
{
	struct {
		int index;
		int rgb;
		// A palette number from 0 to 15, so 196 gives 9 and not the 91 of "BrightRed". It doesn't
		// follow from the RGB value alone: 8 and 244 share 0x808080 but give 8 and 7.
		int basic;
	} cases[] = {
		{ 0, 0x000000, 0 },
		{ 1, 0x800000, 1 },
		{ 7, 0xc0c0c0, 7 },
		{ 8, 0x808080, 8 },
		{ 15, 0xffffff, 15 },
		{ 16, 0x000000, 0 },
		{ 59, 0x5f5f5f, 8 },
		{ 67, 0x5f87af, 4 },
		{ 196, 0xff0000, 9 },
		{ 231, 0xffffff, 15 },
		{ 232, 0x080808, 0 },
		{ 244, 0x808080, 7 },
		{ 255, 0xeeeeee, 15 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(colour_256toRGB(COLOUR_FLAG_256 | c.index),
		    COLOUR_FLAG_RGB | c.rgb) << c.index;
		EXPECT_EQ(colour_256to16(COLOUR_FLAG_256 | c.index), c.basic)
		    << c.index;
	}
}

TEST(Attributes, FromString)
{
	// A run of commas, bars and spaces separates names as one, but may not begin or end the text.
	// "none" counts only by itself, and 0 is a valid result, distinct from -1.
	struct {
		const char *in;
		int attr;
	} cases[] = {
		{ "bold,italics", 0x41 },
		{ "bright|dim reverse", 0x13 },
		{ "BOLD", GRID_ATTR_BRIGHT },
		{ "underscore,,, ||double-underscore",
		    GRID_ATTR_UNDERSCORE | GRID_ATTR_DOUBLE_UNDERSCORE },
		{ "overline,strikethrough,hidden,blink",
		    GRID_ATTR_OVERLINE | GRID_ATTR_STRIKETHROUGH |
		    GRID_ATTR_HIDDEN | GRID_ATTR_BLINK },
		{ "curly-underscore dotted-underscore dashed-underscore",
		    GRID_ATTR_CURLY_UNDERSCORE | GRID_ATTR_DOTTED_UNDERSCORE |
		    GRID_ATTR_DASHED_UNDERSCORE },
		{ "none", 0 },
		{ "Default", 0 },
		{ "", -1 },
		{ "bold,", -1 },
		{ ",bold", -1 },
		{ " bold", -1 },
		{ "blinking", -1 },
		{ "bol", -1 },
		{ "bold,none", -1 },
		{ "charset", -1 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(attributes_fromstring(c.in), c.attr) << c.in;
}

TEST(Attributes, ToString)
{
	EXPECT_STREQ(attributes_tostring(0), "none");
	EXPECT_STREQ(attributes_tostring(GRID_ATTR_CHARSET), "");
	EXPECT_STREQ(attributes_tostring(GRID_ATTR_BRIGHT | GRID_ATTR_UNDERSCORE),
	    "bright,underscore");
	// Fourteen bits are set but thirteen names come out, as the charset bit has no text.
	EXPECT_STREQ(attributes_tostring(0x3fff),
	    "bright,dim,underscore,blink,reverse,hidden,italics,strikethrough,"
	    "double-underscore,curly-underscore,dotted-underscore,"
	    "dashed-underscore,overline");
	// Every set without the charset bit reads back as itself.
	for (int attr = 1; attr < 0x4000; attr += 37) {
		// The charset bit would be lost in the text, so it is masked off before comparing.
		int named = attr & ~GRID_ATTR_CHARSET;
		if (named == 0)
			continue;
		EXPECT_EQ(attributes_fromstring(attributes_tostring(named)), named)
		    << attr;
	}
}

} // namespace
