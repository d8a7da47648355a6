/*
 * Turns style text into a style and back, and checks the result of each direction. style_parse()
 * changes a style that already exists, so each case first fills one with style_set(), then parses
 * over it and prints it with style_tostring() or compares it. The base cell passed to the parser
 * supplies the values that "default" stands for. Equality covers only part of a style, so
 * same_style() adds the other fields where a test must show that nothing at all has changed.
 */
#include "terminal/style.h"

#include "terminal/colour.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses text over the default style; returns the printed result, or
// "error" when the parse fails.
std::string
parse_and_print(const char *text, const grid_cell *base = &grid_default_cell)
{
	style sy;
	style_set(&sy, base);
	if (style_parse(&sy, base, text) != 0)
		return "error";
	return style_tostring(&sy);
}

// Every field a style parse can change.
bool
same_style(const style &a, const style &b)
{
	// style_equal() passes over the list, range and default directives, so they are compared here
	// one by one, with the cell's attributes and flags.
	return style_equal(&a, &b) && a.gc.attr == b.gc.attr &&
	    a.gc.flags == b.gc.flags && a.list == b.list &&
	    a.range_type == b.range_type &&
	    a.range_argument == b.range_argument &&
	    a.default_type == b.default_type;
}

TEST(Style, ParsesAndPrints)
{
	// "range=" is 6 bytes, so with this the whole word is 255 bytes, the longest that is accepted.
	// The "range=x" case makes it 256 and fails.
	std::string long_word(255 - 6, 'x');
	// Output has a fixed order whatever the input order was: list, range, align, push-default or
	// pop-default, fill, fg, bg, then attributes. "bold" prints as "bright", and "nobold|dim"
	// takes off both attributes.
	struct {
		std::string in;
		const char *out;
	} cases[] = {
		{ "", "default" },
		{ " ,, ", "default" },
		{ "fg=red,bold", "fg=red,bright" },
		{ "FG=Red BOLD", "fg=red,bright" },
		{ "bg=colour100 underscore,italics",
		    "bg=colour100,underscore,italics" },
		{ "fg=#ff0000,,bg=brightblue", "fg=#ff0000,bg=brightblue" },
		{ "align=centre list=focus range=window|12 fill=blue push-default",
		    "list=focus,range=window|12,align=centre,push-default,fill=blue" },
		{ "list=left-marker,range=left,align=left,pop-default",
		    "list=left-marker,range=left,align=left,pop-default" },
		{ "list=on,nolist,range=right,norange,align=right,noalign",
		    "default" },
		{ "bold,dim,nobold", "dim" },
		{ "bold,dim,reverse,nobold|dim", "reverse" },
		{ "bold,dim,none", "default" },
		{ "fg=red,default", "default" },
		// Only the "|" argument of a window range is checked; other
		// words after "range=" are let through and do nothing.
		{ "range=foo", "default" },
		{ "range=foo|3", "default" },
		{ "range=" + long_word, "default" },
		{ "range=x" + long_word, "error" },
		{ "range=window", "error" },
		{ "range=window|", "error" },
		{ "range=window|1x", "error" },
		{ "range=window|99999999999", "error" },
		{ "range=left|1", "error" },
		{ "range=", "error" },
		{ "list=", "error" },
		{ "list=sideways", "error" },
		{ "align=middle", "error" },
		{ "fill=nope", "error" },
		{ "fg=nope", "error" },
		{ "xg=red", "error" },
		{ "fg=", "error" },
		{ "blinking", "error" },
		{ "nosuch", "error" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(parse_and_print(c.in.c_str()), c.out) << c.in;
}

TEST(Style, DefaultComesFromTheBase)
{
	grid_cell base = grid_default_cell;
	base.fg = 3;
	base.bg = COLOUR_FLAG_256 | 17;
	base.attr = GRID_ATTR_ITALICS;

	style sy;
	style_set(&sy, &grid_default_cell);
	// Naming a colour "default" takes just that colour from the base: the italics of the base are
	// not picked up.
	ASSERT_EQ(style_parse(&sy, &base, "fg=default,bg=default"), 0);
	EXPECT_EQ(sy.gc.fg, 3);
	EXPECT_EQ(sy.gc.bg, COLOUR_FLAG_256 | 17);
	EXPECT_EQ(sy.gc.attr, 0);

	style_set(&sy, &grid_default_cell);
	// The word "default" alone goes back to the base for colours and attributes together, so the
	// bold and red before it are lost.
	ASSERT_EQ(style_parse(&sy, &base, "bold,fg=red,default"), 0);
	EXPECT_EQ(sy.gc.fg, 3);
	EXPECT_EQ(sy.gc.attr, GRID_ATTR_ITALICS);
}

TEST(Style, FailureLeavesTheStyleAsItWas)
{
	style sy;
	style_set(&sy, &grid_default_cell);
	ASSERT_EQ(style_parse(&sy, &grid_default_cell, "fg=blue,align=left"), 0);
	style before = sy;

	// Each text begins with words that are valid, so a parser that applied them as it went would
	// leave traces. The last one fails on length: 6 + 250 = 256 bytes.
	std::string bad[] = {
		"fg=red,bold,bogus",
		"align=right list=on range=window|",
		"bold,range=" + std::string(250, 'x'),
	};
	for (const std::string &text : bad) {
		EXPECT_EQ(style_parse(&sy, &grid_default_cell, text), -1) << text;
		EXPECT_TRUE(same_style(sy, before)) << text;
	}
}

TEST(Style, RoundTrips)
{
	// These texts are already in the order and spelling of the printed form, so the output must
	// match them exactly. 4294967295 is the largest 32-bit window number.
	for (const char *text : {
	    "fg=colour255,bg=#0a0b0c,bright,curly-underscore,overline",
	    // Everything at once: longer than 256 bytes.
	    "list=right-marker,range=window|4294967295,align=centre,"
	    "push-default,fill=brightmagenta,fg=brightmagenta,bg=brightmagenta,"
	    "bright,dim,underscore,blink,reverse,hidden,italics,strikethrough,"
	    "double-underscore,curly-underscore,dotted-underscore,"
	    "dashed-underscore,overline",
	    "list=right-marker,range=window|0,align=right,fill=terminal",
	    "range=right,pop-default,bg=brightwhite,dashed-underscore" }) {
		style a, b;
		style_set(&a, &grid_default_cell);
		ASSERT_EQ(style_parse(&a, &grid_default_cell, text), 0) << text;
		EXPECT_STREQ(style_tostring(&a), text);
		style_set(&b, &grid_default_cell);
		ASSERT_EQ(style_parse(&b, &grid_default_cell, style_tostring(&a)), 0);
		EXPECT_TRUE(same_style(a, b)) << text;
	}
}

TEST(Style, EqualityIgnoresDirectives)
{
	style sy;
	style_set(&sy, &grid_default_cell);
	ASSERT_EQ(style_parse(&sy, &grid_default_cell,
	    "list=on range=left push-default"), 0);
	EXPECT_STRNE(style_tostring(&sy), "default");
	EXPECT_TRUE(style_is_default(&sy));

	// The line-drawing bit has no name and does not count either.
	sy.gc.attr |= GRID_ATTR_CHARSET;
	EXPECT_TRUE(style_is_default(&sy));
	EXPECT_STREQ(style_tostring(&sy), "list=on,range=left,push-default");

	// Unlike list, range and push-default, fill and align do count in the comparison.
	for (const char *text : { "fg=red", "bg=red", "dim", "fill=red",
	    "align=centre" }) {
		style other;
		style_set(&other, &grid_default_cell);
		ASSERT_EQ(style_parse(&other, &grid_default_cell, text), 0);
		EXPECT_FALSE(style_equal(&other, &style_default)) << text;
	}
}

} // namespace
