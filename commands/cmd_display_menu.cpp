/*
 * Builds a menu from name, key and command arguments and shows it as an overlay on a client's
 * terminal. The exec function fills the menu before it works out a position, because the box size
 * comes from the menu's width and count. That size goes into one plain struct with the terminal,
 * mouse, pane and status line figures, and the position function turns the struct and the -x and
 * -y texts into a corner. The menu must be freed on each path that leaves before menu_display
 * accepts it.
 */
#include "commands/cmd_display_menu.h"

#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "commands/key_string.h"
#include "modes/menu.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/mouse_event.h"
#include "terminal/status.h"
#include "terminal/tty.h"

#include <bsd/stdlib.h>

#include <climits>
#include <cstring>

static cmd_retval cmd_display_menu_exec(cmd *, cmdq_item *);

const cmd_entry cmd_display_menu_entry = {
	.name = "display-menu",
	.alias = "menu",

	.args = { "c:t:T:x:y:", 1, -1 },
	.usage = "[-c target-client] [-t target-pane] [-T title] [-x position] [-y position] name key command ...",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_display_menu_exec,
};

// A position given as a number. The letters that name a place read as 0
// where that place does not exist ("M" without a mouse event, "W" without
// a status line).
static bool
cmd_display_menu_number(const char *text, long *value, std::string *cause)
{
	// The check for an empty text comes first because strchr would also find the terminating NUL.
	// An empty text goes on to strtonum, which rejects it.
	if (text[0] != '\0' && text[1] == '\0' && strchr("RPMWS", text[0])) {
		*value = 0;
		return true;
	}
	const char *errstr;
	*value = (long)strtonum(text, 0, INT_MAX, &errstr);
	// strtonum supplies the reason, so the cause reads like "position too large: 99999999999".
	if (errstr != nullptr) {
		*cause = std::string("position ") + errstr + ": " + text;
		return false;
	}
	return true;
}

// The arithmetic is signed: a box wider or higher than the terminal lands
// at 0, not at a column wrapped round to the far end.
int
cmd_display_menu_position(const char *xp, const char *yp,
    const cmd_display_menu_place &place, u_int *px, u_int *py,
    std::string *cause)
{
	long x = 0;
	if (xp == nullptr)
		x = 0;
	else if (strcmp(xp, "R") == 0)
		x = place.tw;
	else if (strcmp(xp, "P") == 0)
		x = place.pane_left > 0 ? place.pane_left : 0;
	else if (strcmp(xp, "M") == 0 && place.mouse)
		x = place.mx - place.w / 2;
	else if (strcmp(xp, "W") == 0 && place.status_at != -1)
		x = place.window_at;
	else if (!cmd_display_menu_number(xp, &x, cause))
		return -1;
	// Keeps the right edge on the terminal: with tw 80 and w 20, "R" gives 80 and becomes 60.
	if (x + place.w >= place.tw)
		x = place.tw - place.w;

	// v is the row just below the box, so the height comes off afterwards: with h 5, -y 12 puts
	// the top at row 7. "M" adds h first, which puts the top on the mouse row itself.
	long v = 0;
	if (yp == nullptr)
		v = 0;
	else if (strcmp(yp, "P") == 0)
		v = place.pane_below;
	else if (strcmp(yp, "M") == 0 && place.mouse)
		v = place.my + place.h;
	else if (strcmp(yp, "S") == 0) {
		// With h 5 and a one-line status at row 0, v is 6 and the top is row 1, just under it.
		// With the status at row 23, the top is 18 and the box ends at row 22, just above it.
		if (place.status_at == -1)
			v = place.th;
		else if (place.status_at == 0)
			v = place.status_lines + place.h;
		else
			v = place.status_at;
	} else if (!cmd_display_menu_number(yp, &v, cause))
		return -1;
	long y = v < place.h ? 0 : v - place.h;
	if (y + place.h >= place.th)
		y = place.th - place.h;

	*px = x > 0 ? (u_int)x : 0;
	*py = y > 0 ? (u_int)y : 0;
	return 0;
}

// The start column of the status line's range for window index idx, or -1.
static long
cmd_display_menu_window_at(client *c, int idx)
{
	for (const status_line_entry &entry : c->status.entries) {
		for (const style_range &sr : entry.ranges) {
			if (sr.type == STYLE_RANGE_WINDOW &&
			    sr.argument == (u_int)idx)
				return sr.start;
		}
	}
	return -1;
}

static cmd_display_menu_place
cmd_display_menu_get_place(client *c, cmd_find_state *fs, const menu *m,
    const mouse_event *event)
{
	cmd_display_menu_place place;
	place.tw = c->tty.sx;
	place.th = c->tty.sy;
	place.w = (long)m->width + 4;
	place.h = (long)m->count + 2;

	if (event != nullptr && event->valid) {
		place.mouse = true;
		place.mx = event->x;
		place.my = event->y;
	}

	// Without a session and current window the offsets stay 0, so the pane's window coordinates
	// are used as they are.
	u_int ox = 0, oy = 0, sx, sy;
	if (c->session != nullptr && c->session->curw != nullptr)
		tty_window_offset(&c->tty, &ox, &oy, &sx, &sy);
	window_pane *wp = fs->wp;
	// Converted before subtracting: a pane at column 10 in a view that starts at 30 gives -20,
	// where unsigned arithmetic would wrap.
	place.pane_left = (long)wp->xoff - (long)ox;
	place.pane_below = (long)wp->yoff + (long)wp->sy - (long)oy;

	place.status_at = status_at_line(c);
	place.status_lines = status_line_size(c);
	if (place.status_at != -1)
		place.window_at = cmd_display_menu_window_at(c, fs->wl->idx);
	if (place.window_at < 0)
		place.window_at = 0;
	return place;
}

static cmd_retval
cmd_display_menu_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);

	client *c = cmd_find_client(item, args_get(a, 'c'), false);
	if (c == nullptr)
		return CMD_RETURN_ERROR;
	// A client already showing an overlay keeps it, and the command ends without an error.
	if (c->overlay_draw != nullptr)
		return CMD_RETURN_NORMAL;

	std::string title;
	if (args_has(a, 'T'))
		title = format_single(nullptr, args_get(a, 'T'), c, target->s,
		    target->wl, target->wp);
	menu *m = menu_create(title.c_str());

	const std::vector<std::string> &argv = a->argv;
	// An empty argument stands alone and adds a null item; otherwise three arguments make one
	// item. For "New" "n" "new-window" "" "Kill" "k" "kill-window", i goes 0, 3, 4, 7.
	for (size_t i = 0; i < argv.size(); /* nothing */) {
		if (argv[i].empty()) {
			menu_add_item(m, nullptr, item, c, target);
			i++;
			continue;
		}
		// i is below the size here, so the unsigned subtraction cannot wrap.
		if (argv.size() - i < 3) {
			cmdq_error(item, "not enough arguments");
			menu_free(m);
			return CMD_RETURN_ERROR;
		}
		menu_item mi = {
			argv[i].c_str(),
			key_string_lookup_string(argv[i + 1].c_str()),
			argv[i + 2].c_str(),
		};
		menu_add_item(m, &mi, item, c, target);
		i += 3;
	}
	// Nothing was added, so there is no box to place and the command simply succeeds.
	if (m->count == 0) {
		menu_free(m);
		return CMD_RETURN_NORMAL;
	}

	mouse_event *event = cmdq_get_mouse(item);
	cmd_display_menu_place place = cmd_display_menu_get_place(c, target,
	    m, event);
	u_int px, py;
	std::string cause;
	if (cmd_display_menu_position(args_get(a, 'x'), args_get(a, 'y'),
	    place, &px, &py, &cause) != 0) {
		cmdq_error(item, "%s", cause.c_str());
		menu_free(m);
		return CMD_RETURN_ERROR;
	}

	int flags = 0;
	if (event == nullptr || !event->valid)
		flags |= MENU_NOMOUSE;
	if (menu_display(m, flags, item, px, py, c, target, nullptr,
	    nullptr) != 0) {
		// Too big for the terminal: not shown, and still ours.
		menu_free(m);
		return CMD_RETURN_NORMAL;
	}
	// The menu is on screen and no longer freed here; the queue waits on the item that was handed
	// to menu_display.
	return CMD_RETURN_WAIT;
}
