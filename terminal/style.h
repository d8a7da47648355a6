// Styles: the colours and attributes of text plus the directives that format
// drawing understands (alignment, window-list markers, clickable ranges, a
// fill colour, pushing and popping the default).
//
// A style is written as a style string: keywords separated by commas or
// spaces, such as "fg=red,bold" or "align=right range=window|3". Style
// options hold a parsed style; "#[...]" directives inside formats are parsed
// while drawing. A style is a plain value: copy it freely.
//
// style_tostring returns static text that the next call overwrites.
#pragma once

#include "terminal/grid.h"

#include <sys/types.h>

#include <string_view>
#include <vector>

struct options;

enum style_align {
	STYLE_ALIGN_DEFAULT,
	STYLE_ALIGN_LEFT,
	STYLE_ALIGN_CENTRE,
	STYLE_ALIGN_RIGHT
};

enum style_list {
	STYLE_LIST_OFF,
	STYLE_LIST_ON,
	STYLE_LIST_FOCUS,
	STYLE_LIST_LEFT_MARKER,
	STYLE_LIST_RIGHT_MARKER
};

enum style_range_type {
	STYLE_RANGE_NONE,
	STYLE_RANGE_LEFT,
	STYLE_RANGE_RIGHT,
	STYLE_RANGE_WINDOW
};

enum style_default_type {
	STYLE_DEFAULT_BASE,
	STYLE_DEFAULT_PUSH,
	STYLE_DEFAULT_POP
};

struct style {
	// Only fg, bg and attr are the style's own; the rest of the cell is
	// whatever the style was set from.
	grid_cell gc;

	int fill;	// 8: no fill
	style_align align;
	style_list list;

	style_range_type range_type;
	u_int range_argument;	// the window index of a window range

	style_default_type default_type;
};

// One clickable range of a drawn status line: columns start to end
// (exclusive).
struct style_range {
	style_range_type type;
	u_int argument;
	u_int start;
	u_int end;
};
using style_ranges = std::vector<style_range>;

// The default cell with no fill and every directive off.
extern const style style_default;

// Parses text over sy, which must already hold a style (usually from
// style_set); base gives what "default" means. Returns 0, or -1 with sy
// exactly as it was before the call.
int style_parse(style *sy, const grid_cell *base, std::string_view text);
const char *style_tostring(const style *sy);

void style_set(style *sy, const grid_cell *gc);
void style_copy(style *dst, const style *src);
// Compares colours, attributes (but the line-drawing bit), fill and
// alignment; list, range and default type are not compared.
bool style_equal(const style *a, const style *b);
bool style_is_default(const style *sy);

// gc becomes the default cell with the colours and attributes of the style
// option name of oo.
void style_apply(grid_cell *gc, options *oo, const char *name);
