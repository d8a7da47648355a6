// Layout strings: writing a window's tree as text and rebuilding it.
#include "server/layout.h"

#include "server/log.h"
#include "server/notify.h"
#include "server/resize.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

#include <cctype>
#include <cstdio>
#include <string_view>

// The whole cell text stays below this many bytes, one cell's part below
// LAYOUT_PIECE_MAX.
constexpr size_t LAYOUT_DUMP_MAX = 8192;
constexpr size_t LAYOUT_PIECE_MAX = 64;

// Cell sizes a string may give: the limits of a window.
constexpr u_int LAYOUT_SIZE_MAX = 10000;

// Deeper nesting than any window can hold; refusing it keeps the parser
// and every walk over the tree off the end of the stack.
constexpr u_int LAYOUT_DEPTH_MAX = 1000;

u_short
layout_checksum(const char *layout)
{
	u_short csum = 0;

	for (; *layout != '\0'; layout++) {
		csum = (u_short)((csum >> 1) + ((csum & 1) << 15));
		csum = (u_short)(csum + (signed char)*layout);
	}
	return csum;
}

static bool
layout_append(layout_cell *lc, std::string &buf)
{
	char piece[LAYOUT_PIECE_MAX];
	int n;

	if (lc->wp != nullptr) {
		n = snprintf(piece, sizeof piece, "%ux%u,%u,%u,%u", lc->sx,
		    lc->sy, lc->xoff, lc->yoff, lc->wp->id);
	} else {
		n = snprintf(piece, sizeof piece, "%ux%u,%u,%u", lc->sx, lc->sy,
		    lc->xoff, lc->yoff);
	}
	if (n < 0 || (size_t)n >= sizeof piece)
		return false;
	if (buf.size() + n >= LAYOUT_DUMP_MAX)
		return false;
	buf += piece;

	char open, close;
	switch (lc->type) {
	case layout_type::LEFTRIGHT:
		open = '{';
		close = '}';
		break;
	case layout_type::TOPBOTTOM:
		open = '[';
		close = ']';
		break;
	default:
		return true;
	}

	if (buf.size() + 1 >= LAYOUT_DUMP_MAX)
		return false;
	buf += open;
	for (layout_cell *child : lc->cells) {
		if (!layout_append(child, buf))
			return false;
		if (buf.size() + 1 >= LAYOUT_DUMP_MAX)
			return false;
		buf += ',';
	}
	buf.back() = close;
	return true;
}

std::string
layout_dump(layout_cell *root)
{
	std::string buf;

	if (root == nullptr || !layout_append(root, buf))
		return {};
	return xstrformat("%04hx,%s", layout_checksum(buf.c_str()),
	    buf.c_str());
}

// A cursor over the cell text.
struct layout_reader {
	std::string_view text;
	size_t at = 0;

	char
	peek() const
	{
		return at < text.size() ? text[at] : '\0';
	}
	bool
	digit() const
	{
		return isdigit((u_char)peek());
	}
};

// An unsigned decimal of at most max; false when there is none or it is
// larger.
static bool
layout_read_number(layout_reader &r, u_int max, u_int *out)
{
	if (!r.digit())
		return false;
	uint64_t value = 0;
	while (r.digit()) {
		value = value * 10 + (r.peek() - '0');
		if (value > max)
			return false;
		r.at++;
	}
	*out = (u_int)value;
	return true;
}

static bool
layout_expect(layout_reader &r, char ch)
{
	if (r.peek() != ch)
		return false;
	r.at++;
	return true;
}

// One cell and everything inside it, or null.
static layout_cell *
layout_construct(layout_cell *parent, layout_reader &r, u_int depth)
{
	u_int sx, sy, xoff, yoff;

	if (depth > LAYOUT_DEPTH_MAX)
		return nullptr;
	if (!layout_read_number(r, LAYOUT_SIZE_MAX, &sx) || sx == 0 ||
	    !layout_expect(r, 'x') ||
	    !layout_read_number(r, LAYOUT_SIZE_MAX, &sy) || sy == 0 ||
	    !layout_expect(r, ',') ||
	    !layout_read_number(r, UINT32_MAX, &xoff) ||
	    !layout_expect(r, ',') ||
	    !layout_read_number(r, UINT32_MAX, &yoff))
		return nullptr;

	// A pane id is stepped over and not used; digits followed by "x" are
	// the next cell's width instead.
	if (r.peek() == ',') {
		size_t saved = r.at;
		r.at++;
		while (r.digit())
			r.at++;
		if (r.peek() == 'x')
			r.at = saved;
	}

	layout_cell *lc = layout_create_cell(parent);
	layout_set_size(lc, sx, sy, xoff, yoff);

	char close;
	switch (r.peek()) {
	case '\0':
	case ',':
	case '}':
	case ']':
		return lc;
	case '{':
		lc->type = layout_type::LEFTRIGHT;
		close = '}';
		break;
	case '[':
		lc->type = layout_type::TOPBOTTOM;
		close = ']';
		break;
	default:
		layout_free_cell(lc);
		return nullptr;
	}

	do {
		r.at++;
		layout_cell *child = layout_construct(lc, r, depth + 1);
		if (child == nullptr) {
			layout_free_cell(lc);
			return nullptr;
		}
		lc->cells.push_back(child);
	} while (r.peek() == ',');

	if (!layout_expect(r, close)) {
		layout_free_cell(lc);
		return nullptr;
	}
	return lc;
}

// Whether every container's children add up to it.
static bool
layout_check(layout_cell *lc)
{
	if (lc->type == layout_type::WINDOWPANE)
		return true;

	uint64_t n = 0;
	for (layout_cell *child : lc->cells) {
		if (lc->type == layout_type::LEFTRIGHT) {
			if (child->sy != lc->sy)
				return false;
			n += child->sx + 1;
		} else {
			if (child->sx != lc->sx)
				return false;
			n += child->sy + 1;
		}
		if (!layout_check(child))
			return false;
	}
	u_int size = lc->type == layout_type::LEFTRIGHT ? lc->sx : lc->sy;
	return n - 1 == size;
}

// Gives the leaves the window's panes in list order, depth first.
static void
layout_assign(window *w, size_t *next, layout_cell *lc)
{
	if (lc->type == layout_type::WINDOWPANE) {
		layout_make_leaf(lc, w->panes[(*next)++]);
		return;
	}
	for (layout_cell *child : lc->cells)
		layout_assign(w, next, child);
}

// Makes the root the size of its children; false when that is larger
// than a window may be.
static bool
layout_fix_root(layout_cell *lc)
{
	if (lc->type == layout_type::WINDOWPANE)
		return true;

	uint64_t along = lc->cells.size() - 1;
	for (layout_cell *child : lc->cells) {
		along += lc->type == layout_type::LEFTRIGHT ? child->sx :
		    child->sy;
	}
	if (along > LAYOUT_SIZE_MAX)
		return false;

	u_int sx = lc->sx, sy = lc->sy;
	if (lc->type == layout_type::LEFTRIGHT) {
		lc->sx = (u_int)along;
		lc->sy = lc->cells.back()->sy;
	} else {
		lc->sx = lc->cells.back()->sx;
		lc->sy = (u_int)along;
	}
	if (lc->sx != sx || lc->sy != sy) {
		log_debug("fix layout %u,%u to %u,%u", sx, sy, lc->sx, lc->sy);
		layout_print_cell(lc, __func__, 0);
	}
	return true;
}

int
layout_parse(window *w, const char *layout)
{
	std::string_view text(layout);

	// Four hexadecimal digits and a comma, as layout_dump writes them.
	if (text.size() < 5 || text[4] != ',')
		return -1;
	u_int csum = 0;
	for (size_t i = 0; i < 4; i++) {
		char ch = text[i];
		if (!isxdigit((u_char)ch))
			return -1;
		csum = csum * 16 + (isdigit((u_char)ch) ? ch - '0' :
		    tolower((u_char)ch) - 'a' + 10);
	}
	layout += 5;
	if (csum != layout_checksum(layout))
		return -1;

	layout_reader r{ text.substr(5) };
	layout_cell *lc = layout_construct(nullptr, r, 0);
	if (lc == nullptr)
		return -1;
	if (r.at != r.text.size()) {
		layout_free_cell(lc);
		return -1;
	}

	// Drop bottom-right cells until there are as many as panes; fewer
	// cells than panes cannot be used.
	size_t npanes = w->panes.size();
	u_int ncells = layout_count_cells(lc);
	if (npanes == 0 || npanes > ncells) {
		layout_free_cell(lc);
		return -1;
	}
	while (ncells > npanes) {
		layout_cell *last = lc;
		while (last->type != layout_type::WINDOWPANE)
			last = last->cells.back();
		layout_destroy_cell(w, last, &lc);
		ncells--;
	}

	if (!layout_fix_root(lc) || !layout_check(lc)) {
		layout_free_cell(lc);
		return -1;
	}

	window_resize(w, lc->sx, lc->sy, -1, -1);
	layout_free(w);
	w->layout_root = lc;

	size_t next = 0;
	layout_assign(w, &next, lc);
	layout_fix_offsets(w);
	layout_fix_panes(w);
	recalculate_sizes();

	layout_print_cell(lc, __func__, 0);
	notify_window("window-layout-changed", w);
	return 0;
}
