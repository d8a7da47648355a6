// Filling a format tree from the object model: the client, session,
// winlink, window, pane and paste buffer variables. Whatever is costly to
// make (layout strings, process names and directories, lists over every
// client or link, history sizes, tab stops) is a callback computed only
// when a format names it.
#include "commands/format.h"
#include "commands/format_internal.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/key_bindings.h"
#include "modes/window_mode.h"
#include "server/layout.h"
#include "server/log.h"
#include "server/names.h"
#include "server/options.h"
#include "server/paste.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"
#include "terminal/tty.h"

#include <sys/wait.h>

#include <climits>
#include <cstring>

// Joins names with ","; an empty list leaves the entry without a value.
static void
format_join(format_entry *fe, const std::string &list)
{
	// The entry still counts as found without a value: format_entry_value stores "" for it on
	// first use, so the name expands to empty text and format_find does not go on to the
	// environment.
	if (!list.empty())
		fe->value = list;
}

static void
format_append(std::string *list, std::string_view item)
{
	// The separator depends on the text so far, not on a count, so an empty first item leaves no
	// trace: "" then "a" gives "a", while "a" then "" gives "a,".
	if (!list->empty())
		*list += ',';
	list->append(item);
}

// ---- Client ----

// The names format_fill_client may add (with those of either build).
static const format_names format_client_names = {
	"client_name", "client_pid", "client_height", "client_width",
	"client_cell_width", "client_cell_height", "client_tty",
	"client_control_mode", "client_termname", "client_created",
	"client_activity", "client_written", "client_discarded",
	"client_prefix", "client_key_table", "client_utf8",
	"client_readonly", "client_session", "client_last_session",
	"client_termtype",
};

// A name added here must also be in format_client_names. While the layer fills, format_add_entry
// asserts this, and in a lazy tree format_lookup skips a layer whose set lacks the name. A lazy
// lookup runs the whole function for one wanted name and drops the other additions, so it may run
// many times and should have no side effects.
static void
format_fill_client(format_tree *ft, client *c)
{
	format_add_text(ft, "client_name", c->name);
	format_add(ft, "client_pid", "%ld", (long)c->pid);
	// A terminal that gives no pixel size keeps the default cell size.
	format_add_number(ft, "client_height", c->tty.sy);
	format_add_number(ft, "client_width", c->tty.sx);
	format_add_number(ft, "client_cell_width",
	    c->tty.xpixel != 0 ? c->tty.xpixel : DEFAULT_XPIXEL);
	format_add_number(ft, "client_cell_height",
	    c->tty.ypixel != 0 ? c->tty.ypixel : DEFAULT_YPIXEL);
	format_add_text(ft, "client_tty", c->ttyname);
	format_add_number(ft, "client_control_mode",
	    !!(c->flags & CLIENT_CONTROL));

	// With no terminal name the variable is not added at all, so format_find goes on to look for
	// an environment variable of that name.
	if (!c->term.empty())
		format_add_text(ft, "client_termname", c->term);

	format_add_tv(ft, "client_created", &c->creation_time);
	format_add_tv(ft, "client_activity", &c->activity_time);

	format_add(ft, "client_written", "%zu", c->written);
	format_add(ft, "client_discarded", "%zu", c->discarded);

	// A client without a table of its own counts as being in the default one, so client_prefix is
	// 0 for it. The flag is 1 when the current table's name differs from the default table's name,
	// whichever table that is.
	const char *table = c->keytable != nullptr ?
	    c->keytable->name.c_str() : server_client_get_key_table(c);
	format_add_number(ft, "client_prefix",
	    strcmp(table, server_client_get_key_table(c)) != 0);
	format_add_text(ft, "client_key_table", table);

	format_add(ft, "client_utf8", "%d", !!(c->flags & CLIENT_UTF8));
	format_add_number(ft, "client_readonly",
	    !!(c->flags & CLIENT_READONLY));

	if (c->session != nullptr)
		format_add_text(ft, "client_session", c->session->name);
	// The test order matters: the name is read only after session_alive has accepted the pointer.
	if (c->last_session != nullptr && session_alive(c->last_session))
		format_add_text(ft, "client_last_session",
		    c->last_session->name);
	// This runs inside the same layer, so the names it adds are held to format_client_names too.
	format_defaults_client_build(ft, c);
}

static void
format_defaults_client(format_tree *ft, client *c)
{
	// A session already in the tree is kept. From format_defaults on a new tree, ft->s first
	// becomes the client's own session and format_defaults_session then replaces it with the one
	// described. Both fields are set before the layer is added, because format_add_layer copies
	// the tree's objects for a later fill.
	if (ft->s == nullptr)
		ft->s = c->session;
	ft->c = c;
	format_add_layer(ft, format_fill<client, format_fill_client>, c,
	    &format_client_names);
}

// ---- Session ----

static void
format_cb_session_group_list(format_tree *ft, format_entry *fe)
{
	// Callbacks run on first use, after any layer fill has put the tree's objects back, so they
	// read ft->s and the other objects as they stand then. The group is looked up again here for
	// the same reason, and a session that has left its group gives no value.
	session_group *sg = session_group_contains(ft->s);
	if (sg == nullptr)
		return;
	std::string list;
	for (session *s : sg->sessions)
		format_append(&list, s->name);
	format_join(fe, list);
}

static void
format_cb_session_group_attached_list(format_tree *ft, format_entry *fe)
{
	session_group *sg = session_group_contains(ft->s);
	if (sg == nullptr)
		return;
	std::string list;
	for (client *c : clients) {
		if (c->session == nullptr)
			continue;
		// The clients are the outer loop, so the list follows the order of clients and not of the
		// group's sessions. A client has one session, so the search stops at the first match.
		for (session *s : sg->sessions) {
			if (c->session == s) {
				format_append(&list, c->name);
				break;
			}
		}
	}
	format_join(fe, list);
}

static void
format_cb_session_attached_list(format_tree *ft, format_entry *fe)
{
	std::string list;
	for (client *c : clients) {
		if (c->session == ft->s)
			format_append(&list, c->name);
	}
	format_join(fe, list);
}

// At most 1023 bytes, as the lists were always kept.
static void
format_cb_session_alerts(format_tree *ft, format_entry *fe)
{
	std::string list;
	for (const auto &[idx, wl] : ft->s->windows) {
		if ((wl->flags & WINLINK_ALERTFLAGS) == 0)
			continue;
		// The marks follow the index in a fixed order: window 3 with activity and a bell gives
		// "3#!", and with window 5 silent the list is "3#!,5~".
		std::string entry = xstrformat("%d", wl->idx);
		if (wl->flags & WINLINK_ACTIVITY)
			entry += '#';
		if (wl->flags & WINLINK_BELL)
			entry += '!';
		if (wl->flags & WINLINK_SILENCE)
			entry += '~';
		format_append(&list, entry);
	}
	if (list.size() > 1023)
		list.resize(1023);
	format_join(fe, list);
}

static void
format_cb_session_stack(format_tree *ft, format_entry *fe)
{
	session *s = ft->s;
	// The current window comes first, then the earlier ones in the order of lastw: current 2 with
	// 0 and 5 behind it gives "2,0,5". Without a current window the list starts empty and
	// format_append puts no comma in front.
	std::string list = s->curw != nullptr ?
	    xstrformat("%d", s->curw->idx) : std::string();
	for (winlink *wl : s->lastw)
		format_append(&list, xstrformat("%d", wl->idx));
	// The cut counts bytes, not entries, so a very long list can end partway through an index.
	if (list.size() > 1023)
		list.resize(1023);
	format_join(fe, list);
}

// The names format_fill_session may add (with those of either build).
static const format_names format_session_names = {
	"session_name", "session_windows", "session_id", "session_grouped",
	"session_group", "session_group_size", "session_group_attached",
	"session_group_many_attached", "session_group_list",
	"session_group_attached_list", "session_created",
	"session_last_attached", "session_activity", "session_attached",
	"session_many_attached", "session_attached_list", "session_alerts",
	"session_stack", "session_width", "session_height",
};

static void
format_fill_session(format_tree *ft, session *s)
{
	format_add_text(ft, "session_name", s->name);
	format_add_number(ft, "session_windows", winlink_count(&s->windows));
	format_add(ft, "session_id", "$%u", s->id);

	session_group *sg = session_group_contains(s);
	format_add_number(ft, "session_grouped", sg != nullptr);
	// Outside a group these names are not added, so they are absent rather than 0; session_grouped
	// is what a format can test in either case.
	if (sg != nullptr) {
		u_int attached = session_group_attached_count(sg);
		format_add_text(ft, "session_group", sg->name);
		format_add_number(ft, "session_group_size",
		    session_group_count(sg));
		format_add_number(ft, "session_group_attached", attached);
		format_add_number(ft, "session_group_many_attached",
		    attached > 1);
		format_add_cb(ft, "session_group_list",
		    format_cb_session_group_list);
		format_add_cb(ft, "session_group_attached_list",
		    format_cb_session_group_attached_list);
	}

	format_add_tv(ft, "session_created", &s->creation_time);
	format_add_tv(ft, "session_last_attached", &s->last_attached_time);
	format_add_tv(ft, "session_activity", &s->activity_time);

	format_add_number(ft, "session_attached", s->attached);
	format_add_number(ft, "session_many_attached", s->attached > 1);
	format_add_cb(ft, "session_attached_list",
	    format_cb_session_attached_list);

	format_add_cb(ft, "session_alerts", format_cb_session_alerts);
	format_add_cb(ft, "session_stack", format_cb_session_stack);
	format_defaults_session_build(ft, s);
}

static void
format_defaults_session(format_tree *ft, session *s)
{
	// Unlike format_defaults_client, this replaces a session already set, so the session callbacks
	// report on s even when the client is attached elsewhere.
	ft->s = s;
	format_add_layer(ft, format_fill<session, format_fill_session>, s,
	    &format_session_names);
}

// ---- Window and winlink ----

static void
format_cb_window_layout(format_tree *ft, format_entry *fe)
{
	window *w = ft->w;
	// While a layout is saved, window_layout describes the saved one and window_visible_layout the
	// one in use. With none saved the two are equal.
	if (w->saved_layout_root != nullptr)
		fe->value = layout_dump(w->saved_layout_root);
	else
		fe->value = layout_dump(w->layout_root);
}

static void
format_cb_window_visible_layout(format_tree *ft, format_entry *fe)
{
	fe->value = layout_dump(ft->w->layout_root);
}

// The names format_fill_window may add.
static const format_names format_window_names = {
	"window_activity", "window_id", "window_name", "window_width",
	"window_height", "window_cell_width", "window_cell_height",
	"window_layout", "window_visible_layout", "window_panes",
	"window_zoomed_flag",
};

static void
format_fill_window(format_tree *ft, window *w)
{
	format_add_tv(ft, "window_activity", &w->activity_time);
	format_add(ft, "window_id", "@%u", w->id);
	// The name is listed in format_is_program_text. A new variable that carries text a pane's
	// program can set belongs in that list as well.
	format_add_text(ft, "window_name", w->name);
	format_add_number(ft, "window_width", w->sx);
	format_add_number(ft, "window_height", w->sy);
	format_add_number(ft, "window_cell_width", w->xpixel);
	format_add_number(ft, "window_cell_height", w->ypixel);
	format_add_cb(ft, "window_layout", format_cb_window_layout);
	format_add_cb(ft, "window_visible_layout",
	    format_cb_window_visible_layout);
	format_add_number(ft, "window_panes", window_count_panes(w));
	format_add_number(ft, "window_zoomed_flag",
	    !!(w->flags & WINDOW_ZOOMED));
}

void
format_defaults_window(format_tree *ft, window *w)
{
	// Set without a test, and before the winlink and pane steps, which fill in ft->w only when it
	// is null.
	ft->w = w;
	format_add_layer(ft, format_fill<window, format_fill_window>, w,
	    &format_window_names);
}

static void
format_cb_window_stack_index(format_tree *ft, format_entry *fe)
{
	const winlink_stack &stack = ft->wl->session->lastw;
	// 0 means the link is not in lastw. Positions count from 1, so stack[0] gives 1 and stack[1]
	// gives 2.
	u_int idx = 0;
	for (u_int i = 0; i < stack.size(); i++) {
		if (stack[i] == ft->wl) {
			idx = i + 1;
			break;
		}
	}
	fe->value = xstrformat("%u", idx);
}

// The names of the sessions that show the window as their current one.
static std::string
format_window_active_sessions(format_tree *ft, u_int *n)
{
	std::string list;
	*n = 0;
	for (winlink *wl : ft->wl->window->winlinks) {
		// Links are compared, not windows, so a session that links the window twice is counted
		// once at most, through the link that is its current one.
		if (wl->session->curw == wl) {
			(*n)++;
			format_append(&list, wl->session->name);
		}
	}
	return list;
}

// The names of the clients whose current window is this one.
static std::string
format_window_active_clients(format_tree *ft, u_int *n)
{
	std::string list;
	*n = 0;
	window *w = ft->wl->window;
	for (client *c : clients) {
		session *s = c->session;
		// Here windows are compared, so a client counts whichever session or link it sees the
		// window through. A client with no session, or whose session has no current window, is
		// passed over.
		if (s != nullptr && s->curw != nullptr && s->curw->window == w) {
			(*n)++;
			format_append(&list, c->name);
		}
	}
	return list;
}

// A count and a list from one of the two functions above.
template <std::string (*names)(format_tree *, u_int *)>
static void
format_cb_count(format_tree *ft, format_entry *fe)
{
	u_int n;
	// The list is built and dropped. Sharing one function keeps the count and the list on the same
	// rule, at the price of a second walk when a format names both.
	names(ft, &n);
	fe->value = xstrformat("%u", n);
}

// The function is a template argument because a format_cb receives only the tree and the entry.
// Each instance is a plain function that can be stored as a callback.
template <std::string (*names)(format_tree *, u_int *)>
static void
format_cb_list(format_tree *ft, format_entry *fe)
{
	u_int n;
	format_join(fe, names(ft, &n));
}

static void
format_cb_window_linked_sessions_list(format_tree *ft, format_entry *fe)
{
	std::string list;
	// One name is added per link, so a session that links the window twice appears twice, in step
	// with window_linked_sessions, which counts links too.
	for (winlink *wl : ft->wl->window->winlinks)
		format_append(&list, wl->session->name);
	format_join(fe, list);
}

// The names format_fill_winlink may add.
static const format_names format_winlink_names = {
	"window_bigger", "window_offset_x", "window_offset_y",
	"window_index", "window_stack_index", "window_flags",
	"window_active", "window_active_sessions",
	"window_active_sessions_list", "window_active_clients",
	"window_active_clients_list", "window_start_flag", "window_end_flag",
	"window_marked_flag", "window_bell_flag", "window_activity_flag",
	"window_silence_flag", "window_last_flag", "window_linked",
	"window_linked_sessions_list", "window_linked_sessions",
};

static void
format_fill_winlink(format_tree *ft, winlink *wl)
{
	// In a lazy tree this is the client saved with the layer, so format_defaults has to handle the
	// client before the winlink for window_bigger to exist.
	client *c = ft->c;
	session *s = wl->session;
	window *w = wl->window;

	if (c != nullptr) {
		u_int ox, oy, sx, sy;
		bool bigger = tty_window_offset(&c->tty, &ox, &oy, &sx, &sy);
		format_add_number(ft, "window_bigger", bigger);
		// The offsets are added only when the window does not fit the client's view; otherwise
		// both names are absent, not 0.
		if (bigger) {
			format_add_number(ft, "window_offset_x", ox);
			format_add_number(ft, "window_offset_y", oy);
		}
	}

	format_add_number(ft, "window_index", wl->idx);
	format_add_cb(ft, "window_stack_index", format_cb_window_stack_index);
	format_add_text(ft, "window_flags", window_printable_flags(wl));
	format_add_number(ft, "window_active", wl == s->curw);
	format_add_cb(ft, "window_active_sessions",
	    format_cb_count<format_window_active_sessions>);
	format_add_cb(ft, "window_active_sessions_list",
	    format_cb_list<format_window_active_sessions>);
	format_add_cb(ft, "window_active_clients",
	    format_cb_count<format_window_active_clients>);
	format_add_cb(ft, "window_active_clients_list",
	    format_cb_list<format_window_active_clients>);

	// The empty test guards the dereference of begin(), and of rbegin() below. In a session with
	// one window both flags are 1.
	format_add_number(ft, "window_start_flag",
	    !s->windows.empty() && wl == s->windows.begin()->second);
	format_add_number(ft, "window_end_flag",
	    !s->windows.empty() && wl == s->windows.rbegin()->second);

	// marked_pane is compared only after server_check_marked has accepted it.
	format_add_number(ft, "window_marked_flag",
	    server_check_marked() && marked_pane.wl == wl);

	format_add_number(ft, "window_bell_flag", !!(wl->flags & WINLINK_BELL));
	format_add_number(ft, "window_activity_flag",
	    !!(wl->flags & WINLINK_ACTIVITY));
	format_add_number(ft, "window_silence_flag",
	    !!(wl->flags & WINLINK_SILENCE));
	// The front of lastw is the window left most recently, the one session_stack lists straight
	// after the current window.
	format_add_number(ft, "window_last_flag",
	    !s->lastw.empty() && wl == s->lastw.front());
	format_add_number(ft, "window_linked", session_is_linked(s, w));
	format_add_cb(ft, "window_linked_sessions_list",
	    format_cb_window_linked_sessions_list);
	// Links, not references: notifications and alerts hold references
	// of their own for a while.
	format_add_number(ft, "window_linked_sessions", w->winlinks.size());
}

static void
format_defaults_winlink(format_tree *ft, winlink *wl)
{
	if (ft->w == nullptr)
		ft->w = wl->window;
	ft->wl = wl;
	format_add_layer(ft, format_fill<winlink, format_fill_winlink>, wl,
	    &format_winlink_names);
}

// ---- Pane ----

// The sizes history_bytes counts: those of the grid's records as defined,
// packed (a line: two counts, a pointer, a count, a pointer and the flags),
// whatever our own records take in memory.
constexpr unsigned long long format_grid_entry_bytes = 5;
constexpr unsigned long long format_grid_cell_bytes = 40;
constexpr unsigned long long format_grid_line_bytes = 32;
// Only the entry size is tied to our own type. The cell and line sizes are fixed numbers, so a
// change to those records does not alter history_bytes.
static_assert(sizeof(grid_cell_entry) == format_grid_entry_bytes);

static void
format_cb_history_bytes(format_tree *ft, format_entry *fe)
{
	const grid *gd = ft->wp->base.grid;
	unsigned long long size = 0;
	// Lines below hsize are the history; the visible lines are not counted. Two history lines with
	// 80 entries each and no extended cells give 2 * 80 * 5 + 2 * 32 = 864, and one extended cell
	// adds 40. The constants are unsigned long long, so the products are computed in that width.
	for (u_int i = 0; i < gd->hsize; i++) {
		const grid_line *gl = grid_peek_line(gd, i);
		size += gl->cellsize() * format_grid_entry_bytes;
		size += gl->extdsize() * format_grid_cell_bytes;
	}
	size += gd->hsize * format_grid_line_bytes;
	fe->value = xstrformat("%llu", size);
}

// The choices of pane-border-status.
constexpr int format_pane_status_top = 1;
constexpr int format_pane_status_bottom = 2;

static int
format_pane_border_status(window_pane *wp)
{
	return (int)options_get_number(wp->window->options,
	    "pane-border-status");
}

static void
format_cb_pane_at_top(format_tree *ft, format_entry *fe)
{
	window_pane *wp = ft->wp;
	// A status line at the top takes row 0, so the topmost panes start at row 1. With the option
	// at top a pane with yoff 1 gives 1; with any other choice yoff must be 0.
	u_int top = format_pane_border_status(wp) == format_pane_status_top ? 1 : 0;
	fe->value = xstrformat("%d", wp->yoff == top);
}

static void
format_cb_pane_at_bottom(format_tree *ft, format_entry *fe)
{
	window_pane *wp = ft->wp;
	u_int sy = wp->window->sy;
	// A status line at the bottom takes the window's last row. In a window 24 rows high the limit
	// becomes 23, so a pane with yoff 12 and sy 11 is at the bottom; without the line it would
	// need sy 12.
	if (format_pane_border_status(wp) == format_pane_status_bottom)
		sy--;
	fe->value = xstrformat("%d", wp->yoff + wp->sy == sy);
}

static void
format_cb_pane_in_mode(format_tree *ft, format_entry *fe)
{
	// This is the number of modes on the pane, not a flag: two stacked modes give "2". A format
	// that tests it for truth works the same with any count above zero.
	fe->value = xstrformat("%zu", ft->wp->modes.size());
}

static void
format_cb_start_command(format_tree *ft, format_entry *fe)
{
	fe->value = cmd_stringify_argv(ft->wp->argv);
}

static void
format_cb_current_command(format_tree *ft, format_entry *fe)
{
	window_pane *wp = ft->wp;
	// A pane with no shell gets no value, so the name expands to empty text.
	if (wp->shell.empty())
		return;

	std::string cmd = osdep_get_name(wp->fd, wp->tty);
	// The name falls back in steps: the process on the terminal, then the command the pane was
	// started with, then its shell. The second step borrows another callback, which writes to this
	// same entry; value_or reads that back, and the assignment at the end replaces it.
	if (cmd.empty()) {
		format_cb_start_command(ft, fe);
		cmd = fe->value.value_or("");
		if (cmd.empty())
			cmd = wp->shell;
	}
	fe->value = parse_window_name(cmd);
}

static void
format_cb_current_path(format_tree *ft, format_entry *fe)
{
	std::string cwd = osdep_get_cwd(ft->wp->fd);
	// When the directory cannot be had the entry stays without a value and expands to empty text.
	if (!cwd.empty())
		fe->value = cwd;
}

static void
format_cb_cursor_character(format_tree *ft, format_entry *fe)
{
	window_pane *wp = ft->wp;
	grid_cell gc;
	grid_view_get_cell(wp->base.grid, wp->base.cx, wp->base.cy, &gc);
	// A padding cell holds no character of its own, being the rest of a wide character to its
	// left, so it gives no value. The length is passed because the cell's bytes are not a
	// terminated string.
	if (~gc.flags & GRID_FLAG_PADDING) {
		fe->value = std::string((const char *)gc.data.data,
		    gc.data.size);
	}
}

static void
format_cb_pane_tabs(format_tree *ft, format_entry *fe)
{
	const screen *s = &ft->wp->base;
	std::string list;
	// The loop stops at the shorter of the tab list and the screen width. Columns count from 0, so
	// stops at 8 and 16 give "8,16".
	for (u_int i = 0; i < s->tabs.size() && i < screen_size_x(s); i++) {
		if (s->tabs[i])
			format_append(&list, xstrformat("%u", i));
	}
	format_join(fe, list);
}

// The names format_fill_pane may add, besides those of a pane's mode.
static const format_names format_pane_names = {
	"history_size", "history_limit", "history_bytes", "pane_index",
	"pane_width", "pane_height", "pane_title", "pane_path", "pane_id",
	"pane_active", "pane_input_off", "pane_pipe", "pane_dead_status",
	"pane_dead", "pane_marked", "pane_marked_set", "pane_left",
	"pane_top", "pane_right", "pane_bottom", "pane_at_left",
	"pane_at_top", "pane_at_right", "pane_at_bottom", "pane_mode",
	"pane_in_mode", "pane_synchronized", "pane_search_string",
	"pane_tty", "pane_pid", "pane_start_command", "pane_current_command",
	"pane_current_path", "cursor_x", "cursor_y", "cursor_character",
	"scroll_region_upper", "scroll_region_lower", "alternate_on",
	"alternate_saved_x", "alternate_saved_y", "cursor_flag",
	"insert_flag", "keypad_cursor_flag", "keypad_flag", "wrap_flag",
	"origin_flag", "mouse_any_flag", "mouse_standard_flag",
	"mouse_button_flag", "mouse_all_flag", "mouse_utf8_flag",
	"mouse_sgr_flag", "pane_tabs",
};

static void
format_fill_pane(format_tree *ft, window_pane *wp)
{
	// Screen values below come from wp->base, whether or not a mode is on; what a mode has to tell
	// is added by its own formats hook.
	const screen *s = &wp->base;
	const grid *gd = s->grid;

	format_add_number(ft, "history_size", gd->hsize);
	format_add_number(ft, "history_limit", gd->hlimit);
	format_add_cb(ft, "history_bytes", format_cb_history_bytes);

	u_int idx;
	// A pane must be in its window's list. One that is not means the object model is broken, which
	// is treated as fatal, so do not describe a pane that has been taken out of its window.
	if (window_pane_index(wp, &idx) != 0)
		fatalx("index not found");
	format_add_number(ft, "pane_index", idx);

	format_add_number(ft, "pane_width", wp->sx);
	format_add_number(ft, "pane_height", wp->sy);
	format_add_text(ft, "pane_title", s->title);
	if (s->path.has_value())
		format_add_text(ft, "pane_path", *s->path);
	format_add(ft, "pane_id", "%%%u", wp->id);
	format_add_number(ft, "pane_active", wp == wp->window->active);
	format_add_number(ft, "pane_input_off", !!(wp->flags & PANE_INPUTOFF));
	format_add_number(ft, "pane_pipe", wp->pipe_fd != -1);

	int status = wp->status;
	// The exit code has meaning only for a process that exited by itself. One killed by a signal,
	// or whose status has not arrived, leaves pane_dead_status absent.
	if ((wp->flags & PANE_STATUSREADY) && WIFEXITED(status))
		format_add_number(ft, "pane_dead_status", WEXITSTATUS(status));
	// An empty pane is reported as not dead whatever its descriptor; for the others a descriptor
	// of -1 means dead.
	if (wp->flags & PANE_EMPTY)
		format_add_text(ft, "pane_dead", "0");
	else
		format_add_number(ft, "pane_dead", wp->fd == -1);

	// pane_marked_set is the same for every pane, as it tells whether there is a mark at all;
	// pane_marked is 1 for the marked pane alone.
	bool marked = server_check_marked();
	format_add_number(ft, "pane_marked", marked && marked_pane.wp == wp);
	format_add_number(ft, "pane_marked_set", marked);

	format_add_number(ft, "pane_left", wp->xoff);
	format_add_number(ft, "pane_top", wp->yoff);
	// Right and bottom are the last cells inside the pane: xoff 0 and sx 80 give 79. The
	// pane_at_right test below uses the column after it, 80, which equals the width of an
	// 80-column window.
	format_add_number(ft, "pane_right", wp->xoff + wp->sx - 1);
	format_add_number(ft, "pane_bottom", wp->yoff + wp->sy - 1);
	format_add_number(ft, "pane_at_left", wp->xoff == 0);
	format_add_cb(ft, "pane_at_top", format_cb_pane_at_top);
	format_add_number(ft, "pane_at_right",
	    wp->xoff + wp->sx == wp->window->sx);
	format_add_cb(ft, "pane_at_bottom", format_cb_pane_at_bottom);

	if (!wp->modes.empty()) {
		// The front entry is the mode in use, and the pane keeps ownership of it. The hook may add
		// names that are not in format_pane_names, which is why format_defaults_pane gives no set
		// of names for a pane in a mode.
		window_mode_entry *wme = wp->modes.front().get();
		format_add_text(ft, "pane_mode", wme->mode->name);
		if (wme->mode->formats != nullptr)
			wme->mode->formats(wme, ft);
	}
	format_add_cb(ft, "pane_in_mode", format_cb_pane_in_mode);

	// A window option, so all panes of one window report the same value.
	format_add_number(ft, "pane_synchronized",
	    !!options_get_number(wp->window->options, "synchronize-panes"));
	if (!wp->searchstr.empty())
		format_add_text(ft, "pane_search_string", wp->searchstr);

	format_add_text(ft, "pane_tty", wp->tty);
	format_add(ft, "pane_pid", "%ld", (long)wp->pid);
	format_add_cb(ft, "pane_start_command", format_cb_start_command);
	format_add_cb(ft, "pane_current_command", format_cb_current_command);
	format_add_cb(ft, "pane_current_path", format_cb_current_path);

	format_add_number(ft, "cursor_x", s->cx);
	format_add_number(ft, "cursor_y", s->cy);
	format_add_cb(ft, "cursor_character", format_cb_cursor_character);
	format_add_number(ft, "scroll_region_upper", s->rupper);
	format_add_number(ft, "scroll_region_lower", s->rlower);

	format_add_number(ft, "alternate_on", wp->saved_grid != nullptr);
	// UINT_MAX when nothing was saved.
	format_add_number(ft, "alternate_saved_x", wp->saved_cx);
	format_add_number(ft, "alternate_saved_y", wp->saved_cy);

	// The flags are single bits of this word, and !! makes each show as 0 or 1 instead of the
	// bit's own value.
	int mode = s->mode;
	format_add_number(ft, "cursor_flag", !!(mode & MODE_CURSOR));
	format_add_number(ft, "insert_flag", !!(mode & MODE_INSERT));
	format_add_number(ft, "keypad_cursor_flag",
	    !!(mode & MODE_KEYPAD_CURSOR));
	format_add_number(ft, "keypad_flag", !!(mode & MODE_KEYPAD));
	format_add_number(ft, "wrap_flag", !!(mode & MODE_WRAP));
	format_add_number(ft, "origin_flag", !!(mode & MODE_ORIGIN));

	format_add_number(ft, "mouse_any_flag", !!(mode & MODE_MOUSE_ANY));
	format_add_number(ft, "mouse_standard_flag",
	    !!(mode & MODE_MOUSE_STANDARD));
	format_add_number(ft, "mouse_button_flag",
	    !!(mode & MODE_MOUSE_BUTTON));
	format_add_number(ft, "mouse_all_flag", !!(mode & MODE_MOUSE_ALL));
	format_add(ft, "mouse_utf8_flag", "%d", !!(mode & MODE_MOUSE_UTF8));
	format_add_number(ft, "mouse_sgr_flag", !!(mode & MODE_MOUSE_SGR));

	format_add_cb(ft, "pane_tabs", format_cb_pane_tabs);
}

void
format_defaults_pane(format_tree *ft, window_pane *wp)
{
	// Called alone, this adds no window variables, but setting ft->w lets format_find_option
	// search the window's options as well as the pane's.
	if (ft->w == nullptr)
		ft->w = wp->window;
	ft->wp = wp;
	// A null set means the layer may give any name: format_lookup cannot skip it and
	// format_add_entry does not check it. The choice is made when the layer is added, so a lazy
	// tree should be expanded before the pane's modes change.
	format_add_layer(ft, format_fill<window_pane, format_fill_pane>, wp,
	    wp->modes.empty() ? &format_pane_names : nullptr);
}

// ---- Paste buffer ----

void
format_defaults_paste_buffer(format_tree *ft, paste_buffer *pb)
{
	size_t size;
	// Called for the size alone. These variables are added at once and not as a layer, and their
	// text is copied, so the tree does not hold on to pb.
	paste_buffer_data(pb, &size);
	format_add(ft, "buffer_size", "%zu", size);
	format_add_text(ft, "buffer_name", paste_buffer_name(pb));
	timeval tv = { paste_buffer_created(pb), 0 };
	format_add_tv(ft, "buffer_created", &tv);
	format_add_text(ft, "buffer_sample", paste_make_sample(pb));
}

// ---- Everything ----

void
format_defaults(format_tree *ft, client *c, session *s, winlink *wl,
    window_pane *wp)
{
	if (format_logging(ft)) {
		if (c != nullptr)
			format_log(ft, "format_defaults", "c=%s",
			    c->name.c_str());
		else
			format_log(ft, "format_defaults", "c=none");
		if (s != nullptr)
			format_log(ft, "format_defaults", "s=$%u", s->id);
		else
			format_log(ft, "format_defaults", "s=none");
		if (wl != nullptr)
			format_log(ft, "format_defaults", "wl=%u w=@%u",
			    (u_int)wl->idx, wl->window->id);
		else
			format_log(ft, "format_defaults", "wl=none");
		if (wp != nullptr)
			format_log(ft, "format_defaults", "wp=%%%u", wp->id);
		else
			format_log(ft, "format_defaults", "wp=none");
		// A mismatch is allowed and only logged: client_session then names the client's own
		// session while the session variables describe s.
		if (c != nullptr && s != nullptr && c->session != s)
			format_log(ft, "format_defaults",
			    "session does not match");
	}

	// These three tell what the caller passed, so they must come before the gaps are filled in
	// below. Given only a client, session_format is 0 even though the session variables are then
	// added.
	format_add_number(ft, "session_format", s != nullptr);
	format_add_number(ft, "window_format", wl != nullptr);
	format_add_number(ft, "pane_format", wp != nullptr);

	// Each gap is filled from the object before it, so the order cannot change: client to session,
	// session to current window, window to active pane. format_loop_sessions relies on this,
	// passing a session alone and getting its current window and active pane. A null at one step
	// leaves the later ones null unless the caller gave them.
	if (s == nullptr && c != nullptr)
		s = c->session;
	if (wl == nullptr && s != nullptr)
		wl = s->curw;
	if (wp == nullptr && wl != nullptr)
		wp = wl->window->active;

	// The client goes first so that the session can replace the one it sets and the winlink can
	// see ft->c. In a lookup later layers are tried first, so where two give the same name the
	// later one wins.
	if (c != nullptr)
		format_defaults_client(ft, c);
	if (s != nullptr)
		format_defaults_session(ft, s);
	if (wl != nullptr) {
		format_defaults_window(ft, wl->window);
		format_defaults_winlink(ft, wl);
	}
	if (wp != nullptr)
		format_defaults_pane(ft, wp);
}

void
format_defaults_state(format_tree *ft, client *c, cmd_find_state *fs)
{
	// A null state, or one that no longer holds, is dropped whole and the objects are worked out
	// from the client.
	if (fs != nullptr && cmd_find_valid_state(fs))
		format_defaults(ft, c, fs->s, fs->wl, fs->wp);
	else
		format_defaults(ft, c, nullptr, nullptr, nullptr);
}

format_tree *
format_create_from_state(cmdq_item *item, client *c, cmd_find_state *fs)
{
	// The tree's owner is the item's client, which can differ from c, the client being described.
	// Only the owner is referenced; the other objects are plain pointers that callbacks follow
	// later, so the tree must not outlive them. The caller releases it with format_free.
	format_tree *ft = format_create(cmdq_get_client(item), item,
	    FORMAT_TAG_NONE, 0);
	format_defaults_state(ft, c, fs);
	return ft;
}

std::string
format_single_from_state(cmdq_item *item, std::string_view fmt, client *c,
    cmd_find_state *fs)
{
	format_tree *ft = format_create_from_state(item, c, fs);
	std::string expanded = format_expand(ft, fmt);
	// The result is a string of its own, so the tree can go before it is returned. Freeing also
	// gives up the reference to the owner client.
	format_free(ft);
	return expanded;
}
