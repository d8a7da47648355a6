#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_select_pane.h"
#include "commands/format.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/screen.h"
#include "terminal/style.h"
#include "terminal/tty.h"

static cmd_retval cmd_select_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_last_pane_entry = {
	.name = "last-pane",
	.alias = "lastp",

	.args = { "det:Z", 0, 0 },
	.usage = "[-deZ] [-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_select_pane_exec,
};

const cmd_entry cmd_select_pane_entry = {
	.name = "select-pane",
	.alias = "selectp",

	.args = { "DdegLlMmP:RT:t:UZ", 0, 0 },
	.usage = "[-DdeLlMmRUZ] [-T title] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_select_pane_exec,
};

// After the active pane of w changed: clients showing w redraw its borders
// (or everything, when their terminal shows only part of it), and clients
// whose session has w redraw their status line.
static void
cmd_select_pane_redraw(window *w)
{
	for (client *c : clients) {
		session *s = c->session;
		if (s == nullptr || (c->flags & CLIENT_CONTROL))
			continue;
		bool shows = s->curw != nullptr && s->curw->window == w;
		if (shows && tty_window_bigger(&c->tty)) {
			server_redraw_client(c);
			continue;
		}
		if (shows)
			c->flags |= CLIENT_REDRAW_BORDERS;
		if (session_has(s, w))
			c->flags |= CLIENT_REDRAW_STATUS;
	}
}

// Makes wp the active pane of wl's window, keeping the zoom with -Z. True
// when the active pane changed.
static bool
cmd_select_pane_activate(args *a, cmdq_item *item, winlink *wl,
    window_pane *wp)
{
	window *w = wl->window;

	if (window_push_zoom(w, args_has(a, 'Z') ? 1 : 0))
		server_redraw_window(w);
	window_redraw_active_switch(w, wp);
	bool changed = window_set_active_pane(w, wp, 1) != 0;
	if (changed) {
		cmd_find_from_winlink_pane(cmdq_get_current(item), wl, wp, 0);
		cmd_select_pane_redraw(w);
	}
	if (window_pop_zoom(w))
		server_redraw_window(w);
	return changed;
}

// The window's last pane; without one, in a window of two, the other pane.
static window_pane *
cmd_select_pane_last(window *w)
{
	if (w->last != nullptr)
		return w->last;
	if (window_count_panes(w) != 2)
		return nullptr;
	return w->panes[0] == w->active ? w->panes[1] : w->panes[0];
}

static void
cmd_select_pane_redraw_marked(window_pane *wp)
{
	if (wp == nullptr)
		return;
	wp->flags |= PANE_REDRAW | PANE_STYLECHANGED;
	server_redraw_window_borders(wp->window);
	server_status_window(wp->window);
}

// -m marks the pane (or clears the mark when it is the marked one), -M
// clears the mark.
static void
cmd_select_pane_mark(args *a, session *s, winlink *wl, window_pane *wp)
{
	if (args_has(a, 'm') && !window_pane_visible(wp))
		return;

	window_pane *was = server_check_marked() ? marked_pane.wp : nullptr;
	if (args_has(a, 'M') || server_is_marked(s, wl, wp))
		server_clear_marked();
	else
		server_set_marked(s, wl, wp);

	cmd_select_pane_redraw_marked(was);
	cmd_select_pane_redraw_marked(marked_pane.wp);
}

// The neighbour in the direction asked for, looked for in the real layout
// of a zoomed window; wp itself when no direction is asked for, null when
// there is no neighbour that way.
static window_pane *
cmd_select_pane_direction(args *a, window *w, window_pane *wp)
{
	window_pane *(*find)(window_pane *);
	if (args_has(a, 'L'))
		find = window_pane_find_left;
	else if (args_has(a, 'R'))
		find = window_pane_find_right;
	else if (args_has(a, 'U'))
		find = window_pane_find_up;
	else if (args_has(a, 'D'))
		find = window_pane_find_down;
	else
		return wp;

	if (window_push_zoom(w, 1))
		server_redraw_window(w);
	wp = find(wp);
	if (window_pop_zoom(w))
		server_redraw_window(w);
	return wp;
}

static cmd_retval
cmd_select_pane_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	client *c = cmdq_get_client(item);
	session *s = target->s;
	winlink *wl = target->wl;
	window *w = wl->window;
	window_pane *wp = target->wp;

	if (cmd_is(self, cmd_last_pane_entry) || args_has(a, 'l')) {
		window_pane *lastwp = cmd_select_pane_last(w);
		if (lastwp == nullptr) {
			cmdq_error(item, "no last pane");
			return CMD_RETURN_ERROR;
		}
		if (args_has(a, 'e'))
			lastwp->flags &= ~PANE_INPUTOFF;
		else if (args_has(a, 'd'))
			lastwp->flags |= PANE_INPUTOFF;
		else
			cmd_select_pane_activate(a, item, wl, lastwp);
		return CMD_RETURN_NORMAL;
	}

	if (args_has(a, 'm') || args_has(a, 'M')) {
		cmd_select_pane_mark(a, s, wl, wp);
		return CMD_RETURN_NORMAL;
	}

	if (args_has(a, 'P') || args_has(a, 'g')) {
		const char *style = args_get(a, 'P');
		if (style != nullptr) {
			if (options_set_style(wp->options, "window-style", false,
			    style) == nullptr) {
				cmdq_error(item, "bad style: %s", style);
				return CMD_RETURN_ERROR;
			}
			options_set_style(wp->options, "window-active-style",
			    false, style);
			wp->flags |= PANE_REDRAW | PANE_STYLECHANGED;
		}
		if (args_has(a, 'g')) {
			cmdq_print(item, "%s", style_tostring(options_get_style(
			    wp->options, "window-style")));
		}
		return CMD_RETURN_NORMAL;
	}

	wp = cmd_select_pane_direction(a, w, wp);
	if (wp == nullptr)
		return CMD_RETURN_NORMAL;

	if (args_has(a, 'e')) {
		wp->flags &= ~PANE_INPUTOFF;
		return CMD_RETURN_NORMAL;
	}
	if (args_has(a, 'd')) {
		wp->flags |= PANE_INPUTOFF;
		return CMD_RETURN_NORMAL;
	}

	if (args_has(a, 'T')) {
		std::string title = format_single(item, args_get(a, 'T'), c, s,
		    wl, wp);
		if (screen_set_title(&wp->base, title))
			server_status_window(w);
	}

	if (wp == w->active)
		return CMD_RETURN_NORMAL;
	if (!cmd_select_pane_reveal(item, wp))
		return CMD_RETURN_ERROR;
	if (cmd_select_pane_activate(a, item, wl, wp)) {
		cmd_find_state *current = cmdq_get_current(item);
		cmdq_insert_hook(s, item, current, "after-select-pane");
	}
	return CMD_RETURN_NORMAL;
}
