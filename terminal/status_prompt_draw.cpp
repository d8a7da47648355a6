// Drawing the prompt into the status area.

#include "terminal/status_prompt.h"

#include "server/options.h"
#include "server/server_client.h"
#include "server/session.h"
#include "terminal/colour.h"
#include "terminal/screen.h"
#include "terminal/screen_write.h"
#include "terminal/status.h"
#include "terminal/style.h"
#include "terminal/utf8.h"

bool
status_prompt_draw(client *c, screen *active, screen *status, u_int sx,
    u_int lines)
{
	if (sx == 0)
		return false;
	if (lines == 0)
		lines = 1;

	// The old grid is kept to tell whether anything changed.
	grid *old = active->grid;
	// Taken off the screen before screen_free, so that the old grid outlives it; it is destroyed
	// after the comparison below.
	active->grid = nullptr;
	screen_free(active);
	screen_init(active, sx, lines, 0);

	options *oo = c->session != nullptr ? c->session->options :
	    global_s_options;
	grid_cell gc = grid_default_cell;
	if (c->prompt_mode == PROMPT_COMMAND)
		style_apply(&gc, oo, "message-command-style");
	else
		style_apply(&gc, oo, "message-style");
	grid_cell cursorgc = gc;
	// Flipping the attribute rather than setting it keeps the cursor visible when the style is
	// already reversed.
	cursorgc.attr ^= GRID_ATTR_REVERSE;

	const std::string &prompt = c->prompt_string.value();
	u_int start = (u_int)screen_write_strlen("%s", prompt.c_str());
	// A prompt text as wide as the line leaves no columns for the input, and the block below is
	// skipped.
	if (start > sx)
		start = sx;

	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, active);
	if (status != nullptr && lines > 1 && status->grid != nullptr)
		screen_write_fast_copy(&ctx, status, 0, 0, sx, lines - 1);
	screen_write_cursormove(&ctx, 0, (int)lines - 1, false);
	for (u_int i = 0; i < sx; i++)
		screen_write_putc(&ctx, &gc, ' ');
	screen_write_cursormove(&ctx, 0, (int)lines - 1, false);
	screen_write_nputs(&ctx, start, &gc, "%s", prompt.c_str());
	screen_write_cursormove(&ctx, (int)start, (int)lines - 1, false);

	u_int left = sx - start;
	if (left != 0) {
		const utf8_data *buf = c->prompt_buffer.data();
		// Counted in columns, not characters, as a wide character takes two.
		u_int pcursor = utf8_strwidth(buf, (ssize_t)c->prompt_index);
		u_int offset = 0;
		// With 10 columns left and the cursor at column 12, offset is 3: columns 3 to 12 are shown
		// and the cursor lands on 9, the last one.
		if (pcursor >= left) {
			// Scrolled so that the cursor is on the last column.
			offset = pcursor - left + 1;
		}

		u_int width = 0;
		size_t i = 0;
		// Only the ending character stops this loop when the input fits, so the buffer must have
		// one.
		for (; buf[i].size != 0; i++) {
			if (width < offset) {
				width += buf[i].width;
				continue;
			}
			if (width >= offset + left)
				break;
			width += buf[i].width;
			// A wide character that would stick out over the right edge is left out.
			if (width > offset + left)
				break;
			if (i != c->prompt_index) {
				grid_cell one = gc;
				utf8_copy(&one.data, &buf[i]);
				screen_write_cell(&ctx, &one);
			} else {
				grid_cell one = cursorgc;
				utf8_copy(&one.data, &buf[i]);
				screen_write_cell(&ctx, &one);
			}
		}
		// A cursor behind the last character has no cell of its own in the loop, so a space in the
		// cursor style stands for it.
		if (active->cx < screen_size_x(active) && c->prompt_index >= i)
			screen_write_putc(&ctx, &cursorgc, ' ');
	}
	screen_write_stop(&ctx);

	bool changed = old == nullptr || grid_compare(active->grid, old) != 0;
	grid_destroy(old);
	return changed;
}

bool
status_prompt_redraw(client *c)
{
	if (!c->prompt_string.has_value())
		return false;

	u_int sx = c->tty.sx;
	if (sx == 0 || c->tty.sy == 0)
		return false;

	return status_prompt_draw(c, c->status.active, &c->status.screen, sx,
	    status_line_size(c));
}
