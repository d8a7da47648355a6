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

#include <cstddef>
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
