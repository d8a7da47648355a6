// Format drawing: the walk that writes text and directives into the seven
// part screens, then the layout that copies the parts into the target line.
#include "terminal/format_draw.h"

#include "commands/format.h"
#include "server/log.h"
#include "terminal/screen_write.h"
#include "terminal/utf8.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

enum format_draw_part {
	LEFT,
	CENTRE,
	RIGHT,
	LIST,
	LIST_LEFT,
	LIST_RIGHT,
	AFTER,
	TOTAL
};
const char *const format_draw_part_names[TOTAL] = {
	"LEFT", "CENTRE", "RIGHT", "LIST", "LIST_LEFT", "LIST_RIGHT", "AFTER"
};

// A clickable range waiting for its part to be put: columns start to end
// (exclusive) of that part until then, of the target after. part is -1
// once it has been put (or never will be).
struct format_range {
	int part;
	u_int start;
	u_int end;
	style_range_type type;
	u_int argument;
};
using format_ranges = std::vector<format_range>;

// What starts at text[i]: a directive (its length including "#[" and "]",
// 0 when unterminated), or a character (its byte length and width; 0 wide
// for a byte that is skipped).
struct format_draw_piece {
	bool directive;
	bool drawn;	// a character that is drawn (else a skipped byte)
	size_t length;
	u_int width;
	utf8_data ud;
};

format_draw_piece
format_draw_next(std::string_view text, size_t i)
{
	format_draw_piece p = { false, false, 1, 0, {} };
	u_char ch = text[i];

	if (ch == '#' && i + 1 < text.size() && text[i + 1] == '[') {
		p.directive = true;
		size_t end = format_skip(text.substr(i + 2), "]");
		p.length = end == text.npos ? 0 : end + 3;
		return p;
	}
	if (utf8_open(&p.ud, ch) == UTF8_MORE) {
		size_t n = 1;
		utf8_state more = UTF8_MORE;
		while (more == UTF8_MORE && i + n < text.size() && n < p.ud.size)
			more = utf8_append(&p.ud, (u_char)text[i + n++]);
		if (more == UTF8_DONE) {
			p.drawn = true;
			p.length = p.ud.size;
			p.width = p.ud.width;
			return p;
		}
	}
	if (ch >= 0x20 && ch <= 0x7e) {
		utf8_set(&p.ud, ch);
		p.drawn = true;
		p.width = 1;
	}
	return p;
}

struct format_draw_state {
	screen_write_ctx *octx;
	u_int ocx;
	u_int ocy;
	screen *parts;
	format_ranges *ranges;	// null when the caller wants none
};

// Each part's width is its cursor column.
u_int
format_draw_width(const format_draw_state &st, int part)
{
	return st.parts[part].cx;
}

// Puts width columns of a part, from its column start, at offset on the
// target, and moves the part's ranges there (clipped to what is shown).
void
format_draw_put(format_draw_state &st, int part, u_int offset, u_int start,
    u_int width)
{
	if (width != 0) {
		screen_write_cursormove(st.octx, st.ocx + offset, st.ocy, false);
		screen_write_fast_copy(st.octx, &st.parts[part], start, 0, width,
		    1);
	}
	if (st.ranges == nullptr)
		return;
	for (format_range &fr : *st.ranges) {
		if (fr.part != part)
			continue;
		fr.part = -1;
		if (fr.end <= start || fr.start >= start + width) {
			fr.end = fr.start;	// dropped
			continue;
		}
		fr.start = std::max(fr.start, start) - start + offset;
		fr.end = std::min(fr.end, start + width) - start + offset;
	}
}

// Puts the list in width columns at offset, scrolled to keep the focus in
// view, with a marker at each end where it is cut.
void
format_draw_put_list(format_draw_state &st, u_int offset, u_int width,
    int focus_start, int focus_end)
{
	u_int list = format_draw_width(st, LIST);
	u_int left = format_draw_width(st, LIST_LEFT);
	u_int right = format_draw_width(st, LIST_RIGHT);

	if (width >= list) {
		format_draw_put(st, LIST, offset, 0, width);
		return;
	}

	u_int centre = focus_start + (focus_end - focus_start) / 2;
	u_int start = centre < width / 2 ? 0 : centre - width / 2;
	if (start + width > list)
		start = list - width;

	if (start != 0 && width > left) {
		format_draw_put(st, LIST_LEFT, offset, 0, left);
		offset += left;
		start += left;
		width -= left;
	}
	if (start + width < list && width > right) {
		format_draw_put(st, LIST_RIGHT, offset + width - right, 0, right);
		width -= right;
	}
	format_draw_put(st, LIST, offset, start, width);
}

// Takes up to *over columns from *width.
void
format_draw_shrink(u_int *width, u_int *over)
{
	u_int n = std::min(*width, *over);
	*width -= n;
	*over -= n;
}

// Left, centre and right with no list: the centre gives way first, then
// the right, then the left.
void
format_draw_none(format_draw_state &st, u_int available)
{
	u_int left = format_draw_width(st, LEFT);
	u_int centre = format_draw_width(st, CENTRE);
	u_int right = format_draw_width(st, RIGHT);
	u_int full_centre = centre, full_right = right;

	u_int total = left + centre + right;
	u_int over = total > available ? total - available : 0;
	format_draw_shrink(&centre, &over);
	format_draw_shrink(&right, &over);
	format_draw_shrink(&left, &over);

	format_draw_put(st, LEFT, 0, 0, left);
	format_draw_put(st, RIGHT, available - right, full_right - right, right);
	format_draw_put(st, CENTRE,
	    left + ((available - right) - left) / 2 - centre / 2,
	    full_centre / 2 - centre / 2, centre);
}

// The list shrank to nothing: what follows it joins the end of part, and
// the line is drawn as if there were no list.
void
format_draw_without_list(format_draw_state &st, u_int available, int part,
    u_int after)
{
	screen *s = &st.parts[part];
	u_int at = s->cx;

	if (after != 0) {
		screen_write_ctx ctx;
		screen_write_start(&ctx, nullptr, s);
		screen_write_fast_copy(&ctx, &st.parts[AFTER], 0, 0, after, 1);
		screen_write_stop(&ctx);
		s->cx = at + after;
	}
	if (st.ranges != nullptr) {
		for (format_range &fr : *st.ranges) {
			if (fr.part != AFTER)
				continue;
			fr.part = part;
			if (fr.start >= after) {
				fr.part = -1;	// nothing of it was copied
				fr.end = fr.start;
				continue;
			}
			fr.start += at;
			fr.end = std::min(fr.end, after) + at;
		}
	}
	format_draw_none(st, available);
}

struct format_draw_widths {
	u_int left, centre, right, list, after;
};
using format_draw_field = u_int format_draw_widths::*;

// Shrinks the widths, one part after another in order, until they fit.
void
format_draw_fit(format_draw_widths *w, u_int available,
    std::initializer_list<format_draw_field> order)
{
	u_int total = w->left + w->centre + w->right + w->list + w->after;
	u_int over = total > available ? total - available : 0;
	for (format_draw_field f : order)
		format_draw_shrink(&(w->*f), &over);
}

void
format_draw_left(format_draw_state &st, u_int available,
    format_draw_widths w, int focus_start, int focus_end)
{
	u_int full_centre = format_draw_width(st, CENTRE);
	u_int full_right = format_draw_width(st, RIGHT);

	format_draw_put(st, LEFT, 0, 0, w.left);
	format_draw_put(st, RIGHT, available - w.right, full_right - w.right,
	    w.right);
	format_draw_put(st, AFTER, w.left + w.list, 0, w.after);

	u_int a = w.left + w.list + w.after, b = available - w.right;
	format_draw_put(st, CENTRE, a + (b - a) / 2 - w.centre / 2,
	    full_centre / 2 - w.centre / 2, w.centre);

	if (focus_start == -1 || focus_end == -1)
		focus_start = focus_end = 0;
	format_draw_put_list(st, w.left, w.list, focus_start, focus_end);
}

void
format_draw_centre(format_draw_state &st, u_int available,
    format_draw_widths w, int focus_start, int focus_end)
{
	u_int full_right = format_draw_width(st, RIGHT);

	format_draw_put(st, LEFT, 0, 0, w.left);
	format_draw_put(st, RIGHT, available - w.right, full_right - w.right,
	    w.right);

	// The list sits in the middle of the room between left and right,
	// the centre part ends where it starts and the after part begins
	// where it ends. Neither may go before the line's start or past its
	// end: each keeps the columns that fit.
	u_int middle = w.left + ((available - w.right) - w.left) / 2;
	u_int list_start = middle - w.list / 2;
	u_int centre_at = list_start > w.centre ? list_start - w.centre : 0;
	format_draw_put(st, CENTRE, centre_at, 0,
	    std::min(w.centre, list_start - centre_at));
	u_int after_at = std::min(list_start + w.list, available);
	format_draw_put(st, AFTER, after_at, 0,
	    std::min(w.after, available - after_at));

	if (focus_start == -1 || focus_end == -1)
		focus_start = focus_end = format_draw_width(st, LIST) / 2;
	format_draw_put_list(st, list_start, w.list, focus_start, focus_end);
}

void
format_draw_right(format_draw_state &st, u_int available,
    format_draw_widths w, int focus_start, int focus_end)
{
	u_int full_centre = format_draw_width(st, CENTRE);
	u_int full_after = format_draw_width(st, AFTER);

	u_int right_at = available - w.right - w.list - w.after;
	format_draw_put(st, LEFT, 0, 0, w.left);
	format_draw_put(st, AFTER, available - w.after, full_after - w.after,
	    w.after);
	format_draw_put(st, RIGHT, right_at, 0, w.right);
	format_draw_put(st, CENTRE,
	    w.left + (right_at - w.left) / 2 - w.centre / 2,
	    full_centre / 2 - w.centre / 2, w.centre);

	if (focus_start == -1 || focus_end == -1)
		focus_start = focus_end = 0;
	format_draw_put_list(st, available - w.list - w.after, w.list,
	    focus_start, focus_end);
}

// A line with a window list: the parts give way in an order that depends
// on the list's alignment; a list that shrinks away leaves a line without
// one, what followed it joining the part it is aligned with.
void
format_draw_with_list(format_draw_state &st, u_int available,
    style_align align, int focus_start, int focus_end)
{
	using W = format_draw_widths;
	format_draw_widths w = { format_draw_width(st, LEFT),
	    format_draw_width(st, CENTRE), format_draw_width(st, RIGHT),
	    format_draw_width(st, LIST), format_draw_width(st, AFTER) };

	int joins;
	if (align == STYLE_ALIGN_LEFT) {
		format_draw_fit(&w, available,
		    { &W::centre, &W::list, &W::right, &W::after, &W::left });
		joins = LEFT;
	} else if (align == STYLE_ALIGN_CENTRE) {
		format_draw_fit(&w, available,
		    { &W::list, &W::after, &W::centre, &W::right, &W::left });
		joins = CENTRE;
	} else {
		format_draw_fit(&w, available,
		    { &W::centre, &W::list, &W::right, &W::after, &W::left });
		joins = RIGHT;
	}
	if (w.list == 0) {
		format_draw_without_list(st, available, joins, w.after);
		return;
	}

	if (align == STYLE_ALIGN_LEFT)
		format_draw_left(st, available, w, focus_start, focus_end);
	else if (align == STYLE_ALIGN_CENTRE)
		format_draw_centre(st, available, w, focus_start, focus_end);
	else
		format_draw_right(st, available, w, focus_start, focus_end);
}

// Does the open range still match the style's?
bool
format_draw_same_range(const format_range &fr, const style &sy)
{
	if (fr.type != sy.range_type)
		return false;
	return fr.type != STYLE_RANGE_WINDOW || fr.argument == sy.range_argument;
}

}

void
format_draw(screen_write_ctx *octx, const grid_cell *base, u_int available,
    std::string_view text, style_ranges *srs)
{
	screen *os = octx->s;
	u_int ocx = os->cx, ocy = os->cy;

	grid_cell current_default = *base;
	style sy;
	style_set(&sy, &current_default);
	if (log_enabled())
		log_debug("%s: %s", __func__, log_escape(text).c_str());

	// No character is wider than its bytes, so no part is wider than the
	// text. A part's line is not cleared first: only the columns written
	// (those before its cursor) are ever copied from it.
	u_int size = std::max<size_t>(text.size(), 1);
	screen parts[TOTAL];
	screen_write_ctx ctx[TOTAL];
	for (int i = 0; i < TOTAL; i++) {
		screen_init(&parts[i], size, 1, 0);
		screen_write_start(&ctx[i], nullptr, &parts[i]);
	}

	format_ranges frs;
	format_draw_state st = { octx, ocx, ocy, parts,
	    srs != nullptr ? &frs : nullptr };
	int current = LEFT, last = LEFT;
	int map[] = { LEFT, LEFT, CENTRE, RIGHT };	// by alignment
	int focus_start = -1, focus_end = -1;
	int list_state = -1;
	style_align list_align = STYLE_ALIGN_DEFAULT;
	int fill = -1;
	bool open = false;
	format_range fr = {};
	bool stopped = false;

	for (size_t i = 0; i < text.size();) {
		format_draw_piece p = format_draw_next(text, i);
		if (!p.directive) {
			if (p.drawn) {
				sy.gc.data = p.ud;
				screen_write_cell(&ctx[current], &sy.gc);
			}
			i += p.length;
			continue;
		}
		if (p.length == 0) {
			log_debug("%s: no terminating ] at '%s'", __func__,
			    log_escape(text.substr(i + 2)).c_str());
			stopped = true;
			break;
		}
		std::string_view body = text.substr(i + 2, p.length - 3);
		i += p.length;

		style saved = sy;
		if (style_parse(&sy, &current_default, body) != 0) {
			log_debug("%s: invalid style '%s'", __func__,
			    log_escape(body).c_str());
			continue;
		}
		if (log_enabled()) {
			log_debug("%s: style '%s' -> '%s'", __func__,
			    log_escape(body).c_str(), style_tostring(&sy));
		}

		if (sy.default_type == STYLE_DEFAULT_PUSH) {
			current_default = saved.gc;
			sy.default_type = STYLE_DEFAULT_BASE;
		} else if (sy.default_type == STYLE_DEFAULT_POP) {
			current_default = *base;
			sy.default_type = STYLE_DEFAULT_BASE;
		}

		switch (sy.list) {
		case STYLE_LIST_ON:
			if (list_state != 0) {
				open = false;
				list_state = 0;
				list_align = sy.align;
			}
			if (focus_start != -1 && focus_end == -1)
				focus_end = parts[LIST].cx;
			current = LIST;
			break;
		case STYLE_LIST_FOCUS:
			if (list_state == 0 && focus_start == -1)
				focus_start = parts[LIST].cx;
			break;
		case STYLE_LIST_OFF:
			if (list_state == 0) {
				open = false;
				if (focus_start != -1 && focus_end == -1)
					focus_end = parts[LIST].cx;
				map[list_align] = AFTER;
				if (list_align == STYLE_ALIGN_LEFT)
					map[STYLE_ALIGN_DEFAULT] = AFTER;
				list_state = 1;
			}
			current = map[sy.align];
			break;
		case STYLE_LIST_LEFT_MARKER:
		case STYLE_LIST_RIGHT_MARKER: {
			int marker = sy.list == STYLE_LIST_LEFT_MARKER ?
			    LIST_LEFT : LIST_RIGHT;
			if (list_state != 0 || parts[marker].cx != 0)
				break;
			open = false;
			if (focus_start != -1 && focus_end == -1)
				focus_start = focus_end = -1;
			current = marker;
			break;
		}
		}
		if (current != last) {
			log_debug("%s: change %s -> %s", __func__,
			    format_draw_part_names[last],
			    format_draw_part_names[current]);
			last = current;
		}

		if (sy.fill != 8)
			fill = sy.fill;

		if (srs == nullptr)
			continue;
		if (open && !format_draw_same_range(fr, sy)) {
			if (parts[current].cx != fr.start) {
				fr.end = parts[current].cx + 1;
				frs.push_back(fr);
			}
			open = false;
		}
		if (!open && sy.range_type != STYLE_RANGE_NONE) {
			fr = { current, parts[current].cx, 0, sy.range_type,
			    sy.range_argument };
			open = true;
		}
	}

	for (int i = 0; i < TOTAL; i++)
		screen_write_stop(&ctx[i]);

	if (!stopped) {
		if (log_enabled()) {
			for (int i = 0; i < TOTAL; i++) {
				log_debug("%s: width %s is %u", __func__,
				    format_draw_part_names[i], parts[i].cx);
			}
			if (focus_start != -1 && focus_end != -1) {
				log_debug("%s: focus %d-%d", __func__,
				    focus_start, focus_end);
			}
			for (const format_range &r : frs) {
				log_debug("%s: range %d|%u is %s %u-%u",
				    __func__, r.type, r.argument,
				    format_draw_part_names[r.part], r.start,
				    r.end);
			}
		}

		if (fill != -1) {
			grid_cell gc = grid_default_cell;
			gc.bg = fill;
			for (u_int x = 0; x < available; x++)
				screen_write_putc(octx, &gc, ' ');
		}

		if (list_align == STYLE_ALIGN_DEFAULT)
			format_draw_none(st, available);
		else {
			format_draw_with_list(st, available, list_align,
			    focus_start, focus_end);
		}

		// Only ranges that were put and kept some columns are the
		// caller's.
		for (const format_range &r : frs) {
			if (r.part != -1 || r.start == r.end)
				continue;
			log_debug("%s: range %d|%u at %u-%u", __func__, r.type,
			    r.argument, r.start, r.end);
			srs->push_back({ r.type, r.argument, r.start, r.end });
		}
	}

	for (int i = 0; i < TOTAL; i++)
		screen_free(&parts[i]);
	screen_write_cursormove(octx, ocx, ocy, false);
}

namespace {

// Copies every directive, and each character for which keep(starting
// column, width) holds; an unterminated directive ends the copy.
template <class Keep>
std::string
format_draw_copy(std::string_view text, Keep keep)
{
	std::string out;
	u_int width = 0;
	for (size_t i = 0; i < text.size();) {
		format_draw_piece p = format_draw_next(text, i);
		if (p.directive && p.length == 0)
			break;
		if (p.directive)
			out.append(text, i, p.length);
		else if (p.drawn) {
			if (keep(width, p.width))
				out.append(text, i, p.length);
			width += p.width;
		}
		i += p.length;
	}
	return out;
}

}

u_int
format_width(std::string_view text)
{
	u_int width = 0;
	for (size_t i = 0; i < text.size();) {
		format_draw_piece p = format_draw_next(text, i);
		if (p.directive && p.length == 0)
			return 0;
		width += p.width;
		i += p.length;
	}
	return width;
}

std::string
format_trim_left(std::string_view text, u_int limit)
{
	return format_draw_copy(text, [limit](u_int at, u_int width) {
		return at + width <= limit;
	});
}

std::string
format_trim_right(std::string_view text, u_int limit)
{
	u_int total = format_width(text);
	if (total <= limit)
		return std::string(text);
	u_int skip = total - limit;
	return format_draw_copy(text, [skip](u_int at, u_int) {
		return at >= skip;
	});
}
