/*
 * Builds, resizes and tears down panes, stacks modes on them, passes them keys, swaps the
 * alternate screen in and out and finds neighbouring panes. What a pane shows is wp->screen, which
 * points at its base screen or at the screen of the front mode, so a change to the mode stack must
 * repoint it. window_pane_destroy takes a pane out of the id registry but not out of its window's
 * list, so the callers here unlink it first. A new size goes to the screens in window_pane_resize
 * and to the pseudo-terminal separately, in window_pane_send_resize.
 */
#include "server/window_pane.h"

#include "commands/regsub.h"
#include "modes/window_mode.h"
#include "server/layout.h"
#include "server/log.h"
#include "server/notify.h"
#include "server/object_id.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_fn.h"
#include "server/xmalloc.h"
#include "server/spawn.h"
#include "server/window.h"
#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/input_keys.h"
#include "terminal/input_pane.h"

#include <bsd/stdlib.h>
#include <fnmatch.h>
#include <regex.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <ctime>

window_pane_tree all_window_panes;
u_int next_window_pane_id;

// The pane starts at the full size of the window, and flags choose its place in the list. With
// panes A and B and other A, the order becomes A, new, B; with SPAWN_BEFORE it is new, A, B; with
// SPAWN_FULLSIZE alone it is A, B, new. If other is not in the list, the pane goes to the front or
// the back in the same way as for a full-size one.
window_pane *
window_add_pane(window *w, window_pane *other, u_int hlimit, int flags)
{
	if (other == nullptr)
		other = w->active;

	auto *wp = new window_pane;
	wp->window = w;
	wp->options = options_create(w->options);
	wp->flags = PANE_STYLECHANGED;

	wp->id = next_window_pane_id++;
	all_window_panes.emplace(wp->id, wp);

	wp->sx = wp->osx = w->sx;
	wp->sy = wp->osy = w->sy;

	screen_init(&wp->base, w->sx, w->sy, hlimit);
	wp->screen = &wp->base;
	screen_init(&wp->status_screen, 1, 1, 0);

	char host[HOST_NAME_MAX + 1];
	// A name that was cut short may come back without a terminator, so the last byte is set by
	// hand.
	if (gethostname(host, sizeof host) == 0) {
		host[sizeof host - 1] = '\0';
		screen_set_title(&wp->base, host);
	}

	// The parser gets a raw pointer to this object, so it must exist before input_init;
	// window_pane_destroy frees the two in the reverse order.
	wp->input_owner = window_pane_make_input(wp);
	wp->ictx = input_init(wp->input_owner.get());

	auto &panes = w->panes;
	auto at = std::find(panes.begin(), panes.end(), other);
	if (panes.empty()) {
		log_debug("%s: @%u at start", __func__, w->id);
		panes.insert(panes.begin(), wp);
	} else if (flags & SPAWN_BEFORE) {
		log_debug("%s: @%u before %%%u", __func__, w->id, wp->id);
		if ((flags & SPAWN_FULLSIZE) || at == panes.end())
			panes.insert(panes.begin(), wp);
		else
			panes.insert(at, wp);
	} else {
		log_debug("%s: @%u after %%%u", __func__, w->id, wp->id);
		if ((flags & SPAWN_FULLSIZE) || at == panes.end())
			panes.push_back(wp);
		else
			panes.insert(at + 1, wp);
	}
	return wp;
}

void
window_remove_pane(window *w, window_pane *wp)
{
	window_lost_pane(w, wp);
	std::erase(w->panes, wp);
	window_pane_destroy(wp);
}

void
window_destroy_panes(window *w)
{
	while (!w->panes.empty()) {
		window_pane *wp = w->panes.front();
		// Unlinked before it is destroyed, so that code reached from the teardown does not find a
		// dying pane in the list.
		w->panes.erase(w->panes.begin());
		window_pane_destroy(wp);
	}
}

void
window_pane_destroy(window_pane *wp)
{
	// Modes go first: leaving one redraws the status and sends a notification, which need a live
	// pane and a valid wp->window.
	window_pane_reset_mode_all(wp);
	wp->searchstr.clear();

	if (wp->fd != -1) {
		// The events end before the descriptor is closed, as libevent must not go on watching a
		// number the system may hand out again.
		wp->event.reset();
		close(wp->fd);
		wp->fd = -1;
	}

	input_free(wp->ictx);
	wp->ictx = nullptr;
	wp->input_owner.reset();

	screen_free(&wp->status_screen);
	screen_free(&wp->base);
	if (wp->saved_grid != nullptr)
		grid_destroy(wp->saved_grid);

	if (wp->pipe_fd != -1) {
		wp->pipe_event.reset();
		close(wp->pipe_fd);
	}
	wp->resize_timer.reset();
	wp->modetimer.reset();

	all_window_panes.erase(wp->id);

	options_free(wp->options);
	delete wp;
}

window_pane *
window_pane_find_by_id(u_int id)
{
	auto it = all_window_panes.find(id);
	return it == all_window_panes.end() ? nullptr : it->second;
}

window_pane *
window_pane_find_by_id_str(const char *s)
{
	u_int id;
	return object_id_parse(s, '%', &id) ? window_pane_find_by_id(id) : nullptr;
}

bool
window_pane_visible(window_pane *wp)
{
	if (!(wp->window->flags & WINDOW_ZOOMED))
		return true;
	return wp == wp->window->active;
}

void
window_pane_resize(window_pane *wp, u_int sx, u_int sy)
{
	if (sx == wp->sx && sy == wp->sy)
		return;
	wp->sx = sx;
	wp->sy = sy;

	log_debug("%s: %%%u resize %ux%u", __func__, wp->id, sx, sy);
	// A saved grid means the alternate screen is showing, and its lines are not reflowed.
	screen_resize(&wp->base, sx, sy, wp->saved_grid == nullptr);

	if (!wp->modes.empty()) {
		window_mode_entry *wme = wp->modes.front().get();
		if (wme->mode->resize != nullptr)
			wme->mode->resize(wme, sx, sy);
	}
	wp->flags |= (PANE_RESIZE | PANE_RESIZED);
}

int
window_pane_send_resize(window_pane *wp, int yadjust)
{
	window *w = wp->window;

	if (wp->fd == -1)
		return 0;

	// yadjust changes the rows reported to the program but not wp->sy. The pixel sizes follow the
	// reported cells: 80 columns of 16 pixels give 1280.
	winsize ws = {};
	ws.ws_col = (unsigned short)wp->sx;
	ws.ws_row = (unsigned short)(wp->sy + yadjust);
	ws.ws_xpixel = (unsigned short)(w->xpixel * ws.ws_col);
	ws.ws_ypixel = (unsigned short)(w->ypixel * ws.ws_row);

	// One pane whose terminal refuses its size must not end the server
	// and every session with it.
	if (ioctl(wp->fd, TIOCSWINSZ, &ws) == -1) {
		log_debug("%s: %%%u ioctl failed: %s", __func__, wp->id,
		    strerror(errno));
		return -1;
	}
	return 0;
}

static void
window_pane_mode_timer(int, short, void *arg)
{
	auto *wp = static_cast<window_pane *>(arg);
	timeval tv = {10, 0};
	int n = 0;

	// Armed again before the check, because dropping the last mode below frees this timer and
	// leaves modetimer null.
	evtimer_add(wp->modetimer.get(), &tv);

	log_debug("%%%u in mode: last=%ld", wp->id, (long)wp->modelast);
	// Modes end after more than 180 seconds without a key or a mode change, and then only if the
	// program has output waiting or the descriptor cannot be queried. A quiet pane stays in its
	// mode.
	if (wp->modelast < time(nullptr) - 180) {
		if (ioctl(wp->fd, FIONREAD, &n) == -1 || n > 0)
			window_pane_reset_mode_all(wp);
	}
}

// After the stack changed: redraw the pane and its window's status lines
// and tell who listens.
static void
window_pane_mode_changed(window_pane *wp)
{
	wp->flags |= (PANE_REDRAW | PANE_CHANGED);
	server_status_window(wp->window);
	notify_pane("pane-mode-changed", wp);
}

// Returns 1 when the mode is already on top and nothing changes, else 0. A mode deeper in the
// stack is moved up with its state and not started again: setting B on the stack A, B gives B, A,
// and fs and a go unused.
int
window_pane_set_mode(window_pane *wp, const window_mode *mode,
    cmd_find_state *fs, args *a)
{
	if (!wp->modes.empty() && wp->modes.front()->mode == mode)
		return 1;

	wp->modelast = time(nullptr);
	// One timer serves the whole stack: the first mode creates it and window_pane_reset_mode drops
	// it with the last.
	if (wp->modes.empty()) {
		wp->modetimer.reset(evtimer_new(proc_event_base(),
		    window_pane_mode_timer, wp));
		timeval tv = {10, 0};
		evtimer_add(wp->modetimer.get(), &tv);
	}

	auto it = std::find_if(wp->modes.begin(), wp->modes.end(),
	    [mode](const auto &e) { return e->mode == mode; });
	if (it != wp->modes.end()) {
		std::unique_ptr<window_mode_entry> wme = std::move(*it);
		wp->modes.erase(it);
		wp->modes.insert(wp->modes.begin(), std::move(wme));
	} else {
		auto wme = std::make_unique<window_mode_entry>();
		wme->wp = wp;
		wme->mode = mode;
		window_mode_entry *raw = wme.get();
		// raw stays valid because the vector holds pointers to entries, not the entries. init runs
		// with its entry already on top, and wp->screen is switched after it returns.
		wp->modes.insert(wp->modes.begin(), std::move(wme));
		raw->screen = mode->init(raw, fs, a);
	}
	wp->screen = wp->modes.front()->screen;

	window_pane_mode_changed(wp);
	return 0;
}

void
window_pane_reset_mode(window_pane *wp)
{
	if (wp->modes.empty())
		return;

	// Moved out of the stack first, so the entry stays alive for its free callback while the stack
	// no longer lists it.
	std::unique_ptr<window_mode_entry> wme = std::move(wp->modes.front());
	wp->modes.erase(wp->modes.begin());
	wme->mode->free(wme.get());
	wme.reset();

	if (!wp->modes.empty()) {
		window_mode_entry *next = wp->modes.front().get();
		log_debug("%s: next mode is %s", __func__, next->mode->name);
		wp->screen = next->screen;
		// window_pane_resize tells only the top mode, so one that was covered may still have an
		// old size.
		if (next->mode->resize != nullptr)
			next->mode->resize(next, wp->sx, wp->sy);
	} else {
		log_debug("%s: no next mode", __func__);
		wp->modetimer.reset();
		wp->screen = &wp->base;
	}

	window_pane_mode_changed(wp);
}

void
window_pane_reset_mode_all(window_pane *wp)
{
	while (!wp->modes.empty())
		window_pane_reset_mode(wp);
}

// A pane in a mode takes the key itself, and the program does not see it even if the mode has no
// key handler. Returns -1 for a mouse key without its event or when input_key fails, else 0.
int
window_pane_key(window_pane *wp, client *c, session *s, winlink *wl,
    key_code key, mouse_event *m)
{
	if (keyc_is_mouse(key) && m == nullptr)
		return -1;

	if (!wp->modes.empty()) {
		window_mode_entry *wme = wp->modes.front().get();
		wp->modelast = time(nullptr);
		if (wme->mode->key != nullptr) {
			wme->mode->key(wme, c, s, wl, key & ~KEYCODE_XTERM,
			    m);
		}
		return 0;
	}

	if (wp->fd == -1 || (wp->flags & PANE_INPUTOFF))
		return 0;

	if (input_key(wp, key, m) != 0)
		return -1;

	// Mouse keys are not copied to synchronized panes; the loop below passes no mouse event.
	if (keyc_is_mouse(key))
		return 0;
	if (options_get_number(wp->window->options, "synchronize-panes")) {
		for (window_pane *loop : wp->window->panes) {
			if (loop == wp || !loop->modes.empty() ||
			    loop->fd == -1 || (loop->flags & PANE_INPUTOFF) ||
			    !window_pane_visible(loop))
				continue;
			input_key(loop, key, nullptr);
		}
	}
	return 0;
}

void
window_pane_alternate_on(window_pane *wp, grid_cell *gc, int cursor)
{
	screen *s = &wp->base;

	// A second switch must not overwrite the saved normal screen with alternate contents.
	if (wp->saved_grid != nullptr)
		return;
	if (!options_get_number(wp->options, "alternate-screen"))
		return;

	u_int sx = screen_size_x(s), sy = screen_size_y(s);
	wp->saved_grid = grid_create(sx, sy, 0);
	// Only the visible lines are saved, starting after the history. The history itself stays in
	// the base grid.
	grid_duplicate_lines(wp->saved_grid, 0, s->grid, screen_hsize(s), sy);
	if (cursor) {
		wp->saved_cx = s->cx;
		wp->saved_cy = s->cy;
	}
	wp->saved_cell = *gc;

	grid_view_clear(s->grid, 0, 0, sx, sy, 8);
	s->grid->flags &= ~GRID_HISTORY;

	wp->flags |= PANE_REDRAW;
}

void
window_pane_alternate_off(window_pane *wp, grid_cell *gc, int cursor)
{
	screen *s = &wp->base;

	if (!options_get_number(wp->options, "alternate-screen"))
		return;

	u_int sx = screen_size_x(s), sy = screen_size_y(s);
	// The cursor comes back even if no grid was saved. UINT_MAX means none was stored, and the
	// position is clamped to the present size: column 100 becomes 79 on an 80-column screen.
	if (cursor && wp->saved_cx != UINT_MAX && wp->saved_cy != UINT_MAX) {
		s->cx = std::min(wp->saved_cx, sx - 1);
		s->cy = std::min(wp->saved_cy, sy - 1);
		*gc = wp->saved_cell;
	}

	grid *gd = wp->saved_grid;
	if (gd == nullptr)
		return;

	// Restore at the saved height, then go back to the current size so
	// the normal screen reflows like any other resize.
	if (sy > gd->sy)
		screen_resize(s, sx, gd->sy, true);
	grid_duplicate_lines(s->grid, screen_hsize(s), gd, 0,
	    screen_size_y(s));
	s->grid->flags |= GRID_HISTORY;
	// Saved at 80x24 and now 100x30, the screen went to 100x24 for the copy and grows to 100x30
	// here.
	if (sy > gd->sy || sx != gd->sx)
		screen_resize(s, sx, sy, true);

	grid_destroy(gd);
	wp->saved_grid = nullptr;

	wp->flags |= PANE_REDRAW;
}

// The palette entry for a colour, or -1 when it has none.
static int
window_pane_palette_index(int c)
{
	if (c >= 0 && c <= 7)
		return c;
	// The bright colours follow the first eight: 93 becomes entry 11.
	if (c >= 90 && c <= 97)
		return 8 + c - 90;
	// -1 has every bit set and would pass the flag test, so it is ruled out first.
	if (c != -1 && (c & COLOUR_FLAG_256))
		return c & ~COLOUR_FLAG_256;
	return -1;
}

void
window_pane_set_palette(window_pane *wp, u_int n, int colour)
{
	if (n > 255)
		return;
	// Allocated on first use and zero-filled, so every entry starts unset.
	if (wp->palette == nullptr)
		wp->palette = std::make_unique<int[]>(256);
	wp->palette[n] = colour;
	wp->flags |= PANE_REDRAW;
}

void
window_pane_unset_palette(window_pane *wp, u_int n)
{
	if (n > 255)
		return;
	if (wp->palette != nullptr)
		wp->palette[n] = 0;
	wp->flags |= PANE_REDRAW;
}

void
window_pane_reset_palette(window_pane *wp)
{
	wp->palette.reset();
	wp->flags |= PANE_REDRAW;
}

int
window_pane_get_palette(window_pane *wp, int c)
{
	if (wp->palette == nullptr)
		return -1;
	int n = window_pane_palette_index(c);
	if (n < 0 || n > 255 || wp->palette[n] == 0)
		return -1;
	return wp->palette[n];
}

// Searches the visible lines of the base screen, even when a mode covers it. Returns the first
// matching line counted from 1, so that 0 can mean no match or a bad regex.
u_int
window_pane_search(window_pane *wp, const char *term, bool regex,
    bool ignore)
{
	screen *s = &wp->base;
	regex_t r;

	std::string glob;
	if (regex) {
		int flags = REG_NOSUB | REG_EXTENDED;
		if (ignore)
			flags |= REG_ICASE;
		if (regsub_compile(&r, term, flags) != 0)
			return 0;
	} else
		glob = xstrformat("*%s*", term);

	u_int found = 0;
	for (u_int i = 0; i < screen_size_y(s); i++) {
		std::string line = grid_view_string_cells(s->grid, 0, i,
		    screen_size_x(s));
		// Trailing blanks go, so that a regex ending in $ matches at the end of the text and not
		// at the pane's edge.
		while (!line.empty() && isspace((u_char)line.back()))
			line.pop_back();
		log_debug("%s: %s", __func__, line.c_str());
		bool match;
		if (regex)
			match = regexec(&r, line.c_str(), 0, nullptr, 0) == 0;
		else
			match = fnmatch(glob.c_str(), line.c_str(), 0) == 0;
		if (match) {
			found = i + 1;
			break;
		}
	}
	if (regex)
		regfree(&r);
	return found;
}

// Whether [start, start + size - 1] overlaps [low, high].
static bool
window_pane_span_overlaps(u_int start, u_int size, u_int low, u_int high)
{
	// end is inclusive, so size must be at least 1; a size of 0 at start 0 would wrap round.
	u_int end = start + size - 1;
	if (start < low && end > high)
		return true;
	if (start >= low && start <= high)
		return true;
	return end >= low && end <= high;
}

// The neighbour of wp across an edge: of the other panes whose near side
// (far side when far is set) lies on the edge and which overlap wp along
// it, the most recently active, the first in list order on ties. row says
// whether the edge is a row or a column.
static window_pane *
window_pane_find_neighbour(window_pane *wp, u_int edge, bool row, bool far)
{
	window_pane *best = nullptr;

	for (window_pane *next : wp->window->panes) {
		if (next == wp)
			continue;
		u_int side = row ? next->yoff : next->xoff;
		// The extra 1 steps over the border line: a pane at row 0 with 11 rows has its border on
		// row 11, and its lower neighbour starts at 12.
		if (far)
			side += (row ? next->sy : next->sx) + 1;
		if (side != edge)
			continue;
		bool overlaps = row ?
		    window_pane_span_overlaps(next->xoff, next->sx, wp->xoff,
		    wp->xoff + wp->sx) :
		    window_pane_span_overlaps(next->yoff, next->sy, wp->yoff,
		    wp->yoff + wp->sy);
		if (!overlaps)
			continue;
		if (best == nullptr || next->active_point > best->active_point)
			best = next;
	}
	return best;
}

window_pane *
window_pane_find_up(window_pane *wp)
{
	if (wp == nullptr)
		return nullptr;
	window *w = wp->window;
	long long status = options_get_number(w->options, "pane-border-status");

	// The top pane wraps to the bottom. In a 24-row window without border status the edge becomes
	// 25, the far side of a pane at row 12 with 12 rows. Status lines at the top move the first
	// pane to row 1; at the bottom they end the last pane one row earlier, so the edge is w->sy.
	u_int edge = wp->yoff;
	if (status == PANE_STATUS_TOP) {
		if (edge == 1)
			edge = w->sy + 1;
	} else if (status == PANE_STATUS_BOTTOM) {
		if (edge == 0)
			edge = w->sy;
	} else if (edge == 0)
		edge = w->sy + 1;
	return window_pane_find_neighbour(wp, edge, true, true);
}

window_pane *
window_pane_find_down(window_pane *wp)
{
	if (wp == nullptr)
		return nullptr;
	window *w = wp->window;
	long long status = options_get_number(w->options, "pane-border-status");

	// Wraps from the bottom pane to the row where the top panes start, which is 1 when the status
	// lines are at the top and 0 otherwise.
	u_int edge = wp->yoff + wp->sy + 1;
	if (status == PANE_STATUS_TOP) {
		if (edge >= w->sy)
			edge = 1;
	} else if (status == PANE_STATUS_BOTTOM) {
		if (edge >= w->sy - 1)
			edge = 0;
	} else if (edge >= w->sy)
		edge = 0;
	return window_pane_find_neighbour(wp, edge, true, false);
}

window_pane *
window_pane_find_left(window_pane *wp)
{
	if (wp == nullptr)
		return nullptr;

	u_int edge = wp->xoff;
	// From the left edge the search wraps to panes ending at the right one: with 80 columns the
	// edge is 81, which a pane at column 41 with 39 columns gives. A pane alone in its window
	// finds nothing, since it is skipped itself.
	if (edge == 0)
		edge = wp->window->sx + 1;
	return window_pane_find_neighbour(wp, edge, false, true);
}

window_pane *
window_pane_find_right(window_pane *wp)
{
	if (wp == nullptr)
		return nullptr;

	u_int edge = wp->xoff + wp->sx + 1;
	if (edge >= wp->window->sx)
		edge = 0;
	return window_pane_find_neighbour(wp, edge, false, false);
}
