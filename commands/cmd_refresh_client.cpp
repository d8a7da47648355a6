/*
 * Acts on the client that -t names in one of four ways: it pans the client's view of its window,
 * queries the terminal's selection, sets a control client's size and flags, or forces a redraw.
 * The exec function tests the options in that order and the first group that matches ends the
 * command, so -L with -S only pans. The pan position is kept in the client between runs, so
 * repeated commands add up. An adjustment is read only when panning.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_queue.h"
#include "server/resize.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "terminal/tty.h"

#include <bsd/stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>

static cmd_retval cmd_refresh_client_exec(cmd *, cmdq_item *);

const cmd_entry cmd_refresh_client_entry = {
	.name = "refresh-client",
	.alias = "refresh",

	.args = { "cC:DF:lLRSt:U", 0, 1 },
	.usage = "[-cDlLRSU] [-C XxY] [-F flags] [-t target-client] [adjustment]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_refresh_client_exec,
};

// The flags a control client asks for, comma-separated; words it does not
// know are left alone.
static void
cmd_refresh_client_control_flags(client *tc, std::string_view flags)
{
	// Cuts one word off the front per turn. With "x,no-output", end is 1, two characters are
	// dropped and "no-output" is left for the next turn. Flags are only added here, so leaving a
	// word out does not clear its flag.
	while (!flags.empty()) {
		size_t end = flags.find(',');
		std::string_view word = flags.substr(0, end);
		if (word == "no-output")
			tc->flags |= CLIENT_NO_OUTPUT;
		if (end == std::string_view::npos)
			break;
		flags.remove_prefix(end + 1);
	}
}

// A control client's size, "80,24" or "80x24"; false after reporting why not.
static bool
cmd_refresh_client_size(cmdq_item *item, const char *size, u_int *sx,
    u_int *sy)
{
	// For "80x24" the first scan stops after storing 80 and returns 1, so the second scan starts
	// again and fills both numbers.
	if (sscanf(size, "%u,%u", sx, sy) != 2 &&
	    sscanf(size, "%ux%u", sx, sy) != 2) {
		cmdq_error(item, "bad size argument");
		return false;
	}
	if (*sx < WINDOW_MINIMUM || *sx > WINDOW_MAXIMUM ||
	    *sy < WINDOW_MINIMUM || *sy > WINDOW_MAXIMUM) {
		cmdq_error(item, "size too small or too big");
		return false;
	}
	return true;
}

static cmd_retval
cmd_refresh_client_pan(cmd *self, cmdq_item *item, client *tc)
{
	const args *a = self->args.get();

	u_int adjust = 1;
	if (!a->argv.empty()) {
		const char *errstr;
		// The upper limit of INT_MAX makes the result fit a u_int. On failure errstr is set and
		// the value must not be used.
		adjust = (u_int)strtonum(a->argv[0].c_str(), 1, INT_MAX,
		    &errstr);
		if (errstr != nullptr) {
			cmdq_error(item, "adjustment %s", errstr);
			return CMD_RETURN_ERROR;
		}
	}

	if (args_has(a, 'c'))
		tc->pan_window = nullptr;
	else if (tc->session != nullptr && tc->session->curw != nullptr) {
		// Panning starts from the view the client has now.
		const tty *tty = &tc->tty;
		window *w = tc->session->curw->window;
		// A first pan, or one after the current window changed, takes over the terminal's offsets;
		// later pans go on from the stored ones.
		if (tc->pan_window != w) {
			tc->pan_window = w;
			tc->pan_ox = tty->oox;
			tc->pan_oy = tty->ooy;
		}
		// The furthest offset that still fills the terminal: a window 200 wide on 80 columns gives
		// 120, so -R 5 from 118 stops at 120. The test before subtracting keeps a smaller window
		// at 0, as unsigned numbers would wrap.
		u_int maxx = w->sx > tty->osx ? w->sx - tty->osx : 0;
		u_int maxy = w->sy > tty->osy ? w->sy - tty->osy : 0;
		if (args_has(a, 'L'))
			tc->pan_ox = tc->pan_ox > adjust ? tc->pan_ox - adjust : 0;
		else if (args_has(a, 'R'))
			tc->pan_ox = std::min(tc->pan_ox + adjust, maxx);
		else if (args_has(a, 'U'))
			tc->pan_oy = tc->pan_oy > adjust ? tc->pan_oy - adjust : 0;
		else if (args_has(a, 'D'))
			tc->pan_oy = std::min(tc->pan_oy + adjust, maxy);
	}
	tty_update_client_offset(tc);
	server_redraw_client(tc);
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_refresh_client_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *tc = cmd_find_client(item, args_get(a, 't'), false);
	if (tc == nullptr)
		return CMD_RETURN_ERROR;

	if (args_has(a, 'c') || args_has(a, 'L') || args_has(a, 'R') ||
	    args_has(a, 'U') || args_has(a, 'D'))
		return cmd_refresh_client_pan(self, item, tc);

	if (args_has(a, 'l')) {
		if (tc->session != nullptr)
			tty_putcode_ptr2(&tc->tty, TTYC_MS, "", "?");
		return CMD_RETURN_NORMAL;
	}

	if (args_has(a, 'C') || args_has(a, 'F')) {
		if (~tc->flags & CLIENT_CONTROL) {
			cmdq_error(item, "not a control client");
			return CMD_RETURN_ERROR;
		}
		u_int sx, sy;
		const char *size = args_get(a, 'C');
		// The size is checked before -F is applied, so a bad -C leaves the client's flags
		// unchanged.
		if (size != nullptr &&
		    !cmd_refresh_client_size(item, size, &sx, &sy))
			return CMD_RETURN_ERROR;
		if (args_has(a, 'F'))
			cmd_refresh_client_control_flags(tc, args_get(a, 'F'));
		if (size != nullptr) {
			tty_set_size(&tc->tty, sx, sy, 0, 0);
			tc->flags |= CLIENT_SIZE_SET;
			recalculate_sizes();
		}
		return CMD_RETURN_NORMAL;
	}

	tc->flags |= CLIENT_STATUS_FORCE;
	if (args_has(a, 'S'))
		server_status_client(tc);
	else
		server_redraw_client(tc);
	return CMD_RETURN_NORMAL;
}
