/*
 * Converts between wide characters and their multi-byte form through the C library's locale
 * functions. Decoding and vis-encoding share one check that looks at the byte pattern first and
 * then lets mbtowc confirm it.
 */
#include "commands/utf8_seam.h"

#include <bsd/vis.h>

#include <cctype>
#include <climits>
#include <cstdlib>

// Bytes of the character a lead byte starts, or 0 when it starts none.
static size_t
utf8_seam_length(unsigned char ch)
{
	// 0xc0 and 0xc1 could only begin overlong forms, and bytes above 0xf4 would pass U+10FFFF.
	if (ch >= 0xc2 && ch <= 0xdf)
		return 2;
	if (ch >= 0xe0 && ch <= 0xef)
		return 3;
	if (ch >= 0xf0 && ch <= 0xf4)
		return 4;
	return 0;
}

// Length of the valid character at the start of s, or 0.
static size_t
utf8_seam_take(std::string_view s, wchar_t *wc)
{
	size_t size = utf8_seam_length((unsigned char)s[0]);
	if (size == 0 || s.size() < size)
		return 0;
	for (size_t i = 1; i < size; i++) {
		if (((unsigned char)s[i] & 0xc0) != 0x80)
			return 0;
	}
	int n = mbtowc(wc, s.data(), size);
	// The byte tests still admit forms such as e0 80 80, an overlong one; mbtowc refuses it, and
	// the null call resets its conversion state for the next character.
	if (n != (int)size) {
		(void)mbtowc(nullptr, nullptr, MB_CUR_MAX);
		return 0;
	}
	return size;
}

bool
utf8_seam_encode(wchar_t wc, std::string *out)
{
	char buf[MB_LEN_MAX];
	int n = wctomb(buf, wc);
	if (n <= 0) {
		(void)wctomb(nullptr, 0);
		return false;
	}
	out->append(buf, n);
	return true;
}

bool
utf8_seam_decode(std::string_view s, wchar_t *wc)
{
	if (s.empty())
		return false;
	size_t size = utf8_seam_take(s, wc);
	// ASCII gives size 0, hence false. Trailing bytes also give false, though *wc has been set by
	// then.
	return size >= 2 && size == s.size();
}

std::string
utf8_seam_stravis(std::string_view s, int flags)
{
	std::string out;
	wchar_t wc;
	for (size_t i = 0; i < s.size(); /* nothing */) {
		size_t size = utf8_seam_take(s.substr(i), &wc);
		if (size != 0) {
			out.append(s.substr(i, size));
			i += size;
			continue;
		}
		int ch = (unsigned char)s[i];
		int next = i + 1 < s.size() ? (unsigned char)s[i + 1] : 0;
		if (ch == '$' && (next == '_' || next == '{' || isalpha(next)))
			out += "\\$";
		else {
			char buf[5];
			vis(buf, ch, flags, next);
			out += buf;
		}
		i++;
	}
	return out;
}
