/*
 * Turns style strings into style values and back, and lays a stored style over a grid cell.
 * Parsing splits the text at spaces and commas and hands each token to one function that changes
 * the style in place; if a token fails, a saved copy is put back, so the token helpers need not
 * undo their own changes. Printing writes the parts that differ from the defaults, while
 * comparison looks at a smaller set of parts. A colour of 8 is the default, which is why it is not
 * printed.
 */
#include "terminal/style.h"

#include "server/options.h"
#include "terminal/colour.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Spelled out rather than copied from grid_default_cell so that it is
// constant-initialised, whatever order other files are initialised in.
const style style_default = {
	.gc = {
		.data = { .data = { ' ' }, .have = 0, .size = 1, .width = 1 },
		.attr = 0,
		.flags = 0,
		.fg = 8,
		.bg = 8,
		.us = 0
	},
	.fill = 8,
	.align = STYLE_ALIGN_DEFAULT,
	.list = STYLE_LIST_OFF,
	.range_type = STYLE_RANGE_NONE,
	.range_argument = 0,
	.default_type = STYLE_DEFAULT_BASE
};

// The sizes are compared first because a string_view has no terminating NUL: with equal sizes
// strncasecmp stays inside both.
static bool
style_is(std::string_view token, std::string_view word)
{
	return token.size() == word.size() &&
	    strncasecmp(token.data(), word.data(), word.size()) == 0;
}

static bool
style_starts(std::string_view token, std::string_view prefix)
{
	return token.size() >= prefix.size() &&
	    strncasecmp(token.data(), prefix.data(), prefix.size()) == 0;
}

// "range=WORD" or "range=WORD|N". Returns false for an error.
static bool
style_parse_range(style *sy, std::string_view value)
{
	std::string_view word = value, argument;
	bool has_argument = false;
	size_t bar = value.find('|');
	if (bar != value.npos) {
		word = value.substr(0, bar);
		argument = value.substr(bar + 1);
		has_argument = true;
		// The argument is checked before the word, so range=foo passes as an unknown word while
		// range=foo| and range=foo|x fail.
		if (argument.empty() ||
		    argument.find_first_not_of("0123456789") != argument.npos)
			return false;
	}

	if (style_is(word, "left") || style_is(word, "right")) {
		if (has_argument)
			return false;
		sy->range_type = style_is(word, "left") ? STYLE_RANGE_LEFT :
		    STYLE_RANGE_RIGHT;
		sy->range_argument = 0;
	} else if (style_is(word, "window")) {
		if (!has_argument)
			return false;
		// A window index is 32 bits: anything longer is no index.
		unsigned long long n = 0;
		// Testing after each digit keeps n small enough that the next multiplication cannot
		// overflow. 4294967295 is taken; 4294967296 fails at its last digit.
		for (char ch : argument) {
			n = n * 10 + (ch - '0');
			if (n > 0xffffffffULL)
				return false;
		}
		sy->range_type = STYLE_RANGE_WINDOW;
		sy->range_argument = n;
	}
	// Any other word is accepted and changes nothing.
	return true;
}

// Applies one token to sy, or returns false if it is not understood. The order of the tests
// matters: nolist, norange, noalign and none are matched whole before the general "no" prefix,
// which would otherwise pass "list" or "ne" to the attribute parser.
static bool
style_parse_token(style *sy, const grid_cell *base, std::string_view token)
{
	// Fill, alignment, list, range and default type stay as they were.
	if (style_is(token, "default")) {
		sy->gc.fg = base->fg;
		sy->gc.bg = base->bg;
		sy->gc.attr = base->attr;
		sy->gc.flags = base->flags;
	} else if (style_is(token, "push-default"))
		sy->default_type = STYLE_DEFAULT_PUSH;
	else if (style_is(token, "pop-default"))
		sy->default_type = STYLE_DEFAULT_POP;
	else if (style_is(token, "nolist"))
		sy->list = STYLE_LIST_OFF;
	else if (style_starts(token, "list=")) {
		std::string_view value = token.substr(5);
		if (style_is(value, "on"))
			sy->list = STYLE_LIST_ON;
		else if (style_is(value, "focus"))
			sy->list = STYLE_LIST_FOCUS;
		else if (style_is(value, "left-marker"))
			sy->list = STYLE_LIST_LEFT_MARKER;
		else if (style_is(value, "right-marker"))
			sy->list = STYLE_LIST_RIGHT_MARKER;
		else
			return false;
	} else if (style_is(token, "norange")) {
		sy->range_type = STYLE_RANGE_NONE;
		sy->range_argument = 0;
	} else if (token.size() > 6 && style_starts(token, "range=")) {
		if (!style_parse_range(sy, token.substr(6)))
			return false;
	} else if (style_is(token, "noalign"))
		sy->align = STYLE_ALIGN_DEFAULT;
	else if (token.size() > 6 && style_starts(token, "align=")) {
		std::string_view value = token.substr(6);
		if (style_is(value, "left"))
			sy->align = STYLE_ALIGN_LEFT;
		else if (style_is(value, "centre"))
			sy->align = STYLE_ALIGN_CENTRE;
		else if (style_is(value, "right"))
			sy->align = STYLE_ALIGN_RIGHT;
		else
			return false;
	} else if (token.size() > 5 && style_starts(token, "fill=")) {
		// Unlike fg and bg below, a fill of 8 is stored as it is, since there it means no fill.
		int value = colour_fromstring(token.substr(5));
		if (value == -1)
			return false;
		sy->fill = value;
	} else if (token.size() > 3 && (token[1] == 'g' || token[1] == 'G') &&
	    token[2] == '=') {
		// A parsed 8 is replaced by the base colour: with a base fg of 2, it is stored as 2.
		int value = colour_fromstring(token.substr(3));
		if (value == -1)
			return false;
		if (token[0] == 'f' || token[0] == 'F')
			sy->gc.fg = value == 8 ? base->fg : value;
		else if (token[0] == 'b' || token[0] == 'B')
			sy->gc.bg = value == 8 ? base->bg : value;
		else
			return false;
	} else if (style_is(token, "none"))
		sy->gc.attr = 0;
	else if (token.size() > 2 && style_starts(token, "no")) {
		int value = attributes_fromstring(token.substr(2));
		if (value == -1)
			return false;
		sy->gc.attr &= ~value;
	} else {
		// What matched nothing above must be attributes. Their bits are added to those already
		// set, so tokens accumulate.
		int value = attributes_fromstring(token);
		if (value == -1)
			return false;
		sy->gc.attr |= value;
	}
	return true;
}

int
style_parse(style *sy, const grid_cell *base, std::string_view text)
{
	static constexpr std::string_view delimiters = " ,";

	if (text.empty())
		return 0;
	// Tokens change sy directly, so this copy lets a failure in a late token undo the earlier
	// ones.
	style saved;
	style_copy(&saved, sy);

	// Leading and repeated delimiters are skipped, so a text of only spaces and commas succeeds
	// and changes nothing.
	size_t at = text.find_first_not_of(delimiters);
	while (at != text.npos) {
		size_t end = text.find_first_of(delimiters, at);
		std::string_view token = text.substr(at, end - at);
		if (token.size() > 255 || !style_parse_token(sy, base, token)) {
			style_copy(sy, &saved);
			return -1;
		}
		if (end == text.npos)
			break;
		at = text.find_first_not_of(delimiters, end);
	}
	return 0;
}

const char *
style_tostring(const style *sy)
{
	// A style with every part set and every attribute prints in about 270
	// bytes: the buffer holds the longest text with room to spare.
	static char buf[512];
	const char *comma = "";
	size_t off = 0;

	// Each format takes the separator first, which is empty until one part has been written: right
	// alignment and a push give "align=right,push-default". snprintf returns the length it wanted,
	// so after a cut off can pass the end of buf, and the test keeps later calls from writing
	// there.
	auto add = [&](const char *fmt, const char *value) {
		if (off >= sizeof buf)
			return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
		off += snprintf(buf + off, sizeof buf - off, fmt, comma, value);
#pragma GCC diagnostic pop
		comma = ",";
	};

	buf[0] = '\0';
	if (sy->list != STYLE_LIST_OFF) {
		const char *value = "";
		switch (sy->list) {
		case STYLE_LIST_ON:
			value = "on";
			break;
		case STYLE_LIST_FOCUS:
			value = "focus";
			break;
		case STYLE_LIST_LEFT_MARKER:
			value = "left-marker";
			break;
		case STYLE_LIST_RIGHT_MARKER:
			value = "right-marker";
			break;
		case STYLE_LIST_OFF:
			break;
		}
		add("%slist=%s", value);
	}
	if (sy->range_type != STYLE_RANGE_NONE) {
		char value[32] = "";
		switch (sy->range_type) {
		case STYLE_RANGE_LEFT:
			snprintf(value, sizeof value, "left");
			break;
		case STYLE_RANGE_RIGHT:
			snprintf(value, sizeof value, "right");
			break;
		case STYLE_RANGE_WINDOW:
			snprintf(value, sizeof value, "window|%u",
			    sy->range_argument);
			break;
		case STYLE_RANGE_NONE:
			break;
		}
		add("%srange=%s", value);
	}
	if (sy->align != STYLE_ALIGN_DEFAULT) {
		const char *value = "";
		switch (sy->align) {
		case STYLE_ALIGN_LEFT:
			value = "left";
			break;
		case STYLE_ALIGN_CENTRE:
			value = "centre";
			break;
		case STYLE_ALIGN_RIGHT:
			value = "right";
			break;
		case STYLE_ALIGN_DEFAULT:
			break;
		}
		add("%salign=%s", value);
	}
	if (sy->default_type != STYLE_DEFAULT_BASE) {
		add("%s%s", sy->default_type == STYLE_DEFAULT_PUSH ?
		    "push-default" : "pop-default");
	}
	if (sy->fill != 8)
		add("%sfill=%s", colour_tostring(sy->fill));
	if (sy->gc.fg != 8)
		add("%sfg=%s", colour_tostring(sy->gc.fg));
	if (sy->gc.bg != 8)
		add("%sbg=%s", colour_tostring(sy->gc.bg));
	if (sy->gc.attr & ~GRID_ATTR_CHARSET)
		add("%s%s", attributes_tostring(sy->gc.attr));

	if (buf[0] == '\0')
		return "default";
	return buf;
}

// Replaces the whole style: the directives and fill go back to their defaults and the cell comes
// from gc.
void
style_set(style *sy, const grid_cell *gc)
{
	*sy = style_default;
	sy->gc = *gc;
}

void
style_copy(style *dst, const style *src)
{
	*dst = *src;
}

bool
style_equal(const style *a, const style *b)
{
	return a->gc.fg == b->gc.fg &&
	    a->gc.bg == b->gc.bg &&
	    (a->gc.attr & ~GRID_ATTR_CHARSET) ==
	    (b->gc.attr & ~GRID_ATTR_CHARSET) &&
	    a->fill == b->fill &&
	    a->align == b->align;
}

// Shares the limits of style_equal: a style with nothing but range=left counts as default here.
bool
style_is_default(const style *sy)
{
	return style_equal(sy, &style_default);
}

void
style_apply(grid_cell *gc, options *oo, const char *name)
{
	const style *sy = options_get_style(oo, name);
	*gc = grid_default_cell;
	gc->fg = sy->gc.fg;
	gc->bg = sy->gc.bg;
	gc->attr |= sy->gc.attr;
}
