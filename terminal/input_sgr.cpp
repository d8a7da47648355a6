// Character attributes (CSI m): attributes and colours in both the ";" and
// the ":" forms.
#include "terminal/input.h"

#include "server/log.h"

#include <emmintrin.h>

#include <climits>
#include <cstdint>
#include <cstring>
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
// ":" only, as the parameter bytes allow (and the reader and the list
// keep).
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
		u_int v = 0;
		for (; at != end && *at != ':'; at++)
			v = v * 10 + (*at - '0');
		if (at == field)
			v = -1;
		else if (at - field > 9) {
			// Ten digits or more: leading zeros, or too large.
			long long x = 0;
			for (const char *q = field; q != at; q++) {
				if (x > INT_MAX)
					return;
				x = x * 10 + (*q - '0');
			}
			if (x > INT_MAX)
				return;
			v = x;
		}
		p[n] = v;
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

// Attribute sequences repeat: a program sets the same few colours again and
// again. What a short one does to the cell is kept, keyed by its bytes, and
// done again without reading it. Every attribute either resets the whole
// cell, changes attribute bits (cleared or set) or sets a colour, so what a
// sequence does is: maybe a reset, then attr = (attr & keep) | set, then
// each colour it sets. It is learnt by applying the sequence to two probe
// cells that differ in every field. Shared by every parser: it depends
// only on the bytes.
struct input_sgr_memo {
	uint64_t lo = 0;
	uint64_t hi = 0;
	uint8_t size = 0xff;	// parameter bytes; 0xff when empty
	bool reset = false;
	uint8_t colours = 0;	// INPUT_SGR_FG, _BG and _US
	uint16_t keep = 0;
	uint16_t set = 0;
	int fg = 0;
	int bg = 0;
	int us = 0;
};
constexpr uint8_t INPUT_SGR_FG = 0x1;
constexpr uint8_t INPUT_SGR_BG = 0x2;
constexpr uint8_t INPUT_SGR_US = 0x4;
constexpr u_int INPUT_SGR_MEMO_BITS = 11;
constexpr size_t INPUT_SGR_MEMO_LONGEST = 10;	// parameter bytes
static input_sgr_memo input_sgr_memos[1 << INPUT_SGR_MEMO_BITS];

// The pair of slots for the size parameter bytes (at most 15) at first, of
// which sixteen bytes can be read; their key in lo and hi. A sequence may
// be in either slot of its pair, so that two that meet in one pair (a
// program's few colours are bound to, now and then) do not keep pushing
// each other out.
static inline input_sgr_memo *
input_sgr_memo_slot(const u_char *first, u_int size, uint64_t *lo,
    uint64_t *hi)
{
	memcpy(lo, first, sizeof *lo);
	memcpy(hi, first + 8, sizeof *hi);
	*lo &= size >= 8 ? ~0ULL : (1ULL << (8 * size)) - 1;
	*hi &= size <= 8 ? 0 : (1ULL << (8 * (size - 8))) - 1;
	uint64_t h = (*lo * 0x9e3779b97f4a7c15ULL) ^
	    (*hi * 0xc2b2ae3d27d4eb4fULL) ^ size;
	return &input_sgr_memos[(h >> (64 - INPUT_SGR_MEMO_BITS)) & ~1ULL];
}

static inline bool
input_sgr_memo_is(const input_sgr_memo *m, u_int size, uint64_t lo,
    uint64_t hi)
{
	return m->size == size && m->lo == lo && m->hi == hi;
}

size_t
input_sgr_memo_take(input_ctx *ictx, const u_char *buf, size_t len)
{
	const u_char *first = buf + 2;
	if (len - 2 < 16)
		return 0;

	// The parameter bytes plus 0x50 are 0x80-0x8b, exactly the values
	// below -116 read as signed bytes.
	__m128i x = _mm_loadu_si128((const __m128i *)first);
	u_int in = _mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(x,
	    _mm_set1_epi8(0x50)), _mm_set1_epi8(-116)));
	u_int size = __builtin_ctz(~in);
	if (size > INPUT_SGR_MEMO_LONGEST || first[size] != 'm')
		return 0;
	uint64_t lo, hi;
	const input_sgr_memo *m = input_sgr_memo_slot(first, size, &lo, &hi);
	if (!input_sgr_memo_is(m, size, lo, hi) &&
	    !input_sgr_memo_is(++m, size, lo, hi))
		return 0;

	grid_cell *gc = &ictx->cell.cell;
	if (m->reset) {
		gc->data = grid_default_cell.data;
		gc->flags = grid_default_cell.flags;
	}
	gc->attr = (gc->attr & m->keep) | m->set;
	if (m->colours & INPUT_SGR_FG)
		gc->fg = m->fg;
	if (m->colours & INPUT_SGR_BG)
		gc->bg = m->bg;
	if (m->colours & INPUT_SGR_US)
		gc->us = m->us;
	ictx->ch = 'm';
	ictx->last = -1;
	return 2 + size + 1;
}

// Learns what the parameters (size bytes at first, sixteen of which can be
// read) do, from two probe cells. Colours no sequence can set mark those
// left alone.
static __attribute__((noinline)) void
input_sgr_memo_learn(input_ctx *ictx, const u_char *first, u_int size,
    const int *p, u_int n, const input_sgr_text *colon)
{
	grid_cell saved = ictx->cell.cell, probe[2];

	for (int i = 0; i < 2; i++) {
		grid_cell *gc = &ictx->cell.cell;
		*gc = grid_default_cell;
		utf8_set(&gc->data, 'a' + i);
		gc->flags = grid_default_cell.flags ^ 0xff;
		gc->attr = i == 0 ? 0 : 0xffff;
		gc->fg = gc->bg = gc->us = INT_MAX - i;
		input_sgr_apply(ictx, p, n, colon);
		probe[i] = *gc;
	}
	ictx->cell.cell = saved;

	// The newest goes first in its pair, the one there before it second;
	// the older second one is forgotten.
	uint64_t lo, hi;
	input_sgr_memo *m = input_sgr_memo_slot(first, size, &lo, &hi);
	if (!input_sgr_memo_is(m, size, lo, hi))
		m[1] = m[0];
	m->lo = lo;
	m->hi = hi;
	m->size = size;
	m->reset = probe[0].data.data[0] != 'a';
	m->keep = probe[1].attr;
	m->set = probe[0].attr;
	m->colours = 0;
	if (probe[0].fg == probe[1].fg) {
		m->colours |= INPUT_SGR_FG;
		m->fg = probe[0].fg;
	}
	if (probe[0].bg == probe[1].bg) {
		m->colours |= INPUT_SGR_BG;
		m->bg = probe[0].bg;
	}
	if (probe[0].us == probe[1].us) {
		m->colours |= INPUT_SGR_US;
		m->us = probe[0].us;
	}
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
		size_t size = at - first;
		if (size <= INPUT_SGR_MEMO_LONGEST && end - first >= 16)
			input_sgr_memo_learn(ictx, first, size, p, n, colon);
		input_sgr_apply(ictx, p, n, colon);
		ictx->last = -1;
	} else
		input_csi_act_params(ictx, marker, p, colon, n, at != buf + 2);
	return at + 1 - buf;
}
