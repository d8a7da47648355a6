/*
 * Resizes a pane by a step, to a given size, by toggling zoom, or by following a mouse drag. The
 * exec function handles -M and -Z first and returns; the rest unzooms the window, applies -x, then
 * -y, then one direction, and redraws. For -M it installs the mouse update function in the
 * client's terminal, which then moves borders on each drag event without the command running
 * again.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_mouse.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_resize_pane.h"
#include "server/layout.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/mouse_event.h"

#include <bsd/stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

static cmd_retval cmd_resize_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_resize_pane_entry = {
	.name = "resize-pane",
	.alias = "resizep",

	.args = { "DLMRt:Ux:y:Z", 0, 1 },
	.usage = "[-DLMRUZ] [-x width] [-y height] [-t target-pane] [adjustment]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_resize_pane_exec,
};

// Where the border being dragged may be, around the last mouse position:
// on it, below, right, above, left.
static constexpr int cmd_resize_pane_offsets[][2] = {
	{ 0, 0 }, { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 },
};
static constexpr size_t CMD_RESIZE_PANE_NOFFSETS =
    sizeof cmd_resize_pane_offsets / sizeof cmd_resize_pane_offsets[0];

// A mouse row as a row of the window: the status line's rows are not the
// window's.
static u_int
cmd_resize_pane_mouse_row(const mouse_event *m, u_int y)
{
	// With oy 0 and one status line at the top, mouse row 5 becomes window row 4. With the status
	// line at row 24, rows 24 and below become 23, the last row above it.
	y += m->oy;
	if (m->statusat == 0 && y >= m->statuslines)
		y -= m->statuslines;
	else if (m->statusat > 0 && y >= (u_int)m->statusat)
		y = (u_int)m->statusat - 1;
	return y;
}

void
cmd_resize_pane_mouse_update(client *c, mouse_event *m)
{
	winlink *wl = cmd_mouse_window(m, nullptr);
	if (wl == nullptr) {
		// Clearing the callback ends the drag; later mouse events no longer come here.
		c->tty.mouse_drag_update = nullptr;
		return;
	}
	window *w = wl->window;
	if (w->layout_root == nullptr)
		return;

	u_int y = cmd_resize_pane_mouse_row(m, m->y);
	u_int ly = cmd_resize_pane_mouse_row(m, m->ly);
	u_int x = m->x + m->ox;
	u_int lx = m->lx + m->ox;

	// Each offset adds at most one cell, so the array cannot overflow.
	layout_cell *cells[CMD_RESIZE_PANE_NOFFSETS];
	size_t ncells = 0;
	for (const auto &offset : cmd_resize_pane_offsets) {
		// Signed 64-bit sums let a position left of column 0 or above row 0 show up as negative
		// and be skipped, where a u_int would wrap to a huge number.
		int64_t bx = (int64_t)lx + offset[0];
		int64_t by = (int64_t)ly + offset[1];
		if (bx < 0 || by < 0)
			continue;
		layout_cell *lc = layout_search_by_border(w->layout_root,
		    (u_int)bx, (u_int)by);
		// Neighbouring offsets can hit the same border; a cell listed twice would be moved twice
		// as far as the mouse.
		if (lc != nullptr &&
		    std::find(cells, cells + ncells, lc) == cells + ncells)
			cells[ncells++] = lc;
	}
	if (ncells == 0)
		return;

	u_int resizes = 0;
	for (size_t i = 0; i < ncells; i++) {
		// The parent's type tells which way the border can move: between stacked cells it follows
		// the row, between cells side by side the column. Near a corner both kinds may be found,
		// so one diagonal step can move two borders. Moving from row 8 to row 5 wraps as unsigned,
		// but the cast turns it into -3.
		layout_type type = cells[i]->parent->type;
		if (y != ly && type == layout_type::TOPBOTTOM) {
			layout_resize_layout(w, cells[i], type, (int)(y - ly), 0);
			resizes++;
		} else if (x != lx && type == layout_type::LEFTRIGHT) {
			layout_resize_layout(w, cells[i], type, (int)(x - lx), 0);
			resizes++;
		}
	}
	if (resizes != 0)
		server_redraw_window(w);
}

// -x or -y: a size in cells, or a percentage of the window's size (whole
// numbers, at least one cell; worked out in 64 bits so that no percentage
// wraps round to a small size). False with *cause set when it does not
// parse.
static bool
cmd_resize_pane_size(const char *value, u_int whole, u_int *size,
    std::string *cause)
{
	const char *errstr;
	std::string_view text(value);

	if (!text.empty() && text.back() == '%') {
		std::string number(text.substr(0, text.size() - 1));
		long long n = strtonum(number.c_str(), 0, INT_MAX, &errstr);
		if (errstr != nullptr) {
			*cause = errstr;
			return false;
		}
		// 50% of 81 gives 4050 and so 40 cells; 1% of 80 gives 80, which is below 100 and becomes
		// one cell. 0% is accepted and also becomes one cell, while a plain size of 0 is refused
		// below.
		uint64_t product = (uint64_t)n * whole;
		if (product < 100)
			*size = 1;
		else
			*size = (u_int)std::min<uint64_t>(product / 100, INT_MAX);
		return true;
	}
	long long n = strtonum(value, 1, INT_MAX, &errstr);
	if (errstr != nullptr) {
		*cause = errstr;
		return false;
	}
	*size = (u_int)n;
	return true;
}

// -M: follow a drag of a pane border with the mouse, when the mouse is on
// a window of the client's session.
static void
cmd_resize_pane_start_drag(cmdq_item *item)
{
	client *c = cmdq_get_client(item);
	mouse_event *m = cmdq_get_mouse(item);
	session *s;

	if (m == nullptr || !m->valid || cmd_mouse_window(m, &s) == nullptr)
		return;
	// The session comes from cmd_mouse_window, so it may be read only after the test above found a
	// window.
	if (c == nullptr || c->session != s)
		return;
	c->tty.mouse_drag_update = cmd_resize_pane_mouse_update;
	// Applies the movement carried by the event that ran the command, rather than waiting for the
	// next one.
	cmd_resize_pane_mouse_update(c, m);
}

static cmd_retval
cmd_resize_pane_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	winlink *wl = target->wl;
	window *w = wl->window;
	window_pane *wp = target->wp;
	const char *errstr;
	std::string cause;

	if (args_has(a, 'M')) {
		cmd_resize_pane_start_drag(item);
		return CMD_RETURN_NORMAL;
	}

	// Has to run before the unzoom below, or the toggle would find the window unzoomed each time
	// and could only zoom.
	if (args_has(a, 'Z')) {
		if (w->flags & WINDOW_ZOOMED)
			window_unzoom(w);
		else
			window_zoom(wp);
		server_redraw_window(w);
		server_status_window(w);
		return CMD_RETURN_NORMAL;
	}
	server_unzoom_window(w);

	// Signed because -L and -U negate it; with a range of 1 to INT_MAX the negation cannot
	// overflow.
	int adjust = 1;
	if (a->argc != 0) {
		adjust = (int)strtonum(a->argv[0].c_str(), 1, INT_MAX, &errstr);
		if (errstr != nullptr) {
			cmdq_error(item, "adjustment %s", errstr);
			return CMD_RETURN_ERROR;
		}
	}

	u_int size;
	if (args_has(a, 'x')) {
		if (!cmd_resize_pane_size(args_get(a, 'x'), w->sx, &size,
		    &cause)) {
			cmdq_error(item, "width %s", cause.c_str());
			return CMD_RETURN_ERROR;
		}
		layout_resize_pane_to(wp, layout_type::LEFTRIGHT, size);
	}
	if (args_has(a, 'y')) {
		if (!cmd_resize_pane_size(args_get(a, 'y'), w->sy, &size,
		    &cause)) {
			cmdq_error(item, "height %s", cause.c_str());
			return CMD_RETURN_ERROR;
		}
		layout_resize_pane_to(wp, layout_type::TOPBOTTOM, size);
	}

	// Applied on top of -x and -y, so -x 40 -R 5 first asks for 40 columns and then for 5 more. If
	// several directions are given, the first in the order L, R, U, D wins.
	if (args_has(a, 'L'))
		layout_resize_pane(wp, layout_type::LEFTRIGHT, -adjust, 1);
	else if (args_has(a, 'R'))
		layout_resize_pane(wp, layout_type::LEFTRIGHT, adjust, 1);
	else if (args_has(a, 'U'))
		layout_resize_pane(wp, layout_type::TOPBOTTOM, -adjust, 1);
	else if (args_has(a, 'D'))
		layout_resize_pane(wp, layout_type::TOPBOTTOM, adjust, 1);
	server_redraw_window(w);
	return CMD_RETURN_NORMAL;
}
