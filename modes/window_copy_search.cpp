// Copy mode search: plain text or POSIX extended regular expressions,
// forwards and backwards over the backing screen with wrapping, marks on
// every visible match with a count, and the incremental search the prompt
// drives.
//
// A line and the lines it wraps into are searched as one text (a run), with
// each byte's cell found again only where a match is: a search through a
// long history reads each line once and allocates nothing per line.
#include "modes/window_copy_internal.h"

#include "commands/args.h"
#include "commands/format.h"
#include "commands/regsub.h"
#include "server/log.h"
#include "server/options.h"
#include "server/window.h"
#include "terminal/grid.h"
#include "terminal/utf8.h"

#include <regex.h>

#include <cwctype>
#include <ctime>
#include <string_view>

namespace {

uint64_t
window_copy_clock_default()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000;
}
uint64_t (*window_copy_clock)() = window_copy_clock_default;

// A line and the lines it wraps into, as text.
struct window_copy_run {
	u_int first = 0;	// line index of the first line
	u_int nlines = 0;
	std::string text;
	// Cell of each byte (line in the run times the width plus column),
	// and one past the last cell at the end; made on first use.
	std::vector<uint32_t> cellof;
	bool mapped = false;
};

// Appends the text of a line's cells from 0 to limit (cells past the
// line's content read as one blank each); with cellof, the cell of each
// byte too.
void
window_copy_line_text(const grid_line *gl, u_int limit, u_int base,
    std::string *text, std::vector<uint32_t> *cellof)
{
	u_int have = std::min(limit, gl->cellsize());
	for (u_int x = 0; x < have; x++) {
		const grid_cell_entry *gce = &gl->celldata[x];
		if (~gce->flags & GRID_FLAG_EXTENDED) {
			if (gce->flags & GRID_FLAG_PADDING)
				continue;
			text->push_back((char)gce->data.data);
			if (cellof != nullptr)
				cellof->push_back(base + x);
			continue;
		}
		const grid_cell *gc = grid_line_record(gl, gce);
		if (gc == nullptr) {
			text->push_back(' ');
			if (cellof != nullptr)
				cellof->push_back(base + x);
			continue;
		}
		if (gc->flags & GRID_FLAG_PADDING)
			continue;
		text->append((const char *)gc->data.data, gc->data.size);
		if (cellof != nullptr)
			cellof->insert(cellof->end(), gc->data.size, base + x);
	}
	for (u_int x = have; x < limit; x++) {
		text->push_back(' ');
		if (cellof != nullptr)
			cellof->push_back(base + x);
	}
}

// The run that starts at line first (it ends at the first line that does
// not wrap, or the last line of the grid).
void
window_copy_run_build(const grid *gd, u_int first, window_copy_run *run)
{
	u_int last = gd->hsize + gd->sy - 1;
	run->first = first;
	run->nlines = 0;
	run->text.clear();
	run->mapped = false;
	for (u_int y = first; y <= last; y++) {
		const grid_line *gl = grid_peek_line(gd, y);
		bool wraps = (gl->flags & GRID_LINE_WRAPPED) && y != last;
		window_copy_line_text(gl, wraps ? gd->sx : gl->cellused, 0,
		    &run->text, nullptr);
		run->nlines++;
		if (!wraps)
			break;
	}
}

void
window_copy_run_map(const grid *gd, window_copy_run *run)
{
	if (run->mapped)
		return;
	std::string scratch;
	run->cellof.clear();
	for (u_int i = 0; i < run->nlines; i++) {
		const grid_line *gl = grid_peek_line(gd, run->first + i);
		bool wraps = i + 1 < run->nlines;
		window_copy_line_text(gl, wraps ? gd->sx : gl->cellused,
		    i * gd->sx, &scratch, &run->cellof);
	}
	run->cellof.push_back(run->nlines == 0 ? 0 :
	    (run->cellof.empty() ? 0 : run->cellof.back() + 1));
	run->mapped = true;
}

// The cell (run-relative) of byte offset o.
uint32_t
window_copy_run_cell(const grid *gd, window_copy_run *run, size_t o)
{
	window_copy_run_map(gd, run);
	if (o >= run->cellof.size())
		return run->cellof.back();
	return run->cellof[o];
}

// The byte offset of the first byte at or after cell x of the run's first
// line.
size_t
window_copy_run_offset(const grid *gd, window_copy_run *run, u_int x)
{
	window_copy_run_map(gd, run);
	size_t o = 0;
	while (o + 1 < run->cellof.size() && run->cellof[o] < x)
		o++;
	if (o + 1 == run->cellof.size() && run->cellof[o] < x)
		return run->text.size();
	return o;
}

// What is searched for: plain text (case folded when asked) or a compiled
// expression.
struct window_copy_matcher {
	bool regex = false;
	bool icase = false;
	std::string needle;
	regex_t re;
	bool compiled = false;

	window_copy_matcher() = default;
	window_copy_matcher(const window_copy_matcher &) = delete;
	window_copy_matcher &operator=(const window_copy_matcher &) = delete;
	~window_copy_matcher()
	{
		if (compiled)
			regfree(&re);
	}

	// The first match in text starting at or after from: its start and
	// end offsets.
	bool
	find(const std::string &text, size_t from, size_t *so, size_t *eo)
	{
		if (regex) {
			regmatch_t m;
			m.rm_so = (regoff_t)from;
			m.rm_eo = (regoff_t)text.size();
			int flags = REG_STARTEND | (from > 0 ? REG_NOTBOL : 0);
			if (regexec(&re, text.c_str(), 1, &m, flags) != 0)
				return false;
			*so = (size_t)m.rm_so;
			*eo = (size_t)m.rm_eo;
			return true;
		}
		size_t n = needle.size();
		if (n == 0 || text.size() < n)
			return false;
		for (size_t i = from; i + n <= text.size(); i++) {
			size_t j = 0;
			for (; j < n; j++) {
				u_char ch = (u_char)text[i + j];
				if (icase && ch >= 'A' && ch <= 'Z')
					ch = ch - 'A' + 'a';
				if (ch != (u_char)needle[j])
					break;
			}
			if (j == n) {
				*so = i;
				*eo = i + n;
				return true;
			}
		}
		return false;
	}
};

// Whether a text holds a character of regular-expression syntax.
bool
window_copy_has_specials(std::string_view s)
{
	return s.find_first_of("^$*+()?[].\\") != std::string_view::npos;
}

// Case is ignored when lower-casing changes no character of the text.
bool
window_copy_ignore_case(std::string_view s)
{
	for (const utf8_data &ud : utf8_fromcstr(s)) {
		wchar_t wc;
		if (utf8_combine(&ud, &wc) != UTF8_DONE)
			continue;
		if ((wchar_t)towlower(wc) != wc)
			return false;
	}
	return true;
}

// Sets the matcher up for a text; false when an expression does not
// compile.
bool
window_copy_matcher_init(window_copy_matcher *m, const std::string &text,
    bool regex)
{
	m->regex = regex && window_copy_has_specials(text);
	m->icase = window_copy_ignore_case(text);
	if (m->regex) {
		int flags = REG_EXTENDED | (m->icase ? REG_ICASE : 0);
		if (regsub_compile(&m->re, text.c_str(), flags) != 0)
			return false;
		m->compiled = true;
		return true;
	}
	// What a screen would keep of the text: no control characters.
	for (char ch : text) {
		if ((u_char)ch >= 0x20 && ch != 0x7f)
			m->needle.push_back(ch);
	}
	return true;
}

// The next offset after a match that started at so: one character on.
size_t
window_copy_next_offset(const std::string &text, size_t so)
{
	size_t o = so + 1;
	while (o < text.size() && ((u_char)text[o] & 0xc0) == 0x80)
		o++;
	return o;
}

// The first line of the run that line y is in.
u_int
window_copy_run_start(const grid *gd, u_int y)
{
	while (y > 0 && (grid_peek_line(gd, y - 1)->flags & GRID_LINE_WRAPPED))
		y--;
	return y;
}

struct window_copy_found {
	u_int px;
	u_int py;
};

// The first match starting at or after (fx, fy) and on a line no later
// than ty.
bool
window_copy_find_forward(const grid *gd, window_copy_matcher *m, u_int fx,
    u_int fy, u_int ty, window_copy_found *f)
{
	window_copy_run run;
	u_int y = fy, x = fx;
	while (y <= ty) {
		window_copy_run_build(gd, y, &run);
		size_t from = x == 0 ? 0 : window_copy_run_offset(gd, &run, x);
		size_t so, eo;
		if (from <= run.text.size() && m->find(run.text, from, &so,
		    &eo)) {
			uint32_t c = window_copy_run_cell(gd, &run, so);
			u_int py = run.first + c / gd->sx;
			if (py > ty)
				return false;
			f->px = c % gd->sx;
			f->py = py;
			return true;
		}
		y = run.first + run.nlines;
		x = 0;
	}
	return false;
}

// The last match starting at or before (fx, fy) (any column on earlier
// lines) and on a line no earlier than ty.
bool
window_copy_find_backward(const grid *gd, window_copy_matcher *m, u_int fx,
    u_int fy, u_int ty, window_copy_found *f)
{
	window_copy_run run;
	u_int y = fy, limit = fx;
	for (;;) {
		u_int start = std::max(window_copy_run_start(gd, y), ty);
		window_copy_run_build(gd, start, &run);

		bool found = false;
		size_t from = 0, so, eo;
		while (from <= run.text.size() &&
		    m->find(run.text, from, &so, &eo)) {
			uint32_t c = window_copy_run_cell(gd, &run, so);
			u_int px = c % gd->sx, py = run.first + c / gd->sx;
			if (py > y || (py == y && px > limit))
				break;
			f->px = px;
			f->py = py;
			found = true;
			// Plain text may overlap itself; an expression goes on
			// from the end of its match.
			if (m->regex && eo > so)
				from = eo;
			else
				from = window_copy_next_offset(run.text, so);
		}
		if (found)
			return true;
		if (start <= ty)
			return false;
		y = start - 1;
		limit = UINT_MAX;
	}
}

} // namespace

void
window_copy_set_clock(uint64_t (*clock)())
{
	window_copy_clock = clock != nullptr ? clock :
	    window_copy_clock_default;
}

void
window_copy_clear_marks(window_mode_entry *wme)
{
	window_copy_data(wme)->searchmark.reset();
}

bool
window_copy_search_marks(window_mode_entry *wme, bool regex)
{
	window_copy_mode_data *data = window_copy_data(wme);
	const grid *gd = data->backing->grid;
	u_int sx = gd->sx, sy = screen_size_y(&data->screen);
	u_int hsize = screen_hsize(data->backing);

	data->searchmark.emplace((size_t)(hsize + gd->sy) * sx, false);
	if (!data->searchstr.has_value())
		return true;

	window_copy_matcher m;
	if (!window_copy_matcher_init(&m, *data->searchstr, regex))
		return false;

	std::vector<bool> &mark = *data->searchmark;
	u_int top = hsize - data->oy;
	u_int end = std::min(top + sy - 1, hsize + gd->sy - 1);
	u_int cursor_line = window_copy_cursor_line(data);
	u_int found = 0;
	int which = -1;
	uint64_t start = window_copy_clock();

	window_copy_run run;
	u_int y = window_copy_run_start(gd, top);
	while (y <= end) {
		window_copy_run_build(gd, y, &run);
		size_t from = 0, so, eo;
		while (from <= run.text.size() &&
		    m.find(run.text, from, &so, &eo)) {
			uint32_t c = window_copy_run_cell(gd, &run, so);
			u_int px = c % sx, py = run.first + c / sx;
			if (py > end)
				break;
			if (eo > so) {
				uint32_t ce = window_copy_run_cell(gd, &run, eo);
				size_t b = (size_t)run.first * sx;
				for (uint32_t i = c; i < ce; i++) {
					if (b + i < mark.size())
						mark[b + i] = true;
				}
				found++;
				if (px == data->cx && py == cursor_line)
					which = (int)found;
			}
			from = window_copy_next_offset(run.text, so);
		}
		y = run.first + run.nlines;

		if (window_copy_clock() - start > WINDOW_COPY_SEARCH_TIMEOUT) {
			log_debug("%s: timed out", __func__);
			data->timeout = true;
			data->searchmark.reset();
			return true;
		}
	}

	data->searchcount = found;
	data->searchthis = which == -1 ? -1 : (int)found + 1 - which;
	return true;
}

bool
window_copy_search(window_mode_entry *wme, bool forward, bool regex)
{
	window_copy_mode_data *data = window_copy_data(wme);
	window_pane *wp = wme->wp;
	const grid *gd = data->backing->grid;
	u_int sx = gd->sx, last = screen_hsize(data->backing) + gd->sy - 1;

	if (!data->searchstr.has_value() || data->timeout)
		return false;
	const std::string &str = *data->searchstr;
	regex = regex && window_copy_has_specials(str);

	wp->searchstr = str;
	wp->searchregex = regex;

	window_copy_matcher m;
	if (!window_copy_matcher_init(&m, str, regex)) {
		window_copy_search_marks(wme, regex);
		return false;
	}

	bool wrap = options_get_number(wp->window->options, "wrap-search");
	u_int cx = data->cx, cy = window_copy_cursor_line(data);
	u_int fx, fy;
	window_copy_found f;
	bool found;
	if (forward) {
		if (cx + 1 >= sx) {
			if (cy == last) {
				fx = wrap ? 0 : cx;
				fy = wrap ? 0 : cy;
			} else {
				fx = 0;
				fy = cy + 1;
			}
		} else {
			fx = cx + 1;
			fy = cy;
		}
		found = window_copy_find_forward(gd, &m, fx, fy, last, &f);
		if (!found && wrap)
			found = window_copy_find_forward(gd, &m, 0, 0, fy, &f);
	} else {
		if (cx == 0) {
			if (cy == 0) {
				fx = wrap ? sx - 1 : 0;
				fy = wrap ? last : 0;
			} else {
				fx = sx - 1;
				fy = cy - 1;
			}
		} else {
			fx = cx - 1;
			fy = cy;
		}
		found = window_copy_find_backward(gd, &m, fx, fy, 0, &f);
		if (!found && wrap) {
			found = window_copy_find_backward(gd, &m, sx - 1, last,
			    fy, &f);
		}
	}

	if (found)
		window_copy_scroll_to(wme, f.px, f.py);
	if (window_copy_search_marks(wme, regex))
		window_copy_redraw_screen(wme);
	return found;
}

namespace {

using action = window_copy_cmd_action;

// search-forward and search-backward, and their -text forms.
action
window_copy_cmd_search_with(window_copy_cmd_state *cs, bool forward,
    bool regex)
{
	window_copy_mode_data *data = window_copy_data(cs->wme);
	if (cs->a->argv.size() > 1 && !cs->a->argv[1].empty()) {
		const std::string &arg = cs->a->argv[1];
		if (args_has(cs->a, 'F')) {
			std::string s = format_single(nullptr, arg, cs->c,
			    cs->s, cs->wl, cs->wme->wp);
			if (s.empty())
				return action::nothing;
			data->searchstr = std::move(s);
		} else
			data->searchstr = arg;
	}
	if (!data->searchstr.has_value())
		return action::nothing;

	data->searchtype = forward ? window_copy_search_dir::down :
	    window_copy_search_dir::up;
	data->searchregex = regex;
	data->timeout = false;
	for (u_int n = cs->wme->prefix; n != 0; n--)
		window_copy_search(cs->wme, forward, regex);
	return action::nothing;
}

action
window_copy_cmd_search_repeat(window_copy_cmd_state *cs, bool reverse)
{
	window_copy_mode_data *data = window_copy_data(cs->wme);
	if (data->searchtype == window_copy_search_dir::none)
		return action::nothing;
	bool forward = data->searchtype == window_copy_search_dir::down;
	if (reverse)
		forward = !forward;
	for (u_int n = cs->wme->prefix; n != 0; n--)
		window_copy_search(cs->wme, forward, data->searchregex);
	return action::nothing;
}

action
window_copy_cmd_search_incremental(window_copy_cmd_state *cs, bool forward)
{
	window_copy_mode_data *data = window_copy_data(cs->wme);
	const std::string &arg = cs->a->argv[1];
	action result = action::nothing;

	data->timeout = false;
	if (data->searchx == -1 || data->searchy == -1) {
		data->searchx = data->cx;
		data->searchy = data->cy;
		data->searcho = data->oy;
	} else if (data->searchstr.has_value() && !arg.empty() &&
	    arg.compare(1, std::string::npos, *data->searchstr) != 0) {
		data->cx = data->searchx;
		data->cy = data->searchy;
		data->oy = data->searcho;
		result = action::redraw;
	}
	if (arg.empty()) {
		window_copy_clear_marks(cs->wme);
		return action::redraw;
	}

	switch (arg[0]) {
	case '=':
		break;
	case '-':
		forward = false;
		break;
	case '+':
		forward = true;
		break;
	default:
		return result;
	}
	if (arg.size() == 1) {
		window_copy_clear_marks(cs->wme);
		return action::redraw;
	}

	data->searchtype = forward ? window_copy_search_dir::down :
	    window_copy_search_dir::up;
	data->searchregex = false;
	data->searchstr = arg.substr(1);
	if (!window_copy_search(cs->wme, forward, false)) {
		window_copy_clear_marks(cs->wme);
		return action::redraw;
	}
	return result;
}

} // namespace

window_copy_cmd_action
window_copy_cmd_search_again(window_copy_cmd_state *cs)
{
	return window_copy_cmd_search_repeat(cs, false);
}

window_copy_cmd_action
window_copy_cmd_search_reverse(window_copy_cmd_state *cs)
{
	return window_copy_cmd_search_repeat(cs, true);
}

window_copy_cmd_action
window_copy_cmd_search_backward(window_copy_cmd_state *cs)
{
	return window_copy_cmd_search_with(cs, false, true);
}

window_copy_cmd_action
window_copy_cmd_search_backward_text(window_copy_cmd_state *cs)
{
	return window_copy_cmd_search_with(cs, false, false);
}

window_copy_cmd_action
window_copy_cmd_search_forward(window_copy_cmd_state *cs)
{
	return window_copy_cmd_search_with(cs, true, true);
}

window_copy_cmd_action
window_copy_cmd_search_forward_text(window_copy_cmd_state *cs)
{
	return window_copy_cmd_search_with(cs, true, false);
}

window_copy_cmd_action
window_copy_cmd_search_backward_incremental(window_copy_cmd_state *cs)
{
	return window_copy_cmd_search_incremental(cs, false);
}

window_copy_cmd_action
window_copy_cmd_search_forward_incremental(window_copy_cmd_state *cs)
{
	return window_copy_cmd_search_incremental(cs, true);
}
