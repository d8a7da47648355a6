/*
 * Keeps the registry of windows, the winlinks that tie windows to sessions, and each window's list
 * of panes with its active pane and zoom state. A winlink sits in its session's map and in its
 * window's own list, and holds one reference on the window; removing the last reference destroys
 * the window at once. Changes of active pane go through window_set_active_pane, or
 * window_lost_pane when a pane goes away. Zooming sets the layout aside and gives one pane a
 * layout of its own until window_unzoom puts the old one back.
 */
#include "server/window.h"

#include "server/alerts.h"
#include "server/layout.h"
#include "server/log.h"
#include "server/notify.h"
#include "server/object_id.h"
#include "server/options.h"
#include "server/server_fn.h"
#include "server/window_pane.h"
#include "terminal/utf8.h"
#include "terminal/tty.h"

#include <bsd/stdlib.h>
#include <bsd/vis.h>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>

window_tree windows;
// Only counts up, so the id of a destroyed window is not handed out again.
u_int next_window_id;
// Stamped on a pane each time it becomes active; the higher of two stamps marks the pane used more
// recently.
u_int next_active_point;

// The map is ordered by index, so a window linked more than once is found at its lowest index.
winlink *
winlink_find_by_window(winlinks *wwl, window *w)
{
	for (const auto &[idx, wl] : *wwl) {
		if (wl->window == w)
			return wl;
	}
	return nullptr;
}

winlink *
winlink_find_by_window_id(winlinks *wwl, u_int id)
{
	for (const auto &[idx, wl] : *wwl) {
		if (wl->window->id == id)
			return wl;
	}
	return nullptr;
}

winlink *
winlink_find_by_index(winlinks *wwl, int idx)
{
	// A negative index ends the server, so callers must have ruled it out.
	if (idx < 0)
		fatalx("bad index");
	auto it = wwl->find(idx);
	return it == wwl->end() ? nullptr : it->second;
}

u_int
winlink_count(winlinks *wwl)
{
	return (u_int)wwl->size();
}

// The first free index from idx up, wrapping from INT_MAX to 0; -1 when
// every index is taken.
static int
winlink_next_index(winlinks *wwl, int idx)
{
	// The start itself is tried first, and coming back to it means the map is full. With 1 and 2
	// taken, a search from 1 returns 3.
	int i = idx;
	do {
		if (wwl->find(i) == wwl->end())
			return i;
		i = (i == INT_MAX) ? 0 : i + 1;
	} while (i != idx);
	return -1;
}

// An index of zero or more must be free. A negative one asks for the first free index from -idx -
// 1 up: -1 searches from 0 and -2 from 1. The new winlink has no window yet; the caller sets its
// session and calls winlink_set_window.
winlink *
winlink_add(winlinks *wwl, int idx)
{
	if (idx < 0) {
		if ((idx = winlink_next_index(wwl, -idx - 1)) == -1)
			return nullptr;
	} else if (wwl->find(idx) != wwl->end())
		return nullptr;

	auto *wl = new winlink;
	wl->idx = idx;
	wwl->emplace(idx, wl);
	return wl;
}

void
winlink_set_window(winlink *wl, window *w)
{
	if (wl->window != nullptr) {
		// Leaves the old window's list before the reference is dropped, because dropping it may
		// free that window.
		std::erase(wl->window->winlinks, wl);
		window_remove_ref(wl->window, __func__);
	}
	w->winlinks.push_back(wl);
	wl->window = w;
	window_add_ref(w, __func__);
}

// Deletes wl, so the caller must first clear it from the session's curw and last-window stack. The
// window may go with it if this was its last reference.
void
winlink_remove(winlinks *wwl, winlink *wl)
{
	// Null for a winlink that was added but never given a window.
	window *w = wl->window;

	if (w != nullptr) {
		std::erase(w->winlinks, wl);
		window_remove_ref(w, __func__);
	}
	wwl->erase(wl->idx);
	delete wl;
}

winlink *
winlink_next(winlink *wl)
{
	winlinks &wwl = wl->session->windows;
	// Finds the first index above wl's, so gaps in the numbering do not matter.
	auto it = wwl.upper_bound(wl->idx);
	return it == wwl.end() ? nullptr : it->second;
}

winlink *
winlink_previous(winlink *wl)
{
	winlinks &wwl = wl->session->windows;
	// Finds wl's own place and then steps back one: among 1, 3 and 7, the one before 3 is 1.
	auto it = wwl.lower_bound(wl->idx);
	if (it == wwl.begin())
		return nullptr;
	return (--it)->second;
}

// Wraps to the lowest index after the highest. With windows at 0, 2 and 5, two steps from 5 lead
// to 0 and then 2. An n of zero or less returns wl itself.
winlink *
winlink_next_by_number(winlink *wl, session *s, int n)
{
	for (; n > 0; n--) {
		if ((wl = winlink_next(wl)) == nullptr)
			wl = s->windows.begin()->second;
	}
	return wl;
}

winlink *
winlink_previous_by_number(winlink *wl, session *s, int n)
{
	for (; n > 0; n--) {
		if ((wl = winlink_previous(wl)) == nullptr)
			wl = s->windows.rbegin()->second;
	}
	return wl;
}

void
winlink_stack_push(winlink_stack *stack, winlink *wl)
{
	if (wl == nullptr)
		return;
	// Removing it first keeps a winlink from being on the stack twice; pushing it again just moves
	// it to the front.
	winlink_stack_remove(stack, wl);
	stack->insert(stack->begin(), wl);
}

void
winlink_stack_remove(winlink_stack *stack, winlink *wl)
{
	if (wl != nullptr)
		std::erase(*stack, wl);
}

// An alert belongs to the window, so seeing it in one session clears it in every session that
// links the window. Only sessions whose flags change get their status line redrawn.
void
winlink_clear_flags(winlink *wl)
{
	wl->window->flags &= ~WINDOW_ALERTFLAGS;
	for (winlink *loop : wl->window->winlinks) {
		if ((loop->flags & WINLINK_ALERTFLAGS) != 0) {
			loop->flags &= ~WINLINK_ALERTFLAGS;
			server_status_session(loop->session);
		}
	}
}

// Frees the index after wl by moving the run of windows there up by one, and returns that index,
// or -1 if there is no room. With wl at 2, windows at 3 and 4 and nothing at 5, it moves 4 to 5,
// then 3 to 4, and returns 3.
int
winlink_shuffle_up(session *s, winlink *wl)
{
	if (wl == nullptr || wl->idx == INT_MAX)
		return -1;
	int idx = wl->idx + 1;

	int last;
	for (last = idx; last < INT_MAX; last++) {
		if (winlink_find_by_index(&s->windows, last) == nullptr)
			break;
	}
	if (last == INT_MAX)
		return -1;

	// Move everything from last - 1 down to idx up by one.
	for (; last > idx; last--) {
		winlink *wlprev = winlink_find_by_index(&s->windows, last - 1);
		// Going from the top down means the target index is free each time. Linking before
		// unlinking keeps a reference on the window throughout.
		server_link_window(s, wlprev, s, last, 0, 0, nullptr);
		server_unlink_window(s, wlprev);
	}
	return idx;
}

// The window is registered under its id at once but has no panes and no winlink;
// winlink_set_window adds the link and its reference.
window *
window_create(u_int sx, u_int sy, u_int xpixel, u_int ypixel)
{
	auto *w = new window;
	w->sx = sx;
	w->sy = sy;
	w->xpixel = xpixel == 0 ? DEFAULT_XPIXEL : xpixel;
	w->ypixel = ypixel == 0 ? DEFAULT_YPIXEL : ypixel;
	w->options = options_create(global_w_options);

	w->id = next_window_id++;
	windows.emplace(w->id, w);

	window_update_activity(w);

	log_debug("%s: @%u create %ux%u (%ux%u)", __func__, w->id, sx, sy,
	    w->xpixel, w->ypixel);
	return w;
}

static void
window_destroy(window *w)
{
	log_debug("window @%u destroyed (%d references)", w->id,
	    (int)w->references);

	// Out of the registry first, so that a lookup by id during the teardown does not find a
	// half-destroyed window.
	windows.erase(w->id);

	if (w->layout_root != nullptr)
		layout_free_cell(w->layout_root);
	// A zoomed window has two layouts, the zoomed one and the one set aside, and both must be
	// freed.
	if (w->saved_layout_root != nullptr)
		layout_free_cell(w->saved_layout_root);
	w->layout_root = w->saved_layout_root = nullptr;

	window_destroy_panes(w);

	w->name_event.reset();
	w->alerts_timer.reset();
	w->offset_timer.reset();

	options_free(w->options);
	delete w;
}

window *
window_find_by_id(u_int id)
{
	auto it = windows.find(id);
	return it == windows.end() ? nullptr : it->second;
}

window *
window_find_by_id_str(const char *s)
{
	u_int id;
	// Takes an id with its prefix, such as "@5"; a string that does not parse gives null.
	return object_id_parse(s, '@', &id) ? window_find_by_id(id) : nullptr;
}

void
window_add_ref(window *w, const char *from)
{
	w->references++;
	log_debug("%s: @%u %s, now %d", __func__, w->id, from,
	    (int)w->references);
}

// The caller must not use w afterwards unless it knows of another reference.
void
window_remove_ref(window *w, const char *from)
{
	w->references--;
	log_debug("%s: @%u %s, now %d", __func__, w->id, from,
	    (int)w->references);

	if (w->references == 0)
		window_destroy(w);
}

void
window_set_name(window *w, const char *new_name)
{
	// Control characters, tabs and newlines are stored in escaped form, so a name stays on one
	// line wherever it is shown.
	w->name = utf8_stravis(new_name, VIS_OCTAL | VIS_CSTYLE | VIS_TAB |
	    VIS_NL);
	notify_window("window-renamed", w);
}

// Records the new size only; panes and layout are not touched here. For the pixel sizes 0 means
// the default and -1 means keep the present value.
void
window_resize(window *w, u_int sx, u_int sy, int xpixel, int ypixel)
{
	if (xpixel == 0)
		xpixel = DEFAULT_XPIXEL;
	if (ypixel == 0)
		ypixel = DEFAULT_YPIXEL;

	log_debug("%s: @%u resize %ux%u (%ux%u)", __func__, w->id, sx, sy,
	    xpixel == -1 ? w->xpixel : (u_int)xpixel,
	    ypixel == -1 ? w->ypixel : (u_int)ypixel);
	w->sx = sx;
	w->sy = sy;
	if (xpixel != -1)
		w->xpixel = (u_int)xpixel;
	if (ypixel != -1)
		w->ypixel = (u_int)ypixel;
}

void
window_update_activity(window *w)
{
	gettimeofday(&w->activity_time, nullptr);
	alerts_queue(w, WINDOW_ACTIVITY);
}

bool
window_has_pane(window *w, window_pane *wp)
{
	return std::find(w->panes.begin(), w->panes.end(), wp) !=
	    w->panes.end();
}

u_int
window_count_panes(window *w)
{
	return (u_int)w->panes.size();
}

// Returns 1 when the active pane changed and 0 when wp was active already. The pane being left
// becomes w->last, which window_lost_pane falls back on.
int
window_set_active_pane(window *w, window_pane *wp, int notify)
{
	log_debug("%s: pane %%%u", __func__, wp->id);

	if (wp == w->active)
		return 0;
	w->last = w->active;
	w->active = wp;
	wp->active_point = next_active_point++;
	wp->flags |= PANE_CHANGED;

	tty_update_window_offset(w);
	if (notify)
		notify_window("window-pane-changed", w);
	return 1;
}

// The pane before wp in its window's list, or after it when it is first.
static window_pane *
window_pane_neighbour(window *w, window_pane *wp)
{
	auto it = std::find(w->panes.begin(), w->panes.end(), wp);
	if (it == w->panes.end())
		return nullptr;
	if (it != w->panes.begin())
		return *(it - 1);
	if (it + 1 != w->panes.end())
		return *(it + 1);
	return nullptr;
}

// Has to be called while wp is still in w->panes, since its neighbour is found by its place in the
// list.
void
window_lost_pane(window *w, window_pane *wp)
{
	log_debug("%s: @%u pane %%%u", __func__, w->id, wp->id);

	if (server_check_marked() && wp == marked_pane.wp)
		server_clear_marked();

	if (wp == w->active) {
		// The previously active pane is the first choice, then the pane before wp, then the one
		// after it. last is cleared because its pane has just been used.
		w->active = w->last;
		w->last = nullptr;
		if (w->active == nullptr)
			w->active = window_pane_neighbour(w, wp);
		if (w->active != nullptr) {
			w->active->flags |= PANE_CHANGED;
			notify_window("window-pane-changed", w);
		}
	} else if (wp == w->last)
		w->last = nullptr;
}

// Whether the pane's cached inactive and active styles draw it
// differently.
static bool
window_pane_styles_differ(window_pane *wp)
{
	const style *a = &wp->cached_style;
	const style *b = &wp->cached_active_style;

	if (!style_equal(a, b))
		return true;
	if (window_pane_get_palette(wp, a->gc.fg) !=
	    window_pane_get_palette(wp, b->gc.fg))
		return true;
	return window_pane_get_palette(wp, a->gc.bg) !=
	    window_pane_get_palette(wp, b->gc.bg);
}

// Called after the switch with the pane that was active before; if wp is still the active one
// there is nothing to do. Panes that look the same in both styles are not redrawn.
void
window_redraw_active_switch(window *w, window_pane *wp)
{
	if (wp == w->active)
		return;
	if (window_pane_styles_differ(wp))
		wp->flags |= PANE_REDRAW;
	if (w->active != nullptr && window_pane_styles_differ(w->active))
		w->active->flags |= PANE_REDRAW;
}

window_pane *
window_get_active_at(window *w, u_int x, u_int y)
{
	for (window_pane *wp : w->panes) {
		if (!window_pane_visible(wp))
			continue;
		// The upper bounds are inclusive, so the cell just past the pane counts too: a pane at
		// column 0 with width 40 matches x from 0 to 40. Where two panes match, the first in the
		// list wins.
		if (x < wp->xoff || x > wp->xoff + wp->sx)
			continue;
		if (y < wp->yoff || y > wp->yoff + wp->sy)
			continue;
		return wp;
	}
	return nullptr;
}

// Turns a position word into a point and returns the pane there. In an 80x24 window without a
// border status line, "right" looks at column 79, row 12 and "top" at column 40, row 0. Case is
// ignored, and an unknown word gives null.
window_pane *
window_find_string(window *w, std::string_view s)
{
	u_int x = w->sx / 2, y = w->sy / 2;
	u_int top = 0, bottom = w->sy - 1;

	long long status = options_get_number(w->options,
	    "pane-border-status");
	// The status line takes the edge row, so the probe moves one row inward to land on a pane.
	if (status == 1)	// top
		top++;
	else if (status == 2)	// bottom
		bottom--;

	auto is = [&s](const char *word) {
		// A string_view need not end in a NUL, so the lengths are compared before strncasecmp
		// reads that many bytes.
		return s.size() == strlen(word) &&
		    strncasecmp(s.data(), word, s.size()) == 0;
	};
	if (is("top"))
		y = top;
	else if (is("bottom"))
		y = bottom;
	else if (is("left"))
		x = 0;
	else if (is("right"))
		x = w->sx - 1;
	else if (is("top-left")) {
		x = 0;
		y = top;
	} else if (is("top-right")) {
		x = w->sx - 1;
		y = top;
	} else if (is("bottom-left")) {
		x = 0;
		y = bottom;
	} else if (is("bottom-right")) {
		x = w->sx - 1;
		y = bottom;
	} else
		return nullptr;

	return window_get_active_at(w, x, y);
}

static u_int
window_pane_base(window *w)
{
	return (u_int)options_get_number(w->options, "pane-base-index");
}

// Counts from pane-base-index: with a base of 1, index 1 is the first pane and 0 finds nothing.
window_pane *
window_pane_at_index(window *w, u_int idx)
{
	u_int n = window_pane_base(w);
	for (window_pane *wp : w->panes) {
		if (n == idx)
			return wp;
		n++;
	}
	return nullptr;
}

window_pane *
window_pane_next_by_number(window *w, window_pane *wp, u_int n)
{
	auto it = std::find(w->panes.begin(), w->panes.end(), wp);
	if (it == w->panes.end() || n == 0)
		return wp;
	size_t pos = (size_t)(it - w->panes.begin());
	// Wraps round the list: with 4 panes, two steps from position 3 give 5 % 4 = 1.
	return w->panes[(pos + n) % w->panes.size()];
}

window_pane *
window_pane_previous_by_number(window *w, window_pane *wp, u_int n)
{
	auto it = std::find(w->panes.begin(), w->panes.end(), wp);
	if (it == w->panes.end() || n == 0)
		return wp;
	size_t size = w->panes.size();
	size_t pos = (size_t)(it - w->panes.begin());
	// Adding size and reducing n first keeps the unsigned sum from going below zero: position 1 of
	// 4 less 6 steps is (1 + 4 - 2) % 4 = 3.
	return w->panes[(pos + size - n % size) % size];
}

// Returns -1 if the pane is not in its window's list; *i is then one past the last index.
int
window_pane_index(window_pane *wp, u_int *i)
{
	window *w = wp->window;

	*i = window_pane_base(w);
	for (window_pane *loop : w->panes) {
		if (loop == wp)
			return 0;
		(*i)++;
	}
	return -1;
}

// Returns -1 if the window is already zoomed or has a single pane. The zoomed pane is made the
// active one first.
int
window_zoom(window_pane *wp)
{
	window *w = wp->window;

	if (w->flags & WINDOW_ZOOMED)
		return -1;
	if (window_count_panes(w) == 1)
		return -1;

	if (w->active != wp)
		window_set_active_pane(w, wp, 1);

	// Every pane gives up its cell, and layout_init then builds a new layout for wp alone. The old
	// tree survives in saved_layout_root for window_unzoom.
	for (window_pane *loop : w->panes) {
		loop->saved_layout_cell = loop->layout_cell;
		loop->layout_cell = nullptr;
	}

	w->saved_layout_root = w->layout_root;
	w->layout_root = nullptr;
	layout_init(w, wp);
	w->flags |= WINDOW_ZOOMED;
	notify_window("window-layout-changed", w);

	return 0;
}

int
window_unzoom(window *w)
{
	if (!(w->flags & WINDOW_ZOOMED))
		return -1;

	w->flags &= ~WINDOW_ZOOMED;
	// Only the temporary zoomed layout is freed; the saved tree and the panes' saved cells are put
	// back together, since the cells belong to that tree.
	if (w->layout_root != nullptr)
		layout_free_cell(w->layout_root);
	w->layout_root = w->saved_layout_root;
	w->saved_layout_root = nullptr;

	for (window_pane *wp : w->panes) {
		wp->layout_cell = wp->saved_layout_cell;
		wp->saved_layout_cell = nullptr;
	}
	layout_fix_panes(w);
	notify_window("window-layout-changed", w);

	return 0;
}

// Unzooms for an operation that needs the real layout; window_pop_zoom is its counterpart. The
// zoom is remembered only when flag is set. Returns true if the window was zoomed.
int
window_push_zoom(window *w, int flag)
{
	log_debug("%s: @%u %d", __func__, w->id, flag &&
	    (w->flags & WINDOW_ZOOMED));
	if (flag && (w->flags & WINDOW_ZOOMED))
		w->flags |= WINDOW_WASZOOMED;
	else
		w->flags &= ~WINDOW_WASZOOMED;
	return window_unzoom(w) == 0;
}

int
window_pop_zoom(window *w)
{
	log_debug("%s: @%u %d", __func__, w->id,
	    !!(w->flags & WINDOW_WASZOOMED));
	// Zooms whichever pane is active now, which may not be the one that was zoomed before.
	if (w->flags & WINDOW_WASZOOMED)
		return window_zoom(w->active) == 0;
	return 0;
}

// Returns a static buffer that the next call overwrites, so a caller that keeps the text must copy
// it. At most seven characters and the NUL are written.
const char *
window_printable_flags(winlink *wl)
{
	static char flags[32];
	session *s = wl->session;
	int pos = 0;

	if (wl->flags & WINLINK_ACTIVITY)
		flags[pos++] = '#';
	if (wl->flags & WINLINK_BELL)
		flags[pos++] = '!';
	if (wl->flags & WINLINK_SILENCE)
		flags[pos++] = '~';
	if (wl == s->curw)
		flags[pos++] = '*';
	if (!s->lastw.empty() && wl == s->lastw.front())
		flags[pos++] = '-';
	if (server_check_marked() && wl == marked_pane.wl)
		flags[pos++] = 'M';
	if (wl->window->flags & WINDOW_ZOOMED)
		flags[pos++] = 'Z';
	flags[pos] = '\0';
	return flags;
}
