/*
 * Turns bytes into base64 text and back, gathering 24 bits at a time in an integer: three bytes on
 * one side, four characters of six bits on the other. The encoder pads its last group; the decoder
 * takes that group with or without padding.
 */
#include "terminal/base64.h"

#include <cctype>

static const char base64_alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string
base64_encode(const u_char *data, size_t len)
{
	std::string out;
	// Four characters for each group of three begun: 4 bytes need 4 * (6 / 3) = 8.
	out.reserve(4 * ((len + 2) / 3));

	for (size_t i = 0; i < len; i += 3) {
		u_int n = (u_int)data[i] << 16;
		if (i + 1 < len)
			n |= (u_int)data[i + 1] << 8;
		if (i + 2 < len)
			n |= data[i + 2];
		out += base64_alphabet[(n >> 18) & 0x3f];
		out += base64_alphabet[(n >> 12) & 0x3f];
		out += i + 1 < len ? base64_alphabet[(n >> 6) & 0x3f] : '=';
		out += i + 2 < len ? base64_alphabet[n & 0x3f] : '=';
	}
	return out;
}

static int
base64_value(u_char c)
{
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 26;
	if (c >= '0' && c <= '9')
		return c - '0' + 52;
	if (c == '+')
		return 62;
	if (c == '/')
		return 63;
	return -1;
}

ssize_t
base64_decode(std::string_view text, u_char *out, size_t outlen)
{
	size_t len = 0;
	u_int n = 0, have = 0, pad = 0;

	for (u_char c : text) {
		if (isspace(c))
			continue;
		// Padding is only counted here and judged at the end: "TQ==" and "TQ" pass, "TQ=" does
		// not.
		if (c == '=') {
			pad++;
			continue;
		}
		int v = base64_value(c);
		if (v == -1 || pad != 0)
			return -1;	// not base64, or text after the padding
		n = (n << 6) | v;
		if (++have == 4) {
			if (len + 3 > outlen)
				return -1;
			out[len++] = n >> 16;
			out[len++] = n >> 8;
			out[len++] = n;
			n = have = 0;
		}
	}

	// A final group of two or three characters holds one or two bytes.
	if (have == 1 || pad > 2 || (pad != 0 && have + pad != 4))
		return -1;
	if (have >= 2) {
		if (len + have - 1 > outlen)
			return -1;
		// Moves a short group to where a full one would sit: "TQ" gives 19 and 16, so n is 0x4d0,
		// then 0x4d0000, and the byte is 0x4d.
		n <<= 6 * (4 - have);
		out[len++] = n >> 16;
		if (have == 3)
			out[len++] = n >> 8;
	}
	return len;
}
