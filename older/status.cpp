// The older build's status line: one line of status-left, the window list
// and status-right, and what a mouse click on it hits.
#include "older/status.h"

#include "commands/format.h"
#include "commands/key_code.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "terminal/mouse_event.h"
#include "terminal/screen_write.h"
#include "terminal/status.h"

#include <algorithm>
#include <climits>
#include <ctime>

// The wlmouse of a line that shows no window list: no column maps into it.
static constexpr int STATUS_NO_LIST = INT_MIN / 2;

std::string
status_replace(client *c, winlink *wl, const char *fmt, time_t t)
{
	if (fmt == nullptr)
		return "";

	int flags = FORMAT_STATUS;
	if (c->flags & CLIENT_STATUS_FORCE)
		flags |= FORMAT_FORCE;
	uint32_t tag = wl != nullptr ? FORMAT_TAG_WINDOW | wl->window->id :
	    FORMAT_TAG_WINDOW;
	format_tree *ft = format_create(c, nullptr, tag, flags);
	ft->time = t;
	format_defaults(ft, c, nullptr, wl, nullptr);
	std::string expanded = format_expand_time(ft, fmt);
	format_free(ft);
	return expanded;
}

void
style_apply_update(grid_cell *gc, options *oo, const char *name)
{
	const style *sy = options_get_style(oo, name);
	if (sy->gc.fg != 8)
		gc->fg = sy->gc.fg;
	if (sy->gc.bg != 8)
		gc->bg = sy->gc.bg;
	gc->attr |= sy->gc.attr;
}

// The width of the separator drawn after a window's entry in the list.
static u_int
status_separator_width(window *w)
{
	return (u_int)screen_write_cstrlen("%s",
	    options_get_string(w->options, "window-status-separator"));
}

window *
status_get_window_at(client *c, u_int x)
{
	session *s = c->session;
	if (s == nullptr)
		return nullptr;

	long long at = (long long)x + c->wlmouse;
	for (const auto &[idx, wl] : s->windows) {
		if (at < 0)
			break;	// on a separator or before the list
		if (at < wl->status_width)
			return wl->window;
		at -= wl->status_width + status_separator_width(wl->window);
	}
	return nullptr;
}

bool
status_mouse_place(client *c, mouse_event *m, u_int x, u_int,
    key_mouse_place *where)
{
	window *w = status_get_window_at(c, x);
	if (w == nullptr)
		return false;
	m->w = (int)w->id;
	*where = key_mouse_place::status;
	return true;
}

namespace {

// One side of the line: its text, width and style.
struct status_side {
	std::string text;
	u_int len = 0;
	grid_cell gc;
};

status_side
status_make_side(client *c, session *s, const grid_cell &stdgc,
    const char *option, time_t t)
{
	std::string name(option);
	status_side side;
	side.gc = stdgc;
	style_apply_update(&side.gc, s->options, (name + "-style").c_str());
	side.text = status_replace(c, nullptr,
	    options_get_string(s->options, option), t);
	long long most = options_get_number(s->options,
	    (name + "-length").c_str());
	side.len = (u_int)std::min<long long>((long long)
	    screen_write_cstrlen("%s", side.text.c_str()), std::max(most, 0LL));
	return side;
}

// Makes each window's text, width and style; the list's width and where
// the current window starts in it.
void
status_make_list(client *c, session *s, const grid_cell &stdgc, time_t t,
    u_int *listwidth, u_int *curoffset)
{
	winlink *last = s->lastw.empty() ? nullptr : s->lastw.front();

	*listwidth = *curoffset = 0;
	for (const auto &[idx, wl] : s->windows) {
		options *oo = wl->window->options;
		grid_cell gc = stdgc;
		const char *format = "window-status-format";
		style_apply_update(&gc, oo, "window-status-style");
		if (wl == s->curw) {
			style_apply_update(&gc, oo, "window-status-current-style");
			format = "window-status-current-format";
		}
		if (wl == last)
			style_apply_update(&gc, oo, "window-status-last-style");
		if (wl->flags & WINLINK_BELL)
			style_apply_update(&gc, oo, "window-status-bell-style");
		else if (wl->flags & (WINLINK_ACTIVITY | WINLINK_SILENCE))
			style_apply_update(&gc, oo,
			    "window-status-activity-style");

		wl->status_text = status_replace(c, wl,
		    options_get_string(oo, format), t);
		wl->status_width = (u_int)screen_write_cstrlen("%s",
		    wl->status_text.c_str());
		wl->status_cell = gc;

		if (wl == s->curw)
			*curoffset = *listwidth;
		*listwidth += wl->status_width +
		    status_separator_width(wl->window);
	}
}

// Draws every window's entry and separator into a screen of its own.
void
status_draw_list(session *s, const grid_cell &stdgc, screen *list)
{
	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, list);
	for (const auto &[idx, wl] : s->windows) {
		screen_write_cnputs(&ctx, -1, &wl->status_cell, "%s",
		    wl->status_text.c_str());
		screen_write_cnputs(&ctx, -1, &stdgc, "%s",
		    options_get_string(wl->window->options,
		    "window-status-separator"));
	}
	screen_write_stop(&ctx);
}

// An arrow, in reverse when a window with an alert lies hidden behind it.
void
status_draw_arrow(screen_write_ctx *ctx, const grid_cell &stdgc, u_int x,
    int arrow, u_char ch)
{
	grid_cell gc = stdgc;
	if (arrow < 0)
		gc.attr ^= GRID_ATTR_REVERSE;
	screen_write_cursormove(ctx, (int)x, 0, false);
	screen_write_putc(ctx, &gc, ch);
}

// Draws the two sides and as much of the window list as fits in the avail
// columns between them, scrolled to show the current window.
void
status_draw_line(client *c, session *s, screen_write_ctx *ctx,
    const grid_cell &stdgc, const status_side &left,
    const status_side &right, u_int avail, time_t t)
{
	u_int width = c->tty.sx, listwidth, curoffset;
	status_make_list(c, s, stdgc, t, &listwidth, &curoffset);
	screen list;
	screen_init(&list, std::max(listwidth, 1u), 1, 0);
	status_draw_list(s, stdgc, &list);

	// An arrow is 1, or -1 when it is marked for an alert behind it.
	int larrow = 0, rarrow = 0;
	u_int start = 0;
	if (listwidth > avail) {
		u_int cursize = s->curw != nullptr ? s->curw->status_width : 0;
		if (curoffset + cursize < avail) {
			rarrow = 1;
			avail--;
		} else {
			larrow = 1;
			avail--;
			start = curoffset + cursize - avail;
			// The right arrow only while a column is left for it.
			if (avail > 0 && listwidth > start + avail + 1) {
				rarrow = 1;
				start++;
				avail--;
			}
		}
		listwidth = avail;
		if (avail == 0) {
			screen_free(&list);
			return;	// no room for any of the list: a blank line
		}

		u_int offset = 0;
		for (const auto &[idx, wl] : s->windows) {
			bool alert = wl->flags & WINLINK_ALERTFLAGS;
			if (alert && larrow == 1 && offset < start)
				larrow = -1;
			offset += wl->status_width;
			if (alert && rarrow == 1 && offset > start + listwidth)
				rarrow = -1;
		}
	}

	if (left.len != 0) {
		screen_write_cursormove(ctx, 0, 0, false);
		screen_write_cnputs(ctx, left.len, &left.gc, "%s",
		    left.text.c_str());
	}
	if (larrow != 0)
		status_draw_arrow(ctx, stdgc, left.len, larrow, '<');
	if (rarrow != 0)
		status_draw_arrow(ctx, stdgc, width - right.len - 1, rarrow, '>');
	if (right.len != 0) {
		screen_write_cursormove(ctx, (int)(width - right.len), 0, false);
		screen_write_cnputs(ctx, right.len, &right.gc, "%s",
		    right.text.c_str());
	}

	u_int offset = left.len;
	if (listwidth < avail) {
		switch (options_get_number(s->options, "status-justify")) {
		case 1:
			offset += (avail - listwidth) / 2;
			break;
		case 2:
			offset += avail - listwidth;
			break;
		}
	}
	if (larrow != 0)
		offset++;
	c->wlmouse = (int)start - (int)offset;
	screen_write_cursormove(ctx, (int)offset, 0, false);
	screen_write_fast_copy(ctx, &list, start, 0, listwidth, 1);
	screen_free(&list);
}

}

bool
status_redraw(client *c)
{
	status_line *sl = &c->status;
	session *s = c->session;

	if (c->tty.sy == 0 || s == nullptr || (c->flags & CLIENT_NOSTATUS) ||
	    !options_get_number(s->options, "status"))
		return true;

	time_t t = time(nullptr);
	grid_cell stdgc;
	style_apply(&stdgc, s->options, "status-style");

	// The old line's grid is kept to compare the new one against.
	u_int width = c->tty.sx;
	grid *old = sl->screen.grid;
	sl->screen.grid = nullptr;
	screen_free(&sl->screen);
	screen_init(&sl->screen, std::max(width, 1u), 1, 0);

	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, &sl->screen);
	for (u_int x = 0; x < width; x++)
		screen_write_putc(&ctx, &stdgc, ' ');

	status_side left, right;
	u_int avail = 0;
	if (c->tty.sy >= 2) {
		left = status_make_side(c, s, stdgc, "status-left", t);
		right = status_make_side(c, s, stdgc, "status-right", t);
		if (width != 0 && width > left.len + right.len)
			avail = width - left.len - right.len;
	}
	// With no room between the two sides the line stays blank, and a
	// click on it hits no window (until a list is drawn again).
	c->wlmouse = STATUS_NO_LIST;
	if (avail != 0)
		status_draw_line(c, s, &ctx, stdgc, left, right, avail, t);
	screen_write_stop(&ctx);

	bool changed = grid_compare(sl->screen.grid, old) != 0;
	grid_destroy(old);
	return changed;
}
