// Characters, display widths and UTF-8.
//
// A utf8_data holds one character: its UTF-8 bytes (a base character and any
// combining characters appended to it), how many bytes it holds and how many
// columns it takes. Pane output, key input, the prompt and format drawing
// build characters byte by byte with utf8_open and utf8_append; nothing on
// that path allocates. Widths come from the C library through the process's
// UTF-8 character type locale.
//
// The string routines walk their input one character at a time; a byte that
// does not start a complete, valid character is taken on its own, so bad
// input never fails a routine and costs one byte at a time. Returned strings
// and arrays belong to the caller.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t UTF8_SIZE = 18;

struct utf8_data {
	unsigned char data[UTF8_SIZE];

	unsigned char have;	// bytes collected while assembling
	unsigned char size;	// bytes held (expected while assembling); 0 ends an array
	unsigned char width;	// columns; 0xff while assembling a known-bad sequence
};

enum utf8_state : int {
	UTF8_MORE,
	UTF8_DONE,
	UTF8_ERROR
};

int utf8_width(wchar_t wc);

// Bytes of data past size are zero after these three, so two records compare
// byte for byte over size bytes. (utf8_set is inline: the parser sets a
// cell's character with it for every stretch of text.)
inline void
utf8_set(utf8_data *ud, unsigned char ch)
{
	memset(ud->data, 0, sizeof ud->data);
	ud->data[0] = ch;
	ud->have = ud->size = ud->width = 1;
}
void utf8_copy(utf8_data *to, const utf8_data *from);
utf8_state utf8_open(utf8_data *ud, unsigned char ch);
// How many bytes a character starting with ch takes (of two to four), or 0
// when ch does not start one.
unsigned char utf8_lead_size(unsigned char ch);

utf8_state utf8_append(utf8_data *ud, unsigned char ch);
// Takes a whole, good character from the start of s (len bytes there) in
// one step: true with *ud exactly as utf8_open and utf8_append would leave
// it and *used its length. False for anything else (no lead byte, cut short
// by len, a bad continuation byte, refused), which the caller assembles byte
// by byte as before; *ud is then left as it was.
bool utf8_take(utf8_data *ud, const unsigned char *s, size_t len,
    size_t *used);

// A whole, good character as utf8_take sees it, without a record: its bytes
// gathered in a word (the first lowest, zeros past size), its size and
// width. utf8_next is utf8_take for a caller that stores the
// character itself, inline: a stretch of text is decoded without a call a
// character.
struct utf8_char {
	uint32_t bytes;
	unsigned char size;
	unsigned char width;
};

// The size of a character by its first byte (0 for none), and the widths of
// the code points seen so far, each asked of the locale once: 0 for not yet,
// else the width plus one (UTF8_WIDTH_BAD for a character utf8_width
// refuses). The character type locale is set once at start-up, so a width
// never goes stale.
inline constexpr std::array<unsigned char, 256> utf8_lead_sizes = [] {
	std::array<unsigned char, 256> size{};
	for (int ch = 0xc2; ch <= 0xf4; ch++)
		size[ch] = ch <= 0xdf ? 2 : ch <= 0xef ? 3 : 4;
	return size;
}();
constexpr unsigned char UTF8_WIDTH_BAD = 0xff;
extern unsigned char utf8_width_cache[0x140000];	// up to F4 BF BF BF
// Asks the locale for a width not in the cache yet and notes it.
int utf8_lookup_width(long wc);

// The bytes of a character of each size.
inline constexpr uint32_t utf8_size_bytes[5] = {
	0, 0xff, 0xffff, 0xffffff, 0xffffffff
};

// The code point of a character of size bytes gathered in a word (zero past
// them), or -1 for a bad continuation byte, an overlong form or a
// surrogate, as the C library's conversion refuses them. Points past
// U+10FFFF that lead byte F4 reaches are taken, as the C library takes them
// (they are not characters, so their width is one column).
inline long
utf8_decode(uint32_t bytes, size_t size)
{
	// The continuation bytes are checked all at once: each is 10xxxxxx
	// (and the word is zero past them).
	if ((bytes & 0xc0c0c000U) != (0x80808000U & utf8_size_bytes[size]))
		return -1;

	uint32_t wc;
	if (size == 2) {
		// Lead bytes C2-DF cannot be overlong.
		return (bytes & 0x1f) << 6 | (bytes >> 8 & 0x3f);
	}
	if (size == 3) {
		wc = (bytes & 0x0f) << 12 | (bytes >> 2 & 0xfc0) |
		    (bytes >> 16 & 0x3f);
		if (wc < 0x800 || wc - 0xd800 < 0x800)
			return -1;
		return wc;
	}
	wc = (bytes & 0x07) << 18 | (bytes << 4 & 0x3f000) |
	    (bytes >> 10 & 0xfc0) | (bytes >> 24 & 0x3f);
	if (wc < 0x10000)
		return -1;
	return wc;
}

// utf8_next for what its short path leaves: a read with fewer than four
// bytes left, a code point not seen before or one refused.
bool utf8_next_slow(const unsigned char *s, size_t len, utf8_char *uc);

// utf8_next where s has at least four bytes to read (whatever they are past
// the character).
inline bool
utf8_next4(const unsigned char *s, utf8_char *uc)
{
	size_t size = utf8_lead_sizes[s[0]];
	if (size == 0)
		return false;

	uint32_t bytes;
	memcpy(&bytes, s, sizeof bytes);
	bytes &= utf8_size_bytes[size];
	long wc = utf8_decode(bytes, size);
	if (wc == -1)
		return false;
	unsigned char cached = utf8_width_cache[wc];
	if (__builtin_expect((unsigned char)(cached - 1) >= UTF8_WIDTH_BAD - 1,
	    0))
		return utf8_next_slow(s, 4, uc);
	uc->bytes = bytes;
	uc->size = size;
	uc->width = cached - 1;
	return true;
}

// The character at the start of s (len bytes there), or false when there is
// none: no lead byte, cut short by len, a bad continuation byte, refused.
inline bool
utf8_next(const unsigned char *s, size_t len, utf8_char *uc)
{
	if (__builtin_expect(len < 4, 0))
		return utf8_next_slow(s, len, uc);
	return utf8_next4(s, uc);
}

// The character a record holds, of up to four bytes followed by zeros (as
// utf8_open and utf8_append leave it).
inline utf8_char
utf8_char_of(const utf8_data *ud)
{
	utf8_char uc;
	memcpy(&uc.bytes, ud->data, sizeof uc.bytes);
	uc.size = ud->size;
	uc.width = ud->width;
	return uc;
}

// Stores a character as utf8_open and utf8_append would leave its record:
// its bytes followed by zeros.
inline void
utf8_char_store(utf8_data *ud, utf8_char uc)
{
	memset(ud, 0, sizeof *ud);
	memcpy(ud->data, &uc.bytes, sizeof uc.bytes);
	ud->have = ud->size = uc.size;
	ud->width = uc.width;
}

utf8_state utf8_combine(const utf8_data *ud, wchar_t *wc);
utf8_state utf8_split(wchar_t wc, utf8_data *ud);

// vis(3)-encodes the lone bytes of src (len bytes) into dst, which must hold
// 4 * len + 1 bytes; complete characters are copied unchanged. Returns the
// length written, not counting the terminating NUL.
int utf8_strvis(char *dst, const char *src, size_t len, int flag);
std::string utf8_stravis(std::string_view src, int flag);

bool utf8_isvalid(std::string_view s);
std::string utf8_sanitize(std::string_view s);

// The array ends with a record of size 0, kept in the vector, so data() can
// be walked up to it as well as the vector by index.
std::vector<utf8_data> utf8_fromcstr(std::string_view s);
std::string utf8_tocstr(const utf8_data *array);
size_t utf8_strlen(const utf8_data *array);
u_int utf8_strwidth(const utf8_data *array, ssize_t n);

u_int utf8_cstrwidth(std::string_view s);
std::string utf8_padcstr(std::string_view s, u_int width);
std::string utf8_rpadcstr(std::string_view s, u_int width);
bool utf8_cstrhas(std::string_view s, const utf8_data *ud);
