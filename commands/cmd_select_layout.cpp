/*
 * Changes the layout of a window for three commands that share one exec function. The exec
 * function unzooms the window and swaps its saved layout for a dump of the current one, then the
 * apply function picks one action and reports the outcome as a number. Sizes, redraw and
 * notification follow only when a layout was set.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/layout.h"
#include "server/notify.h"
#include "server/resize.h"
#include "server/server_fn.h"
#include "server/window.h"

#include <string>
#include <utility>

static cmd_retval cmd_select_layout_exec(cmd *, cmdq_item *);

const cmd_entry cmd_next_layout_entry = {
	.name = "next-layout",
	.alias = "nextl",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_select_layout_exec,
};

const cmd_entry cmd_previous_layout_entry = {
	.name = "previous-layout",
	.alias = "prevl",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-window]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_select_layout_exec,
};

const cmd_entry cmd_select_layout_entry = {
	.name = "select-layout",
	.alias = "selectl",

	.args = { "Enopt:", 0, 1 },
	.usage = "[-Enop] [-t target-pane] [layout-name]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_select_layout_exec,
};

// Applies the layout asked for; 1 when the layout was set, 0 when nothing
// was asked for, -1 on an error (reported).
static int
cmd_select_layout_apply(cmd *self, cmdq_item *item, window *w,
    window_pane *wp, const std::string &oldlayout)
{
	args *a = self->args.get();

	// The entry decides for next-layout and previous-layout, the flags for select-layout. Next is
	// tested first, so -n wins over -p.
	bool next = self->entry == &cmd_next_layout_entry || args_has(a, 'n');
	bool previous = self->entry == &cmd_previous_layout_entry ||
	    args_has(a, 'p');
	if (next) {
		layout_set_next(w);
		return 1;
	}
	if (previous) {
		layout_set_previous(w);
		return 1;
	}

	if (args_has(a, 'E')) {
		layout_spread_out(wp);
		return 1;
	}

	// With -o an argument is not looked up as a layout name but goes straight to layout_parse.
	// Without an argument the last layout is used again; if that is -1, the code falls through and
	// returns 0.
	if (!args_has(a, 'o')) {
		int layout = a->argc == 0 ? w->lastlayout :
		    layout_set_lookup(a->argv[0].c_str());
		if (layout != -1) {
			layout_set_select(w, (u_int)layout);
			return 1;
		}
	}

	const char *layoutname = nullptr;
	// An argument that is not a known name is tried as a layout description, and it takes priority
	// over the saved layout even with -o.
	if (a->argc != 0)
		layoutname = a->argv[0].c_str();
	else if (args_has(a, 'o') && !oldlayout.empty())
		layoutname = oldlayout.c_str();
	if (layoutname == nullptr)
		return 0;

	if (layout_parse(w, layoutname) == -1) {
		cmdq_error(item, "can't set layout: %s", layoutname);
		return -1;
	}
	return 1;
}

static cmd_retval
cmd_select_layout_exec(cmd *self, cmdq_item *item)
{
	cmd_find_state *target = cmdq_get_target(item);
	window *w = target->wl->window;
	window_pane *wp = target->wp;

	// Comes before the dump below, so that the saved layout describes all the panes and not the
	// zoomed state.
	server_unzoom_window(w);

	// The layout before this command becomes the one -o goes back to;
	// the one kept so far is what -o applies now.
	std::string oldlayout = std::exchange(w->old_layout,
	    layout_dump(w->layout_root));

	switch (cmd_select_layout_apply(self, item, w, wp, oldlayout)) {
	case -1:
		// Puts the earlier layout back, so a failed command does not use up what -o can return to.
		// When nothing was asked for, the new dump stays.
		w->old_layout = std::move(oldlayout);
		return CMD_RETURN_ERROR;
	case 0:
		return CMD_RETURN_NORMAL;
	}

	recalculate_sizes();
	server_redraw_window(w);
	notify_window("window-layout-changed", w);
	return CMD_RETURN_NORMAL;
}
