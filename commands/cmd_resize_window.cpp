/*
 * Works out a new size for the target window, marks the window as manually sized and resizes it.
 * The size starts as the current one, is replaced by -x and -y, then changed by one direction, and
 * is last handed to the largest or smallest size calculation for -A or -a. Any parse error returns
 * before the window is touched.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/options.h"
#include "server/resize.h"
#include "server/window.h"

#include <bsd/stdlib.h>

#include <climits>
#include <string>

static cmd_retval cmd_resize_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_resize_window_entry = {
	.name = "resize-window",
	.alias = "resizew",

	.args = { "aADLRt:Ux:y:", 0, 1 },
	.usage = "[-aADLRU] [-x width] [-y height] [-t target-window] [adjustment]",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_resize_window_exec,
};

static cmd_retval
cmd_resize_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	window *w = target->wl->window;
	const char *errstr;
	std::string cause;

	u_int adjust = 1;
	if (a->argc != 0) {
		adjust = (u_int)strtonum(a->argv[0].c_str(), 1, INT_MAX,
		    &errstr);
		if (errstr != nullptr) {
			cmdq_error(item, "adjustment %s", errstr);
			return CMD_RETURN_ERROR;
		}
	}

	u_int sx = w->sx, sy = w->sy;
	if (args_has(a, 'x')) {
		sx = (u_int)args_strtonum(a, 'x', WINDOW_MINIMUM,
		    WINDOW_MAXIMUM, &cause);
		if (!cause.empty()) {
			cmdq_error(item, "width %s", cause.c_str());
			return CMD_RETURN_ERROR;
		}
	}
	if (args_has(a, 'y')) {
		sy = (u_int)args_strtonum(a, 'y', WINDOW_MINIMUM,
		    WINDOW_MAXIMUM, &cause);
		if (!cause.empty()) {
			cmdq_error(item, "height %s", cause.c_str());
			return CMD_RETURN_ERROR;
		}
	}

	// Shrinking by more than the size is ignored, not cut to a minimum: 80 columns with -L 100
	// stay 80, since the unsigned result would wrap.
	if (args_has(a, 'L')) {
		if (sx >= adjust)
			sx -= adjust;
	} else if (args_has(a, 'R'))
		sx += adjust;
	else if (args_has(a, 'U')) {
		if (sy >= adjust)
			sy -= adjust;
	} else if (args_has(a, 'D'))
		sy += adjust;

	// Stays -1 unless -A or -a supplies pixel sizes.
	int xpixel = -1, ypixel = -1;
	u_int xp, yp;
	if (args_has(a, 'A') || args_has(a, 'a')) {
		int type = args_has(a, 'A') ? WINDOW_SIZE_LARGEST :
		    WINDOW_SIZE_SMALLEST;
		default_window_size(cmdq_get_client(item), target->s, w, &sx,
		    &sy, &xp, &yp, type);
		xpixel = (int)xp;
		ypixel = (int)yp;
	}

	// Also set for -A and -a, so their result is a one-time choice and not a lasting mode.
	options_set_number(w->options, "window-size", WINDOW_SIZE_MANUAL);
	resize_window(w, sx, sy, xpixel, ypixel);
	return CMD_RETURN_NORMAL;
}
