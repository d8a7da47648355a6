// Colours and cell attributes.
//
// A colour is a plain int everywhere (cells, styles, options): 0-7 the basic
// colours, 8 the default, 9 the terminal's own, 90-97 the bright colours, a
// palette index 0-255 with COLOUR_FLAG_256, 0xRRGGBB with COLOUR_FLAG_RGB,
// and -1 for none or a failed parse. Attributes are a 16-bit set of the
// GRID_ATTR_* bits. This module holds both encodings, their text forms and
// the palette conversions that terminal output falls back on.
//
// colour_tostring and attributes_tostring return static text that the next
// call overwrites: copy what you keep.
#pragma once

#include <string_view>

constexpr int COLOUR_FLAG_256 = 0x01000000;
constexpr int COLOUR_FLAG_RGB = 0x02000000;

constexpr int GRID_ATTR_BRIGHT = 0x1;
constexpr int GRID_ATTR_DIM = 0x2;
constexpr int GRID_ATTR_UNDERSCORE = 0x4;
constexpr int GRID_ATTR_BLINK = 0x8;
constexpr int GRID_ATTR_REVERSE = 0x10;
constexpr int GRID_ATTR_HIDDEN = 0x20;
constexpr int GRID_ATTR_ITALICS = 0x40;
constexpr int GRID_ATTR_CHARSET = 0x80;	// use the line-drawing set
constexpr int GRID_ATTR_STRIKETHROUGH = 0x100;
constexpr int GRID_ATTR_DOUBLE_UNDERSCORE = 0x200;
constexpr int GRID_ATTR_CURLY_UNDERSCORE = 0x400;
constexpr int GRID_ATTR_DOTTED_UNDERSCORE = 0x800;
constexpr int GRID_ATTR_DASHED_UNDERSCORE = 0x1000;
constexpr int GRID_ATTR_OVERLINE = 0x2000;

// Every underline style; at most one of them is set on a cell.
constexpr int GRID_ATTR_ALL_UNDERSCORE = GRID_ATTR_UNDERSCORE |
    GRID_ATTR_DOUBLE_UNDERSCORE | GRID_ATTR_CURLY_UNDERSCORE |
    GRID_ATTR_DOTTED_UNDERSCORE | GRID_ATTR_DASHED_UNDERSCORE;

int colour_join_rgb(unsigned char r, unsigned char g, unsigned char b);
void colour_split_rgb(int c, unsigned char *r, unsigned char *g,
    unsigned char *b);
int colour_find_rgb(unsigned char r, unsigned char g, unsigned char b);
int colour_256toRGB(int c);
int colour_256to16(int c);

const char *colour_tostring(int c);
int colour_fromstring(std::string_view s);

const char *attributes_tostring(int attr);
int attributes_fromstring(std::string_view s);
