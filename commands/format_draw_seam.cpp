#include "commands/format_draw_seam.h"

#include "commands/format.h"
#include "terminal/utf8.h"

// What starts at s[i]: a directive (its length including "#[" and "]", 0
// when unterminated), or a character with its byte length and width.
struct format_draw_seam_piece {
	bool directive;
	size_t length;	// 0 for an unterminated directive
	u_int width;
};

static format_draw_seam_piece
format_draw_seam_next(std::string_view s, size_t i)
{
	if (s[i] == '#' && i + 1 < s.size() && s[i + 1] == '[') {
		size_t end = format_skip(s.substr(i + 2), "]");
		if (end == s.npos)
			return { true, 0, 0 };
		return { true, end + 3, 0 };
	}

	utf8_data ud;
	if (utf8_open(&ud, (u_char)s[i]) == UTF8_MORE) {
		size_t n = 1;
		utf8_state more = UTF8_MORE;
		while (more == UTF8_MORE && i + n < s.size() && n < ud.size)
			more = utf8_append(&ud, (u_char)s[i + n++]);
		if (more == UTF8_DONE)
			return { false, ud.size, ud.width };
	}
	if (s[i] >= 0x20 && s[i] <= 0x7e)
		return { false, 1, 1 };
	return { false, 1, 0 };
}

// Copies every directive, and each character for which keep(starting
// column, width) holds; an unterminated directive ends the copy.
template <class Keep>
static std::string
format_draw_seam_copy(std::string_view s, Keep keep)
{
	std::string out;
	u_int width = 0;
	for (size_t i = 0; i < s.size();) {
		format_draw_seam_piece p = format_draw_seam_next(s, i);
		if (p.directive && p.length == 0)
			break;
		if (p.directive)
			out.append(s, i, p.length);
		else if (p.width != 0) {
			if (keep(width, p.width))
				out.append(s, i, p.length);
			width += p.width;
		}
		i += p.length;
	}
	return out;
}

std::string
format_draw_seam_trim_left(std::string_view s, u_int limit)
{
	return format_draw_seam_copy(s, [limit](u_int at, u_int width) {
		return at + width <= limit;
	});
}

static u_int
format_draw_seam_width(std::string_view s)
{
	u_int width = 0;
	for (size_t i = 0; i < s.size();) {
		format_draw_seam_piece p = format_draw_seam_next(s, i);
		if (p.directive && p.length == 0)
			return 0;
		width += p.width;
		i += p.length;
	}
	return width;
}

std::string
format_draw_seam_trim_right(std::string_view s, u_int limit)
{
	u_int total = format_draw_seam_width(s);
	if (total <= limit)
		return std::string(s);
	u_int skip = total - limit;
	return format_draw_seam_copy(s, [skip](u_int at, u_int) {
		return at >= skip;
	});
}
