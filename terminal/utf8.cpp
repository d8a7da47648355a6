#include "terminal/utf8.h"

#include "server/log.h"

#include <bsd/vis.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>

int
utf8_width(wchar_t wc)
{
	int width = wcwidth(wc);
	if (width >= 0 && width <= 0xff)
		return width;
	log_debug("Unicode %04lx, wcwidth() %d", (long)wc, width);
	// Characters the C library does not know are taken to be one column.
	if (width < 0)
		return 1;
	return -1;
}

void
utf8_copy(utf8_data *to, const utf8_data *from)
{
	*to = *from;
	if (to->size < UTF8_SIZE)
		memset(to->data + to->size, 0, UTF8_SIZE - to->size);
}

unsigned char
utf8_lead_size(unsigned char ch)
{
	if (ch >= 0xc2 && ch <= 0xdf)
		return 2;
	if (ch >= 0xe0 && ch <= 0xef)
		return 3;
	if (ch >= 0xf0 && ch <= 0xf4)
		return 4;
	return 0;
}

utf8_state
utf8_open(utf8_data *ud, unsigned char ch)
{
	memset(ud, 0, sizeof *ud);
	ud->size = utf8_lead_size(ch);
	if (ud->size == 0)
		return UTF8_ERROR;
	utf8_append(ud, ch);
	return UTF8_MORE;
}

// The code point of a complete character of two to four bytes (p, size
// bytes) whose continuation bytes are good, or -1 where the C library's
// UTF-8 conversion refuses it too: an overlong form or a surrogate. Like the
// C library, it takes the points past U+10FFFF that lead byte F4 can reach
// (they are not characters, so their width is one column). Decoding here
// rather than through mbtowc saves a conversion call per character.
// (Inlined: it is most of the work for a character taken whole.)
static inline __attribute__((always_inline)) long
utf8_decode(const unsigned char *p, size_t size)
{
	long wc;

	switch (size) {
	case 2:
		// Lead bytes C2-DF cannot be overlong.
		return ((p[0] & 0x1f) << 6) | (p[1] & 0x3f);
	case 3:
		wc = ((p[0] & 0x0f) << 12) | ((p[1] & 0x3f) << 6) |
		    (p[2] & 0x3f);
		if (wc < 0x800 || (wc >= 0xd800 && wc <= 0xdfff))
			return -1;
		return wc;
	case 4:
		wc = ((long)(p[0] & 0x07) << 18) | ((p[1] & 0x3f) << 12) |
		    ((p[2] & 0x3f) << 6) | (p[3] & 0x3f);
		if (wc < 0x10000)
			return -1;
		return wc;
	}
	return -1;
}

// Widths of the code points seen so far, each looked up in the locale once:
// 0 for not yet looked up, else the width plus one (UTF8_WIDTH_BAD for a
// character utf8_width refuses). Only touched pages of the table take
// memory. The character type locale is set once at start-up, so a width
// never goes stale.
static constexpr uint8_t UTF8_WIDTH_BAD = 0xff;
static uint8_t utf8_width_cache[0x140000];	// up to F4 BF BF BF

// (Out of line and cold: the first sight of a code point is rare, and
// inlined its call would cost the callers' fast path saved registers.)
static __attribute__((noinline, cold)) int
utf8_lookup_width(long wc)
{
	int width = utf8_width(wc);
	if (width == -1)
		utf8_width_cache[wc] = UTF8_WIDTH_BAD;
	else if (width < UTF8_WIDTH_BAD - 1)
		utf8_width_cache[wc] = width + 1;
	return width;
}

// (Inlined, and the locale asked out of line only the first time.)
static inline __attribute__((always_inline)) int
utf8_cached_width(long wc)
{
	uint8_t cached = utf8_width_cache[wc];
	if (cached == UTF8_WIDTH_BAD)
		return -1;
	if (cached != 0)
		return cached - 1;
	return utf8_lookup_width(wc);
}

utf8_state
utf8_append(utf8_data *ud, unsigned char ch)
{
	if (ud->have >= ud->size)
		fatalx("UTF-8 character overflow");
	if (ud->size > UTF8_SIZE)
		fatalx("UTF-8 character size too large");

	// A bad continuation byte is still counted, so that the caller's idea
	// of where the sequence ends stays right.
	if (ud->have != 0 && (ch & 0xc0) != 0x80)
		ud->width = 0xff;

	ud->data[ud->have++] = ch;
	if (ud->have < ud->size)
		return UTF8_MORE;
	if (ud->width == 0xff)
		return UTF8_ERROR;

	long wc = utf8_decode(ud->data, ud->size);
	if (wc == -1) {
		log_debug("UTF-8 %.*s refused", (int)ud->size, ud->data);
		return UTF8_ERROR;
	}
	int width = utf8_cached_width(wc);
	if (width < 0)
		return UTF8_ERROR;
	ud->width = width;
	return UTF8_DONE;
}

// Stores a character utf8_take has checked: the record as utf8_open and
// utf8_append would leave it, its bytes (gathered in a word) followed by
// zeros.
static inline __attribute__((always_inline)) void
utf8_take_store(utf8_data *ud, uint32_t bytes, size_t size, int width)
{
	memset(ud, 0, sizeof *ud);
	memcpy(ud->data, &bytes, sizeof bytes);
	ud->have = ud->size = size;
	ud->width = width;
}

// utf8_take for a code point not seen before: the locale is asked here, out
// of the way of the common case.
static __attribute__((noinline, cold)) bool
utf8_take_first(utf8_data *ud, uint32_t bytes, size_t size, long wc)
{
	int width = utf8_lookup_width(wc);
	if (width < 0)
		return false;
	utf8_take_store(ud, bytes, size, width);
	return true;
}

bool
utf8_take(utf8_data *ud, const unsigned char *s, size_t len, size_t *used)
{
	size_t size = utf8_lead_size(s[0]);
	if (size == 0 || len < size)
		return false;

	// Everything is checked before the record is touched, and its bytes
	// are gathered in a word: the caller may take a character straight
	// into a cell that must stay as it was when this fails.
	uint32_t bytes = s[0] | s[1] << 8;
	if ((s[1] & 0xc0) != 0x80)
		return false;
	if (size > 2) {
		if ((s[2] & 0xc0) != 0x80)
			return false;
		bytes |= s[2] << 16;
	}
	if (size > 3) {
		if ((s[3] & 0xc0) != 0x80)
			return false;
		bytes |= (uint32_t)s[3] << 24;
	}
	long wc = utf8_decode(s, size);
	if (wc == -1)
		return false;

	*used = size;
	uint8_t cached = utf8_width_cache[wc];
	if (cached == 0)
		return utf8_take_first(ud, bytes, size, wc);
	if (cached == UTF8_WIDTH_BAD)
		return false;
	utf8_take_store(ud, bytes, size, cached - 1);
	return true;
}

utf8_state
utf8_combine(const utf8_data *ud, wchar_t *wc)
{
	switch (mbtowc(wc, (const char *)ud->data, ud->size)) {
	case -1:
		log_debug("UTF-8 %.*s, mbtowc() %d", (int)ud->size, ud->data,
		    errno);
		// Start the next conversion from a clean shift state.
		(void)mbtowc(nullptr, nullptr, MB_CUR_MAX);
		return UTF8_ERROR;
	case 0:
		return UTF8_ERROR;
	default:
		return UTF8_DONE;
	}
}

utf8_state
utf8_split(wchar_t wc, utf8_data *ud)
{
	char s[MB_LEN_MAX];
	int slen = wctomb(s, wc);
	if (slen <= 0 || slen > (int)UTF8_SIZE)
		return UTF8_ERROR;

	memcpy(ud->data, s, slen);
	ud->size = slen;
	ud->width = utf8_width(wc);
	return UTF8_DONE;
}

// Takes one step of a walk over a byte string: the complete character at the
// start of s (true, ud filled, *used its length) or its first byte alone
// (false, *used 1).
static bool
utf8_walk(const unsigned char *s, size_t len, utf8_data *ud, size_t *used)
{
	*used = 1;
	utf8_state more = utf8_open(ud, s[0]);
	if (more != UTF8_MORE)
		return false;
	size_t i = 1;
	while (i < len && more == UTF8_MORE)
		more = utf8_append(ud, s[i++]);
	if (more != UTF8_DONE)
		return false;
	*used = i;
	return true;
}

static bool
utf8_is_printable_ascii(unsigned char ch)
{
	return ch >= 0x20 && ch <= 0x7e;
}

int
utf8_strvis(char *dst, const char *src, size_t len, int flag)
{
	const unsigned char *s = (const unsigned char *)src;
	char *start = dst;
	utf8_data ud;
	size_t used;

	for (size_t i = 0; i < len; i += used) {
		if (utf8_walk(s + i, len - i, &ud, &used)) {
			memcpy(dst, ud.data, ud.size);
			dst += ud.size;
			continue;
		}
		int next = i + 1 < len ? s[i + 1] : 0;
		// A dollar sign that could start a variable in a shell or a
		// format is escaped too.
		if (s[i] == '$' && (next == '_' || next == '{' ||
		    (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
			*dst++ = '\\';
			*dst++ = '$';
		} else {
			// A lone byte is never part of a character, whatever
			// the locale would make of it: encode it as in the C
			// locale, or it would pass through raw.
			dst = vis(dst, s[i], flag | VIS_NOLOCALE, next);
		}
	}
	*dst = '\0';
	return dst - start;
}

std::string
utf8_stravis(std::string_view src, int flag)
{
	std::string out(4 * (src.size() + 1), '\0');
	int n = utf8_strvis(out.data(), src.data(), src.size(), flag);
	out.resize(n);
	return out;
}

bool
utf8_isvalid(std::string_view s)
{
	const unsigned char *p = (const unsigned char *)s.data();
	utf8_data ud;
	size_t used;

	for (size_t i = 0; i < s.size(); i += used) {
		if (!utf8_walk(p + i, s.size() - i, &ud, &used) &&
		    !utf8_is_printable_ascii(p[i]))
			return false;
	}
	return true;
}

std::string
utf8_sanitize(std::string_view s)
{
	const unsigned char *p = (const unsigned char *)s.data();
	std::string out;
	utf8_data ud;
	size_t used;

	out.reserve(s.size());
	for (size_t i = 0; i < s.size(); i += used) {
		if (utf8_walk(p + i, s.size() - i, &ud, &used))
			out.append(ud.width, '_');
		else if (utf8_is_printable_ascii(p[i]))
			out.push_back(p[i]);
		else
			out.push_back('_');
	}
	return out;
}

std::vector<utf8_data>
utf8_fromcstr(std::string_view s)
{
	const unsigned char *p = (const unsigned char *)s.data();
	std::vector<utf8_data> out;
	utf8_data ud;
	size_t used;

	for (size_t i = 0; i < s.size(); i += used) {
		if (!utf8_walk(p + i, s.size() - i, &ud, &used))
			utf8_set(&ud, p[i]);
		out.push_back(ud);
	}
	memset(&ud, 0, sizeof ud);
	out.push_back(ud);
	return out;
}

std::string
utf8_tocstr(const utf8_data *array)
{
	std::string out;
	for (; array->size != 0; array++)
		out.append((const char *)array->data, array->size);
	return out;
}

size_t
utf8_strlen(const utf8_data *array)
{
	size_t n = 0;
	while (array[n].size != 0)
		n++;
	return n;
}

u_int
utf8_strwidth(const utf8_data *array, ssize_t n)
{
	u_int width = 0;
	for (ssize_t i = 0; array[i].size != 0 && (n == -1 || i < n); i++)
		width += array[i].width;
	return width;
}

u_int
utf8_cstrwidth(std::string_view s)
{
	const unsigned char *p = (const unsigned char *)s.data();
	u_int width = 0;
	utf8_data ud;
	size_t used;

	for (size_t i = 0; i < s.size(); i += used) {
		if (utf8_walk(p + i, s.size() - i, &ud, &used))
			width += ud.width;
		else if (utf8_is_printable_ascii(p[i]))
			width++;
	}
	return width;
}

std::string
utf8_padcstr(std::string_view s, u_int width)
{
	std::string out(s);
	u_int n = utf8_cstrwidth(s);
	if (n < width)
		out.append(width - n, ' ');
	return out;
}

std::string
utf8_rpadcstr(std::string_view s, u_int width)
{
	u_int n = utf8_cstrwidth(s);
	std::string out;
	if (n < width)
		out.append(width - n, ' ');
	out.append(s);
	return out;
}

bool
utf8_cstrhas(std::string_view s, const utf8_data *ud)
{
	std::vector<utf8_data> array = utf8_fromcstr(s);
	for (const utf8_data *loop = array.data(); loop->size != 0; loop++) {
		if (loop->size == ud->size &&
		    memcmp(loop->data, ud->data, ud->size) == 0)
			return true;
	}
	return false;
}
