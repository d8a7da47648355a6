/*
 * Copies a pane's content as text and, under a second command name, clears its history. The text
 * comes either from the parser's unprocessed bytes or from a range of grid lines, and is gathered
 * whole in one string. That string then goes to the client's output with -p, or to a paste buffer
 * without it. Line numbers are turned into absolute grid rows before the copy loop, which
 * therefore stays inside the grid.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "server/build_texts.h"
#include "server/file.h"
#include "server/paste.h"
#include "server/window_pane.h"
#include "terminal/grid.h"
#include "terminal/input.h"
#include "terminal/screen.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

static cmd_retval cmd_capture_pane_exec(cmd *, cmdq_item *);

const cmd_entry cmd_capture_pane_entry = {
	.name = "capture-pane",
	.alias = "capturep",

	.args = { "ab:CeE:JNpPqS:t:", 0, 0 },
	.usage = "[-aCeJNpPq] [-b buffer-name] [-E end-line] [-S start-line] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_capture_pane_exec,
};

const cmd_entry cmd_clear_history_entry = {
	.name = "clear-history",
	.alias = "clearhist",

	.args = { "t:", 0, 0 },
	.usage = "[-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_capture_pane_exec,
};

// The bytes the pane's parser holds unprocessed; with escape_c0 every
// control byte, byte from 0x80 up and backslash as a backslash and three
// octal digits.
static std::string
cmd_capture_pane_pending(window_pane *wp, bool escape_c0)
{
	const std::string &pending = input_pending(wp->ictx);
	if (!escape_c0)
		return pending;

	std::string buf;
	buf.reserve(pending.size());
	for (unsigned char ch : pending) {
		// The backslash is escaped as well, so that a real one cannot be taken for the start of an
		// escape: ESC becomes \033 and a backslash \134.
		if (ch < ' ' || ch >= 0x80 || ch == '\\') {
			char tmp[8];
			snprintf(tmp, sizeof tmp, "\\%03o", ch);
			buf += tmp;
		} else
			buf += (char)ch;
	}
	return buf;
}

// A line number from -S or -E, counted from the top of the history: "-"
// is the given one, and an absent or bad value the fallback.
static u_int
cmd_capture_pane_line(const args *a, unsigned char flag, const grid *gd,
    u_int dash, u_int fallback)
{
	// Rows count from the oldest history line. With hsize 100 and sy 24, rows 0 to 99 are history,
	// 100 to 123 the screen, and last is 123.
	u_int last = gd->hsize + gd->sy - 1;
	const char *value = args_get(a, flag);
	u_int line;
	if (value != nullptr && strcmp(value, "-") == 0)
		line = dash;
	else {
		std::string cause;
		// The number is relative to the top of the screen. With hsize 100, 5 gives row 105 and -10
		// gives row 90; -200 lies before the oldest line and gives 0; 500 gives 600, which the
		// return cuts to the last row.
		long long n = args_strtonum(a, flag, INT_MIN, SHRT_MAX, &cause);
		if (!cause.empty())
			line = fallback;
		else if (n < 0 && -n > (long long)gd->hsize)
			line = 0;
		else
			line = (u_int)(gd->hsize + n);
	}
	return line > last ? last : line;
}

// The pane's history and screen (or saved alternate screen) as text; false
// with the error reported.
static bool
cmd_capture_pane_history(cmdq_item *item, const args *a, window_pane *wp,
    std::string *buf)
{
	grid *gd = wp->base.grid;
	if (args_has(a, 'a')) {
		gd = wp->saved_grid;
		if (gd == nullptr) {
			// With -q a missing alternate screen is a success that leaves buf empty.
			if (args_has(a, 'q'))
				return true;
			cmdq_error(item, "no alternate screen");
			return false;
		}
	}

	u_int last = gd->hsize + gd->sy - 1;
	// Without -S and -E the range is just the visible screen; "-" reaches back to the oldest row
	// for -S and means the last row for -E.
	u_int top = cmd_capture_pane_line(a, 'S', gd, 0, gd->hsize);
	u_int bottom = cmd_capture_pane_line(a, 'E', gd, last, last);
	// Limits given in reverse order select the same lines; unswapped, the loop below would copy
	// nothing.
	if (bottom < top)
		std::swap(top, bottom);

	bool with_codes = args_has(a, 'e');
	bool escape_c0 = args_has(a, 'C');
	bool join = args_has(a, 'J');
	// -J keeps trailing spaces just as -N does, so blanks at the point where a line wrapped are
	// not lost in the joined text.
	bool trim = !join && !args_has(a, 'N');
	u_int sx = screen_size_x(&wp->base);

	// Declared outside the loop so that grid_string_cells can carry the last cell over from one
	// line to the next.
	grid_cell *gc = nullptr;
	for (u_int i = top; i <= bottom; i++) {
		buf->append(grid_string_cells(gd, 0, i, sx, &gc, with_codes,
		    escape_c0, trim));
		const grid_line *gl = grid_peek_line(gd, i);
		// The newline is left out only under -J and only after a line marked as wrapped, which the
		// next row continues.
		if (!join || gl == nullptr || (~gl->flags & GRID_LINE_WRAPPED))
			buf->push_back('\n');
	}
	return true;
}

static cmd_retval
cmd_capture_pane_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	window_pane *wp = cmdq_get_target(item)->wp;

	// Both commands share this function, and the entry tells them apart. The pane leaves its modes
	// before the history they may be showing is cleared.
	if (self->entry == &cmd_clear_history_entry) {
		window_pane_reset_mode_all(wp);
		grid_clear_history(wp->base.grid);
		return CMD_RETURN_NORMAL;
	}

	std::string buf;
	// -P takes precedence: -a, -S and -E are then not looked at.
	if (args_has(a, 'P'))
		buf = cmd_capture_pane_pending(wp, args_has(a, 'C'));
	else if (!cmd_capture_pane_history(item, a, wp, &buf))
		return CMD_RETURN_ERROR;

	if (args_has(a, 'p')) {
		client *c = cmdq_get_client(item);
		if (!client_file_can_print(c)) {
			cmdq_error(item, "%s", build_text.capture_no_stdout);
			return CMD_RETURN_ERROR;
		}
		client_file_print_buffer(c, buf.data(), buf.size());
		// Pending bytes have no line end of their own, while grid text got its newlines in the
		// loop.
		if (args_has(a, 'P') && !buf.empty())
			client_file_print_buffer(c, "\n", 1);
		return CMD_RETURN_NORMAL;
	}

	std::string cause;
	if (paste_set(std::move(buf), args_get(a, 'b'), &cause) != 0) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	return CMD_RETURN_NORMAL;
}
