#include "server/resize.h"

#include "server/layout.h"
#include "server/log.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "terminal/tty.h"

#include <algorithm>
#include <cstdio>

// Clients that are going away or stopped do not count.
constexpr uint32_t CLIENT_NOSIZEFLAGS = CLIENT_DEAD | CLIENT_SUSPENDED |
    CLIENT_DETACHING;

bool
ignore_client_size(client *c)
{
	if (c->session == nullptr)
		return true;
	if (c->flags & CLIENT_NOSIZEFLAGS)
		return true;
	if (c->flags & CLIENT_READONLY) {
		// A read-only client counts only while no other does.
		for (client *loop : clients) {
			if (loop->session == nullptr ||
			    (loop->flags & CLIENT_NOSIZEFLAGS))
				continue;
			if (!(loop->flags & CLIENT_READONLY))
				return true;
		}
	}
	if ((c->flags & CLIENT_CONTROL) && !(c->flags & CLIENT_SIZE_SET))
		return true;
	return false;
}

// The size a client offers a window: its terminal less its status lines
// (all of it when the status lines would take every row), and its cell
// pixel size.
struct client_size {
	u_int sx, sy, xpixel, ypixel;
};

static client_size
client_size_of(client *c)
{
	client_size size = { c->tty.sx, c->tty.sy, c->tty.xpixel,
	    c->tty.ypixel };
	u_int lines = status_line_size(c);
	if (size.sy > lines)
		size.sy -= lines;
	return size;
}

// Folds the clients' sizes into the largest or smallest; pixel sizes are
// taken only from a client whose cells are larger both ways.
struct size_fold {
	bool largest;
	u_int sx, sy;
	u_int xpixel = 0, ypixel = 0;

	explicit size_fold(bool want_largest)
	    : largest(want_largest), sx(want_largest ? 0 : UINT32_MAX),
	      sy(want_largest ? 0 : UINT32_MAX) {}

	void
	add(const client_size &size)
	{
		if (largest) {
			sx = std::max(sx, size.sx);
			sy = std::max(sy, size.sy);
		} else {
			sx = std::min(sx, size.sx);
			sy = std::min(sy, size.sy);
		}
		if (size.xpixel > xpixel && size.ypixel > ypixel) {
			xpixel = size.xpixel;
			ypixel = size.ypixel;
		}
	}

	bool
	found() const
	{
		if (largest)
			return sx != 0 && sy != 0;
		return sx != UINT32_MAX && sy != UINT32_MAX;
	}
};

static void
default_size_option(session *s, u_int *sx, u_int *sy)
{
	options *oo = s != nullptr ? s->options : global_s_options;
	const char *value = options_get_string(oo, "default-size");
	if (sscanf(value, "%ux%u", sx, sy) != 2) {
		*sx = 80;
		*sy = 24;
	}
}

void
default_window_size(client *c, session *s, window *w, u_int *sx, u_int *sy,
    u_int *xpixel, u_int *ypixel, int type)
{
	if (type == -1)
		type = (int)options_get_number(global_w_options, "window-size");
	*xpixel = *ypixel = 0;

	bool found = false;
	switch (type) {
	case WINDOW_SIZE_LARGEST:
	case WINDOW_SIZE_SMALLEST: {
		size_fold fold(type == WINDOW_SIZE_LARGEST);
		for (client *loop : clients) {
			if (ignore_client_size(loop))
				continue;
			if (w != nullptr ? !session_has(loop->session, w) :
			    loop->session != s)
				continue;
			fold.add(client_size_of(loop));
		}
		if ((found = fold.found())) {
			*sx = fold.sx;
			*sy = fold.sy;
			*xpixel = fold.xpixel;
			*ypixel = fold.ypixel;
		}
		break;
	}
	case WINDOW_SIZE_LATEST:
		if (c != nullptr && !ignore_client_size(c)) {
			client_size size = client_size_of(c);
			*sx = size.sx;
			*sy = size.sy;
			*xpixel = size.xpixel;
			*ypixel = size.ypixel;
			found = true;
		}
		break;
	}
	if (!found)
		default_size_option(s, sx, sy);

	*sx = std::clamp(*sx, WINDOW_MINIMUM, WINDOW_MAXIMUM);
	*sy = std::clamp(*sy, WINDOW_MINIMUM, WINDOW_MAXIMUM);
}

// Whether a client's session shows w: as its current window with
// aggressive-resize, else linked anywhere.
static bool
recalculate_shows(client *c, window *w, bool current)
{
	session *s = c->session;
	if (current)
		return s->curw != nullptr && s->curw->window == w;
	return session_has(s, w);
}

void
recalculate_size(window *w)
{
	if (w->active == nullptr)
		return;
	log_debug("%s: @%u is %u,%u", __func__, w->id, w->sx, w->sy);

	int type = (int)options_get_number(w->options, "window-size");
	bool current = options_get_number(w->options, "aggressive-resize");

	size_fold fold(type == WINDOW_SIZE_LARGEST);
	bool changed = false;
	switch (type) {
	case WINDOW_SIZE_LARGEST:
	case WINDOW_SIZE_SMALLEST:
		for (client *loop : clients) {
			if (ignore_client_size(loop) ||
			    !recalculate_shows(loop, w, current))
				continue;
			fold.add(client_size_of(loop));
		}
		changed = fold.found();
		break;
	case WINDOW_SIZE_LATEST: {
		// With two or more clients on the window, only the one that
		// used it last decides.
		u_int n = 0;
		for (client *loop : clients) {
			if (!ignore_client_size(loop) &&
			    session_has(loop->session, w) && ++n > 1)
				break;
		}
		for (client *loop : clients) {
			if (ignore_client_size(loop))
				continue;
			if (n > 1 && loop != w->latest)
				continue;
			if (!recalculate_shows(loop, w, current))
				continue;
			fold.add(client_size_of(loop));
		}
		changed = fold.found();
		break;
	}
	}
	if (changed && w->sx == fold.sx && w->sy == fold.sy)
		changed = false;

	if (!changed) {
		tty_update_window_offset(w);
		return;
	}
	log_debug("%s: @%u changed to %u,%u (%ux%u)", __func__, w->id, fold.sx,
	    fold.sy, fold.xpixel, fold.ypixel);
	resize_window(w, fold.sx, fold.sy, (int)fold.xpixel, (int)fold.ypixel);
}

void
recalculate_sizes()
{
	for (auto &[name, s] : sessions) {
		s->attached = 0;
		status_update_saved(s);
	}

	for (client *c : clients) {
		session *s = c->session;
		if (s != nullptr && !(c->flags & CLIENT_NOSIZEFLAGS))
			s->attached++;
		if (ignore_client_size(c))
			continue;

		u_int sy = c->tty.sy;
		if (sy <= s->statuslines || (c->flags & CLIENT_CONTROL))
			c->flags |= CLIENT_STATUS_OFF;
		else
			c->flags &= ~CLIENT_STATUS_OFF;
	}

	// A copy: nothing here should destroy a window, but the walk must
	// not depend on that.
	std::vector<window *> list;
	for (auto &[id, w] : windows)
		list.push_back(w);
	for (window *w : list)
		recalculate_size(w);
}

void
resize_window(window *w, u_int sx, u_int sy, int xpixel, int ypixel)
{
	sx = std::clamp(sx, WINDOW_MINIMUM, WINDOW_MAXIMUM);
	sy = std::clamp(sy, WINDOW_MINIMUM, WINDOW_MAXIMUM);

	bool zoomed = (w->flags & WINDOW_ZOOMED) != 0;
	if (zoomed)
		window_unzoom(w);

	// The layout may not shrink as far as asked: the window is then the
	// layout's size.
	layout_resize(w, sx, sy);
	if (w->layout_root != nullptr) {
		sx = std::max(sx, w->layout_root->sx);
		sy = std::max(sy, w->layout_root->sy);
	}
	window_resize(w, sx, sy, xpixel, ypixel);
	if (w->layout_root != nullptr) {
		log_debug("%s: @%u resized to %u,%u; layout %u,%u", __func__,
		    w->id, sx, sy, w->layout_root->sx, w->layout_root->sy);
	}

	if (zoomed)
		window_zoom(w->active);
	tty_update_window_offset(w);
	server_redraw_window(w);
	notify_window("window-layout-changed", w);
}
