// Text with the older build's inline style markup, and trimming by width.
#include "older/status.h"

#include "server/xmalloc.h"
#include "terminal/screen_write.h"
#include "terminal/style.h"
#include "terminal/utf8.h"

#include <cstdarg>
#include <cstring>

// Expands the format before looking for markup, so a "#[" that arrives through an argument counts
// too. Markup ends at the first ']', as in screen_write_cnputs, so a width measured here matches
// what is drawn there.
size_t
screen_write_cstrlen(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string text = xvstrformat(fmt, ap);
	va_end(ap);

	std::string plain;
	plain.reserve(text.size());
	for (size_t i = 0; i < text.size();) {
		if (text[i] == '#' && i + 1 < text.size() && text[i + 1] == '[') {
			size_t end = text.find(']', i);
			if (end == std::string::npos)
				break;
			// For "#[fg=red]ab", end is 8, so copying resumes at 9 and only "ab" is measured.
			i = end + 1;
			continue;
		}
		plain += text[i++];
	}
	return screen_write_strlen("%s", plain.c_str());
}

void
screen_write_cnputs(screen_write_ctx *ctx, ssize_t maxlen,
    const grid_cell *gcp, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string text = xvstrformat(fmt, ap);
	va_end(ap);

	bool limited = maxlen >= 0;
	size_t limit = limited ? (size_t)maxlen : 0, size = 0;
	style current;
	style_set(&current, gcp);
	grid_cell lgc = *gcp;
	utf8_data ud;

	const u_char *ptr = (const u_char *)text.c_str();
	while (*ptr != '\0') {
		if (ptr[0] == '#' && ptr[1] == '[') {
			const char *at = (const char *)ptr + 2;
			const char *last = strchr(at, ']');
			if (last == nullptr)
				break;	// nothing sensible can follow
			// Markup that fails to parse is still skipped, and the text keeps its earlier style.
			if (style_parse(&current, gcp,
			    std::string_view(at, (size_t)(last - at))) == 0) {
				lgc.fg = current.gc.fg;
				lgc.bg = current.gc.bg;
				lgc.us = current.gc.us;
				lgc.attr = current.gc.attr;
			}
			ptr = (const u_char *)last + 1;
			continue;
		}

		if (*ptr > 0x7f && utf8_open(&ud, *ptr) == UTF8_MORE) {
			ptr++;
			// Too few bytes left for the character: the loop below would run past the terminator.
			if (strlen((const char *)ptr) < (size_t)ud.size - 1)
				break;
			utf8_state more;
			while ((more = utf8_append(&ud, *ptr)) == UTF8_MORE)
				ptr++;
			ptr++;
			if (more != UTF8_DONE)
				continue;
			// A wide character is never split: with limit 5 and size 4, one of width 2 becomes a
			// single space and output ends.
			if (limited && size + ud.width > limit) {
				for (; size < limit; size++)
					screen_write_putc(ctx, &lgc, ' ');
				break;
			}
			size += ud.width;
			utf8_copy(&lgc.data, &ud);
			screen_write_cell(ctx, &lgc);
			continue;
		}

		if (limited && size + 1 > limit)
			break;
		// Control bytes, and high bytes that start no UTF-8 character, are dropped without using a
		// column.
		if (*ptr > 0x1f && *ptr < 0x7f) {
			size++;
			screen_write_putc(ctx, &lgc, *ptr);
		}
		ptr++;
	}
}

std::string
utf8_trimcstr(std::string_view s, u_int width)
{
	std::vector<utf8_data> chars = utf8_fromcstr(s);
	u_int at = 0;
	for (utf8_data &ud : chars) {
		if (ud.size == 0)
			break;
		if (at + ud.width > width) {
			// Size 0 marks the end for utf8_tocstr. Widths 2, 2 cut to 3 leave only the first
			// character, unpadded.
			ud.size = 0;
			break;
		}
		at += ud.width;
	}
	return utf8_tocstr(chars.data());
}

std::string
utf8_rtrimcstr(std::string_view s, u_int width)
{
	std::vector<utf8_data> chars = utf8_fromcstr(s);
	size_t end = chars.size() - 1;	// the record of size 0
	size_t first = end;
	u_int at = 0;
	// Walks back from the end: widths 1, 2, 1 cut to 2 keep just the last character.
	while (first > 0 && at + chars[first - 1].width <= width)
		at += chars[--first].width;
	return utf8_tocstr(chars.data() + first);
}
