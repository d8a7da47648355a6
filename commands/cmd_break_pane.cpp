/*
 * Moves a pane out of its window into a new window of its own, linked into the target session. The
 * refusals come before the first change, so a refused break leaves the layout as it was. The pane
 * then leaves the old window's list and layout and joins a fresh window, which is named, laid out
 * and attached to the session. Redraws and the optional printed text follow once the new window
 * has its index.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/layout.h"
#include "server/names.h"
#include "server/options.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <algorithm>

// What -P prints when -F gives no template.
static constexpr const char *BREAK_PANE_TEMPLATE =
    "#{session_name}:#{window_index}.#{pane_index}";

static cmd_retval cmd_break_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_break_pane_entry = {
	.name = "break-pane",
	.alias = "breakp",

	.args = { "dPF:n:s:t:", 0, 0 },
	.usage = "[-dP] [-F format] [-n window-name] [-s src-pane] [-t dst-window]",

	.source = { 's', CMD_FIND_PANE, 0 },
	.target = { 't', CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX },

	.flags = 0,
	.exec = cmd_break_pane_exec,
};

static cmd_retval
cmd_break_pane_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *source = cmdq_get_source(item);
	cmd_find_state *target = cmdq_get_target(item);
	client *tc = cmd_find_client(item, nullptr, true);
	session *src_s = source->s;
	session *dst_s = target->s;
	window_pane *wp = source->wp;
	window *w = source->wl->window;
	int idx = target->idx;

	// An idx of -1 means that no index was asked for, so there is nothing to collide with.
	if (idx != -1 && winlink_find_by_index(&dst_s->windows, idx) !=
	    nullptr) {
		cmdq_error(item, "index %d already in use", idx);
		return CMD_RETURN_ERROR;
	}
	// Taking the only pane would leave the old window empty.
	if (window_count_panes(w) == 1) {
		cmdq_error(item, "can't break with only one pane");
		return CMD_RETURN_ERROR;
	}

	server_unzoom_window(w);
	// wp is still in w->panes during this call and is erased only after it, so the callee can see
	// the pane's place among its neighbours.
	window_lost_pane(w, wp);
	std::erase(w->panes, wp);
	layout_close_pane(wp);

	// From here on w is the new window, made in the old one's size; the old one is reached only
	// through source->wl.
	w = window_create(w->sx, w->sy, w->xpixel, w->ypixel);
	// The pane's options inherit from its window's, so their parent has to change along with the
	// window.
	options_set_parent(wp->options, w->options);
	wp->flags |= PANE_STYLECHANGED;
	w->panes.push_back(wp);
	wp->window = w;
	window_set_active_pane(w, wp, 0);
	w->latest = tc;

	if (args_has(a, 'n')) {
		std::string name = format_single(item, args_get(a, 'n'), tc,
		    dst_s, nullptr, nullptr);
		window_set_name(w, name.c_str());
		// Without this, automatic renaming could replace the name the user gave.
		options_set_number(w->options, "automatic-rename", 0);
	} else
		w->name = default_window_name(w);

	layout_init(w, wp);
	wp->flags |= PANE_CHANGED;

	// No index was asked for, so base-index is folded into a negative number, which cannot be
	// mistaken for a real index: base 0 gives -1, base 1 gives -2.
	if (idx == -1)
		idx = -1 - (int)options_get_number(dst_s->options,
		    "base-index");
	winlink *wl = session_attach(dst_s, w, idx, nullptr);
	if (!args_has(a, 'd')) {
		session_select(dst_s, wl->idx);
		cmd_find_from_session(cmdq_get_current(item), dst_s, 0);
	}

	server_redraw_session(src_s);
	if (src_s != dst_s) {
		server_redraw_session(dst_s);
		server_status_session_group(src_s);
	}
	server_status_session_group(dst_s);

	if (args_has(a, 'P')) {
		const char *tmpl = args_get(a, 'F');
		if (tmpl == nullptr)
			tmpl = BREAK_PANE_TEMPLATE;
		std::string cp = format_single(item, tmpl, tc, dst_s, wl, wp);
		cmdq_print(item, "%s", cp.c_str());
	}
	return CMD_RETURN_NORMAL;
}
