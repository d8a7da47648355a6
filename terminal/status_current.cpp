// The status lines as the current build draws them, from the session's
// "status-format" array with format drawing, and the mouse on them: a
// click falls on the clickable range drawn under it.
#include "terminal/status.h"

#include "commands/format.h"
#include "commands/key_code.h"
#include "server/log.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "terminal/format_draw.h"
#include "terminal/mouse_event.h"
#include "terminal/screen_write.h"

// Draws one status line whose text is line; row y of the status screen.
static void
status_draw_line(screen_write_ctx *ctx, const grid_cell *gc, u_int width,
    u_int y, const std::string &line, status_line_entry *e)
{
	// The row is blanked first so that a shorter text leaves no remains of the longer one before
	// it. The old ranges go too, or clicks would still hit places where nothing is drawn now.
	screen_write_cursormove(ctx, 0, y, false);
	for (u_int x = 0; x < width; x++)
		screen_write_putc(ctx, gc, ' ');
	screen_write_cursormove(ctx, 0, y, false);
	e->ranges.clear();
	format_draw(ctx, gc, width, line, &e->ranges);
	e->expanded = line;
}

bool
status_redraw(client *c)
{
	status_line *sl = &c->status;
	session *s = c->session;
	bool changed = false, force = false;

	log_debug("%s enter", __func__);

	// A pushed message or prompt must be popped before this is called.
	if (sl->active != &sl->screen)
		fatalx("not the active screen");

	u_int lines = status_line_size(c), sx = c->tty.sx, sy = c->tty.sy;
	if (lines == 0 || sy == 0 || s == nullptr)
		return true;

	grid_cell gc;
	style_apply(&gc, s->options, "status-style");
	// The saved texts do not record the base style, so a change of style has to force every line
	// to be drawn again.
	if (!grid_cells_equal(&gc, &sl->style)) {
		sl->style = gc;
		force = true;
	}

	if (screen_size_x(&sl->screen) != sx ||
	    screen_size_y(&sl->screen) != lines) {
		screen_resize(&sl->screen, sx, lines, false);
		changed = force = true;
	}

	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, &sl->screen);

	int flags = FORMAT_STATUS | FORMAT_LAZY;
	if (c->flags & CLIENT_STATUS_FORCE)
		flags |= FORMAT_FORCE;
	// One format tree serves all lines and is freed after the last.
	format_tree *ft = format_create(c, nullptr, FORMAT_TAG_NONE, flags);
	format_defaults(ft, c, nullptr, nullptr, nullptr);

	options_entry *o = options_get(s->options, "status-format");
	// Without formats the lines are blanked but changed is not set, so the result is true only
	// after a change of style or size.
	if (o == nullptr) {
		for (u_int y = 0; y < lines; y++) {
			screen_write_cursormove(&ctx, 0, y, false);
			for (u_int x = 0; x < sx; x++)
				screen_write_putc(&ctx, &gc, ' ');
		}
	} else {
		for (u_int i = 0; i < lines; i++) {
			status_line_entry *e = &sl->entries[i];
			options_value *ov = options_array_get(o, i);
			if (ov == nullptr) {
				screen_write_cursormove(&ctx, 0, i, false);
				for (u_int x = 0; x < sx; x++)
					screen_write_putc(&ctx, &gc, ' ');
				continue;
			}
			std::string line = format_expand_time(ft, ov->string);
			// The text is compared after expansion, so a line showing hours and minutes is redrawn
			// when the minute changes, not at every timer tick.
			if (!force && e->expanded && *e->expanded == line)
				continue;
			changed = true;
			status_draw_line(&ctx, &gc, sx, i, line, e);
		}
	}
	// Lines no longer shown lose their ranges, so they take no clicks, and their text, so they are
	// drawn again if they come back.
	status_forget_lines(sl, lines);
	screen_write_stop(&ctx);
	format_free(ft);

	log_debug("%s exit: force=%d, changed=%d", __func__, force, changed);
	return force || changed;
}

style_range *
status_get_range(client *c, u_int x, u_int y)
{
	if (y >= STATUS_LINES_LIMIT)
		return nullptr;
	for (style_range &sr : c->status.entries[y].ranges) {
		// The end column is not part of the range: one from 5 to 9 takes columns 5-8.
		if (x >= sr.start && x < sr.end)
			return &sr;
	}
	return nullptr;
}

bool
status_mouse_place(client *c, mouse_event *m, u_int x, u_int line,
    key_mouse_place *where)
{
	style_range *sr = status_get_range(c, x, line);
	// A click outside all ranges still makes a key, for the default place.
	if (sr == nullptr) {
		*where = key_mouse_place::status_default;
		return true;
	}
	switch (sr->type) {
	case STYLE_RANGE_NONE:
		return false;
	case STYLE_RANGE_LEFT:
		*where = key_mouse_place::status_left;
		return true;
	case STYLE_RANGE_RIGHT:
		*where = key_mouse_place::status_right;
		return true;
	case STYLE_RANGE_WINDOW: {
		// The range holds the window's index in the session as it was when drawn. If no window has
		// that index any more the click makes no key; otherwise m->w receives the window's id, not
		// the index. The client must have a session here.
		winlink *wl = winlink_find_by_index(&c->session->windows,
		    (int)sr->argument);
		if (wl == nullptr)
			return false;
		m->w = (int)wl->window->id;
		*where = key_mouse_place::status;
		return true;
	}
	}
	return false;
}
