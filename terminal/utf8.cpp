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
	return utf8_lead_sizes[ch];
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

unsigned char utf8_width_cache[0x140000];

// (Out of line and cold: the first sight of a code point is rare, and
// inlined its call would cost the callers' fast path saved registers.)
__attribute__((noinline, cold)) int
utf8_lookup_width(long wc)
{
	int width = utf8_width(wc);
	if (width == -1)
		utf8_width_cache[wc] = UTF8_WIDTH_BAD;
	else if (width < UTF8_WIDTH_BAD - 1)
		utf8_width_cache[wc] = width + 1;
	return width;
}

__attribute__((noinline)) bool
utf8_next_slow(const unsigned char *s, size_t len, utf8_char *uc)
{
	size_t size = utf8_lead_sizes[s[0]];
	if (size == 0 || len < size)
		return false;

	uint32_t bytes = 0;
	for (size_t i = 0; i < size; i++)
		bytes |= (uint32_t)s[i] << (8 * i);
	long wc = utf8_decode(bytes, size);
	if (wc == -1)
		return false;
	int width;
	uint8_t cached = utf8_width_cache[wc];
	if (cached == UTF8_WIDTH_BAD)
		return false;
	if (cached != 0)
		width = cached - 1;
	else if ((width = utf8_lookup_width(wc)) < 0)
		return false;
	uc->bytes = bytes;
	uc->size = size;
	uc->width = width;
	return true;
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

	// (The record is longer than any character: the word utf8_next reads
	// is inside it.)
	utf8_char uc;
	if (!utf8_next(ud->data, sizeof ud->data, &uc) || uc.size != ud->size) {
		log_debug("UTF-8 %.*s refused", (int)ud->size, ud->data);
		return UTF8_ERROR;
	}
	ud->width = uc.width;
	return UTF8_DONE;
}

bool
utf8_take(utf8_data *ud, const unsigned char *s, size_t len, size_t *used)
{
	// Everything is checked before the record is touched: the caller may
	// take a character straight into a cell that must stay as it was when
	// this fails.
	utf8_char uc;
	if (!utf8_next(s, len, &uc))
		return false;
	*used = uc.size;
	utf8_char_store(ud, uc);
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
