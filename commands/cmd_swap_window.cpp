/*
 * Exchanges the windows behind two winlinks while the links keep their own sessions and indexes:
 * links 1 to X and 2 to Y become 1 to Y and 2 to X. Each window's list of links is updated along
 * with the pointer, and session groups are synchronized and sizes recalculated afterwards.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/resize.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"

#include <algorithm>

static cmd_retval cmd_swap_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_swap_window_entry = {
	.name = "swap-window",
	.alias = "swapw",

	.args = { "ds:t:", 0, 0 },
	.usage = "[-d] [-s src-window] [-t dst-window]",

	.source = { 's', CMD_FIND_WINDOW, CMD_FIND_DEFAULT_MARKED },
	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = 0,
	.exec = cmd_swap_window_exec,
};

// Moves wl from its window's list of links to the end of w's.
static void
cmd_swap_window_relink(winlink *wl, window *w)
{
	// Must come first, while wl->window still names the old window.
	std::erase(wl->window->winlinks, wl);
	wl->window = w;
	w->winlinks.push_back(wl);
}

static cmd_retval
cmd_swap_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *source = cmdq_get_source(item);
	cmd_find_state *target = cmdq_get_target(item);
	session *src = source->s;
	session *dst = target->s;
	winlink *wl_src = source->wl;
	winlink *wl_dst = target->wl;

	session_group *sg_src = session_group_contains(src);
	session_group *sg_dst = session_group_contains(dst);
	// The null test matters: two ungrouped sessions would otherwise compare equal and be refused.
	if (src != dst && sg_src != nullptr && sg_src == sg_dst) {
		cmdq_error(item, "can't move window, sessions are grouped");
		return CMD_RETURN_ERROR;
	}

	if (wl_dst->window == wl_src->window)
		return CMD_RETURN_NORMAL;

	// Kept because the first relink overwrites wl_src->window.
	window *w_src = wl_src->window;
	cmd_swap_window_relink(wl_src, wl_dst->window);
	cmd_swap_window_relink(wl_dst, w_src);

	if (args_has(a, 'd')) {
		// The indexes still fit, as the swap changed windows and not links.
		session_select(dst, wl_dst->idx);
		if (src != dst)
			session_select(src, wl_src->idx);
	}

	session_group_synchronize_from(src);
	server_redraw_session_group(src);
	if (src != dst) {
		session_group_synchronize_from(dst);
		server_redraw_session_group(dst);
	}
	recalculate_sizes();
	return CMD_RETURN_NORMAL;
}
