// Character attributes (CSI m): attributes and colours in both the ";" and
// the ":" forms.
#include "terminal/input.h"

#include "server/log.h"

#include <climits>
#include <string_view>

// Sets fg (38), bg (48) or the underline colour (58) to a palette index;
// an index that is missing (-1) or out of range resets fg or bg.
static void
input_sgr_256(input_ctx *ictx, int fgbg, int c)
{
	grid_cell *gc = &ictx->cell.cell;

	if (c == -1 || c > 255) {
		if (fgbg == 38)
			gc->fg = 8;
		else if (fgbg == 48)
			gc->bg = 8;
		return;
	}
	if (fgbg == 38)
		gc->fg = c | COLOUR_FLAG_256;
	else if (fgbg == 48)
		gc->bg = c | COLOUR_FLAG_256;
	else if (fgbg == 58)
		gc->us = c | COLOUR_FLAG_256;
}

// Sets an RGB colour; false (and nothing set) unless all three components
// are there and 0-255.
static bool
input_sgr_rgb(input_ctx *ictx, int fgbg, int r, int g, int b)
{
	grid_cell *gc = &ictx->cell.cell;

	if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
		return false;
	int c = colour_join_rgb(r, g, b);
	if (fgbg == 38)
		gc->fg = c;
	else if (fgbg == 48)
		gc->bg = c;
	else if (fgbg == 58)
		gc->us = c;
	return true;
}

static void
input_sgr_underline(grid_cell *gc, int style)
{
	static const int styles[] = {
		0, GRID_ATTR_UNDERSCORE, GRID_ATTR_DOUBLE_UNDERSCORE,
		GRID_ATTR_CURLY_UNDERSCORE, GRID_ATTR_DOTTED_UNDERSCORE,
		GRID_ATTR_DASHED_UNDERSCORE
	};
	if (style < 0 || style > 5)
		return;
	gc->attr &= ~GRID_ATTR_ALL_UNDERSCORE;
	gc->attr |= styles[style];
}

// One parameter in the ":" form, such as 4:3 or 38:2::10:20:30: digits and
// ":" only, as the parameter bytes allow.
static void
input_sgr_colon(input_ctx *ictx, std::string_view s)
{
	const char *at = s.data(), *end = at + s.size();
	int p[7];
	u_int n = 0;

	for (;;) {
		if (n == sizeof p / sizeof p[0])
			return;	// an eighth field
		const char *field = at;
		long long v = 0;
		for (; at != end && *at != ':'; at++) {
			if (*at < '0' || *at > '9' || v > INT_MAX)
				return;
			v = v * 10 + (*at - '0');
		}
		if (v > INT_MAX)
			return;
		p[n] = at == field ? -1 : (int)v;
		if (log_enabled())
			log_debug("%s: %u = %d", "input_csi_dispatch_sgr_colon", n,
			    p[n]);
		n++;
		if (at == end)
			break;
		at++;
	}

	if (p[0] == 4) {
		if (n == 2)
			input_sgr_underline(&ictx->cell.cell, p[1]);
		return;
	}
	if (n < 2 || (p[0] != 38 && p[0] != 48 && p[0] != 58))
		return;
	switch (p[1]) {
	case 2: {
		// With six or more fields, field 2 is a colour space.
		if (n < 5)
			break;
		u_int at = n == 5 ? 2 : 3;
		if (n < at + 3)
			break;
		input_sgr_rgb(ictx, p[0], p[at], p[at + 1], p[at + 2]);
		break;
	}
	case 5:
		if (n >= 3)
			input_sgr_256(ictx, p[0], p[2]);
		break;
	}
}

// Applies n parameters (p, each a number from 0 to INT_MAX,
// INPUT_SGR_MISSING or INPUT_SGR_COLON with its text in colon at the same
// place) in order. A colour's fields after its 38, 48 or 58 are -1 when
// missing, in the ":" form or past the end.
// (Inlined into both readers: a call per sequence is a fair part of its cost.)
static inline __attribute__((always_inline)) void
input_sgr_apply(input_ctx *ictx, const int *p, u_int n,
    const input_sgr_text *colon)
{
	grid_cell *gc = &ictx->cell.cell;

	if (n == 0) {
		*gc = grid_default_cell;
		return;
	}
	auto field = [p, n](u_int i) { return i < n && p[i] >= 0 ? p[i] : -1; };

	for (u_int i = 0; i < n; i++) {
		int v = p[i];
		switch (v) {
		case INPUT_SGR_COLON:
			input_sgr_colon(ictx, std::string_view(colon[i].data,
			    colon[i].size));
			break;
		case 38:
		case 48:
		case 58:
			i++;
			switch (field(i)) {
			case 2:
				if (input_sgr_rgb(ictx, v, field(i + 1), field(i + 2),
				    field(i + 3)))
					i += 3;
				break;
			case 5:
				input_sgr_256(ictx, v, field(i + 1));
				i++;
				break;
			}
			break;
		case INPUT_SGR_MISSING:
		case 0:
			*gc = grid_default_cell;
			break;
		case 1:
			gc->attr |= GRID_ATTR_BRIGHT;
			break;
		case 2:
			gc->attr |= GRID_ATTR_DIM;
			break;
		case 3:
			gc->attr |= GRID_ATTR_ITALICS;
			break;
		case 4:
			input_sgr_underline(gc, 1);
			break;
		case 5:
			gc->attr |= GRID_ATTR_BLINK;
			break;
		case 7:
			gc->attr |= GRID_ATTR_REVERSE;
			break;
		case 8:
			gc->attr |= GRID_ATTR_HIDDEN;
			break;
		case 9:
			gc->attr |= GRID_ATTR_STRIKETHROUGH;
			break;
		case 22:
			gc->attr &= ~(GRID_ATTR_BRIGHT | GRID_ATTR_DIM);
			break;
		case 23:
			gc->attr &= ~GRID_ATTR_ITALICS;
			break;
		case 24:
			gc->attr &= ~GRID_ATTR_ALL_UNDERSCORE;
			break;
		case 25:
			gc->attr &= ~GRID_ATTR_BLINK;
			break;
		case 27:
			gc->attr &= ~GRID_ATTR_REVERSE;
			break;
		case 28:
			gc->attr &= ~GRID_ATTR_HIDDEN;
			break;
		case 29:
			gc->attr &= ~GRID_ATTR_STRIKETHROUGH;
			break;
		case 30 ... 37:
			gc->fg = v - 30;
			break;
		case 39:
			gc->fg = 8;
			break;
		case 40 ... 47:
			gc->bg = v - 40;
			break;
		case 49:
			gc->bg = 8;
			break;
		case 53:
			gc->attr |= GRID_ATTR_OVERLINE;
			break;
		case 55:
			gc->attr &= ~GRID_ATTR_OVERLINE;
			break;
		case 59:
			gc->us = 0;
			break;
		case 90 ... 97:
			gc->fg = v;
			break;
		case 100 ... 107:
			gc->bg = v - 10;
			break;
		}
	}
}

// Attributes (CSI m) from the split parameter list.
void
input_csi_dispatch_sgr(input_ctx *ictx)
{
	constexpr u_int size = sizeof ictx->param_list /
	    sizeof ictx->param_list[0];
	int p[size];
	input_sgr_text colon[size];

	for (u_int i = 0; i < ictx->param_list_len; i++) {
		const input_param *ip = &ictx->param_list[i];
		if (ip->type == INPUT_STRING) {
			p[i] = INPUT_SGR_COLON;
			colon[i] = { ip->str.data(), ip->str.size() };
		} else if (ip->type == INPUT_MISSING)
			p[i] = INPUT_SGR_MISSING;
		else
			p[i] = ip->num;
	}
	input_sgr_apply(ictx, p, ictx->param_list_len, colon);
}

// Reads a whole control sequence of the common shape at the start of buf
// (ESC [, len bytes, at least three): an optional private marker,
// parameters and a final byte, all there. The parameters are split as
// input_split splits them in the same pass that finds the end. Attributes
// (most of the sequences programs send) are applied here, anything else is
// looked up and acted on from the parameter list. Returns the bytes taken,
// or 0 with nothing changed when the state machine must take the sequence:
// another shape, not yet complete, more parameter bytes than it keeps, a
// field of ten digits or more (leading zeros, or a number too large, which
// drops the sequence), or as many fields as drop it.
size_t
input_csi_read(input_ctx *ictx, const u_char *buf, size_t len)
{
	constexpr u_int most = sizeof ictx->param_list /
	    sizeof ictx->param_list[0] - 1;
	const u_char *end = buf + len, *at = buf + 2;
	int p[most];
	input_sgr_text colon[most];
	u_int n = 0;

	u_char marker = 0;
	if ((u_char)(*at - 0x3c) < 4)
		marker = *at++;
	const u_char *first = at;
	if (at == end)
		return 0;
	u_int c = *at;
	if (c - 0x30 < 12) {
		for (;;) {
			const u_char *field = at;
			u_int v = 0;
			while (c - '0' <= 9) {
				v = v * 10 + (c - '0');
				if (++at == end)
					return 0;
				c = *at;
			}
			if (c == ':') {
				do {
					if (++at == end)
						return 0;
					c = *at;
				} while (c - '0' <= ':' - '0');
				v = INPUT_SGR_COLON;
				colon[n] = { (const char *)field,
				    (size_t)(at - field) };
			} else if ((size_t)(at - field) - 1 >= 9) {
				if (at != field)
					return 0;
				v = INPUT_SGR_MISSING;
			}
			p[n++] = v;
			if (c != ';')
				break;
			if (n == most || ++at == end)
				return 0;
			c = *at;
		}
		if ((size_t)(at - first) > sizeof ictx->param_buf - 1)
			return 0;
	}
	if (c - 0x40 > 0x7e - 0x40)
		return 0;

	ictx->ch = c;
	if (c == 'm' && marker == 0) {
		input_sgr_apply(ictx, p, n, colon);
		ictx->last = -1;
	} else
		input_csi_act_params(ictx, marker, p, colon, n, at != buf + 2);
	return at + 1 - buf;
}
