// Keys and mouse events from an attached client's terminal: the prompt and
// overlay first, then, in turn behind the client's queued commands, mouse
// classification, paste detection and the key tables (prefix, repeat, the
// Any fallback); an unbound key goes to the pane.
#include "server/server_client.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/key_bindings.h"
#include "commands/key_string.h"
#include "modes/window_mode.h"
#include "server/log.h"
#include "server/options.h"
#include "server/proc.h"
#include "terminal/status.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/status_prompt.h"

// Milliseconds within which a further press counts as the next click of a sequence; a double click
// starts the count afresh for the third press.
constexpr long SERVER_CLIENT_CLICK_MSEC = 300;

void
server_client_repeat_timer(int, short, void *arg)
{
	auto *c = static_cast<client *>(arg);
	// Dispatch clears CLIENT_REPEAT without stopping the timer, so a late firing must find the
	// flag clear and leave the client's current table alone.
	if (c->flags & CLIENT_REPEAT) {
		server_client_set_key_table(c, nullptr);
		c->flags &= ~CLIENT_REPEAT;
		server_status_client(c);
	}
}

void
server_client_click_timer(int, short, void *arg)
{
	auto *c = static_cast<client *>(arg);
	c->flags &= ~(CLIENT_DOUBLE_CLICK | CLIENT_TRIPLE_CLICK);
}

static void
server_client_start_timer(unique_event *ev, void (*cb)(int, short, void *),
    client *c, long msec)
{
	// The event is made once and keeps its first callback and client, so one timer must not be
	// shared between callbacks. Adding a pending timer restarts its countdown.
	if (*ev == nullptr)
		ev->reset(evtimer_new(proc_event_base(), cb, c));
	timeval tv = { msec / 1000, (msec % 1000) * 1000L };
	evtimer_add(ev->get(), &tv);
}

static void
server_client_stop_timer(unique_event *ev)
{
	if (*ev != nullptr)
		evtimer_del(ev->get());
}

// Works on the report and st alone, so the caller copies the client's click and drag state in and
// the changes back out. x, y and b are replaced where the previous event knows more: a drag's
// start and a release's button.
mouse_type
server_client_mouse_type(const mouse_event &m, mouse_classify_state *st,
    u_int *x, u_int *y, u_int *b)
{
	st->click_timer_start = false;
	*x = m.x;
	*y = m.y;
	*b = m.b;

	bool move;
	// Outside SGR reports, button bits of 3 also stand for a release, so motion is a bare move
	// there only if the previous event had no button held either.
	if (m.sgr_type != ' ') {
		move = (m.sgr_b & (MOUSE_MASK_DRAG | MOUSE_MASK_BUTTONS)) ==
		    (MOUSE_MASK_DRAG | MOUSE_MASK_BUTTONS);
	} else {
		move = (m.b & (MOUSE_MASK_DRAG | MOUSE_MASK_BUTTONS)) ==
		    (MOUSE_MASK_DRAG | MOUSE_MASK_BUTTONS) &&
		    (m.lb & MOUSE_MASK_BUTTONS) == MOUSE_MASK_BUTTONS;
	}
	if (move) {
		*b = 0;
		return mouse_type::move;
	}
	if (m.b & MOUSE_MASK_DRAG) {
		// Once a drag is running, a report from the same cell yields nothing. The first drag
		// report instead takes the position and button of the event before it, so the drag belongs
		// to the place where it began.
		if (st->drag_flag != 0) {
			if (m.x == m.lx && m.y == m.ly)
				return mouse_type::none;
			return mouse_type::drag;
		}
		*x = m.lx;
		*y = m.ly;
		*b = m.lb;
		return mouse_type::drag;
	}
	if (m.b & MOUSE_MASK_WHEEL)
		return mouse_type::wheel;
	if ((m.b & MOUSE_MASK_BUTTONS) == MOUSE_MASK_BUTTONS) {
		*b = m.lb;
		return mouse_type::up;
	}

	// A click flag tells what the next press would be. Three quick presses of one button give
	// down, double_click and triple_click; the last sets no flag and no timer, so a fourth is down
	// again. A press of another button falls through and starts a new sequence.
	if (st->click_flags & CLIENT_DOUBLE_CLICK) {
		st->click_flags &= ~CLIENT_DOUBLE_CLICK;
		if (m.b == st->click_button) {
			st->click_flags |= CLIENT_TRIPLE_CLICK;
			st->click_button = m.b;
			st->click_timer_start = true;
			return mouse_type::double_click;
		}
	} else if (st->click_flags & CLIENT_TRIPLE_CLICK) {
		st->click_flags &= ~CLIENT_TRIPLE_CLICK;
		if (m.b == st->click_button)
			return mouse_type::triple_click;
	}
	st->click_flags |= CLIENT_DOUBLE_CLICK;
	st->click_button = m.b;
	st->click_timer_start = true;
	return mouse_type::down;
}

key_code
server_client_mouse_key(mouse_type type, key_mouse_place where, u_int b,
    mouse_classify_state *st)
{
	// Indexed by key_mouse_place, so the order here must match that enum.
	static const key_code move_keys[] = {
		KEYC_MOUSEMOVE_PANE, KEYC_MOUSEMOVE_STATUS,
		KEYC_MOUSEMOVE_STATUS_LEFT, KEYC_MOUSEMOVE_STATUS_RIGHT,
		KEYC_MOUSEMOVE_STATUS_DEFAULT, KEYC_MOUSEMOVE_BORDER,
	};
	auto kind = [](key_mouse_kind first, u_int n) {
		return (key_mouse_kind)((u_int)first + n);
	};
	u_int button = b & MOUSE_MASK_BUTTONS;
	key_code key = KEYCODE_UNKNOWN;
	st->drag_end = false;
	if (type == mouse_type::none)
		return KEYCODE_UNKNOWN;

	// An event other than a drag or wheel ends a running drag, and the drag's end replaces its own
	// key. drag_flag is the button bits plus one, leaving 0 for no drag: dragging with bits 0
	// stores 1, and the release then gives drag_end1.
	if (st->drag_flag != 0 && type != mouse_type::drag &&
	    type != mouse_type::wheel) {
		st->drag_end = true;
		if (st->drag_flag >= 1 && st->drag_flag <= 3) {
			key = keyc_mouse(kind(key_mouse_kind::drag_end1,
			    st->drag_flag - 1), where);
		} else
			key = KEYC_MOUSE;
		st->drag_flag = 0;
	} else {
		switch (type) {
		case mouse_type::none:
			break;
		case mouse_type::move:
			return move_keys[(u_int)where];
		case mouse_type::down:
			if (button != 3)
				key = keyc_mouse(kind(key_mouse_kind::down1,
				    button), where);
			break;
		case mouse_type::up:
			if (button != 3)
				key = keyc_mouse(kind(key_mouse_kind::up1,
				    button), where);
			break;
		case mouse_type::drag:
			st->drag_flag = button + 1;
			// With an update handler installed the drag bypasses the key tables: the queue
			// callback turns KEYC_DRAGGING into a call of that handler.
			if (st->drag_update)
				key = KEYC_DRAGGING;
			else if (button != 3)
				key = keyc_mouse(kind(key_mouse_kind::drag1,
				    button), where);
			break;
		case mouse_type::wheel:
			key = keyc_mouse(button == 0 ?
			    key_mouse_kind::wheel_up :
			    key_mouse_kind::wheel_down, where);
			break;
		case mouse_type::double_click:
			if (button != 3)
				key = keyc_mouse(kind(
				    key_mouse_kind::double_click1, button),
				    where);
			break;
		case mouse_type::triple_click:
			if (button != 3)
				key = keyc_mouse(kind(
				    key_mouse_kind::triple_click1, button),
				    where);
			break;
		}
	}
	if (key == KEYCODE_UNKNOWN)
		return key;
	// For a release b came from the previous event, so the modifiers added are the ones reported
	// then.
	if (b & MOUSE_MASK_META)
		key |= KEYCODE_META;
	if (b & MOUSE_MASK_CTRL)
		key |= KEYCODE_CTRL;
	if (b & MOUSE_MASK_SHIFT)
		key |= KEYCODE_SHIFT;
	return key;
}

// Where on the client a position falls: a status line, a pane border or a
// pane. False when it is nowhere a key is made for.
static bool
server_client_mouse_place(client *c, mouse_event *m, u_int x, u_int y,
    key_mouse_place *where)
{
	session *s = c->session;
	tty *tty = &c->tty;

	m->s = (int)s->id;
	m->w = -1;
	m->wp = -1;
	m->statuslines = status_line_size(c);
	// First row of the status lines, or -1 without any: a 24-row terminal with two lines at the
	// bottom gives 22.
	if (m->statuslines == 0)
		m->statusat = -1;
	else if (s->statusat == 0)
		m->statusat = 0;
	else
		m->statusat = (int)(tty->sy - m->statuslines);

	if (m->statusat != -1 && y >= (u_int)m->statusat &&
	    y < (u_int)m->statusat + m->statuslines) {
		// What is drawn there decides (the build's own status line).
		return status_mouse_place(c, m, x, y - m->statusat, where);
	}

	// From here y is a row of the window area: rows under a status line at the top move up by its
	// height, and a row past a bottom one is held to the last row above it.
	if (m->statusat == 0)
		y = y < m->statuslines ? y : y - m->statuslines;
	else if (m->statusat > 0 && y >= (u_int)m->statusat)
		y = m->statusat - 1;

	if (s->curw == nullptr)
		return false;
	window *w = s->curw->window;
	u_int ox = 0, oy = 0, sx = w->sx, sy = w->sy;
	tty_window_offset(tty, &ox, &oy, &sx, &sy);
	log_debug("mouse window @%u at %u,%u (%ux%u)", w->id, ox, oy, sx, sy);
	if (x > sx || y > sy)
		return false;
	u_int px = x + ox, py = y + oy;
	m->ox = ox;
	m->oy = oy;

	if (~w->flags & WINDOW_ZOOMED) {
		for (window_pane *wp : w->panes) {
			// A border belongs to the pane on its left or above it: a pane at column 0 and 40 wide
			// owns column 40. The ranges reach one cell past both ends so that corners count.
			if ((wp->xoff + wp->sx == px &&
			    wp->yoff <= 1 + py && wp->yoff + wp->sy >= py) ||
			    (wp->yoff + wp->sy == py &&
			    wp->xoff <= 1 + px && wp->xoff + wp->sx >= px)) {
				log_debug("mouse on pane %%%u border", wp->id);
				m->w = (int)w->id;
				m->wp = (int)wp->id;
				*where = key_mouse_place::border;
				return true;
			}
		}
	}
	window_pane *wp = window_get_active_at(w, px, py);
	if (wp == nullptr)
		return false;
	log_debug("mouse %u,%u on pane %%%u", px, py, wp->id);
	m->w = (int)w->id;
	m->wp = (int)wp->id;
	*where = key_mouse_place::pane;
	return true;
}

// Turns the raw mouse report into the key for what happened where.
static key_code
server_client_check_mouse(client *c, key_event *event)
{
	mouse_event *m = &event->m;
	tty *tty = &c->tty;

	log_debug("%s mouse %02x at %u,%u (last %u,%u) (%d)", c->name.c_str(),
	    m->b, m->x, m->y, m->lx, m->ly, tty->mouse_drag_flag);

	mouse_classify_state st;
	st.click_flags = c->flags & (CLIENT_DOUBLE_CLICK | CLIENT_TRIPLE_CLICK);
	st.click_button = c->click_button;
	st.drag_flag = tty->mouse_drag_flag;
	st.drag_update = tty->mouse_drag_update != nullptr;

	u_int x, y, b;
	mouse_type type = server_client_mouse_type(*m, &st, &x, &y, &b);
	if (type == mouse_type::none)
		return KEYCODE_UNKNOWN;
	// Only presses touch the click state. A release between two presses leaves the timer running,
	// so down, up, down within the limit is still a double click.
	if (type == mouse_type::down || type == mouse_type::double_click ||
	    type == mouse_type::triple_click) {
		server_client_stop_timer(&c->click_timer);
		c->flags &= ~(CLIENT_DOUBLE_CLICK | CLIENT_TRIPLE_CLICK);
		c->flags |= st.click_flags;
		c->click_button = st.click_button;
		if (st.click_timer_start) {
			server_client_start_timer(&c->click_timer,
			    server_client_click_timer, c,
			    SERVER_CLIENT_CLICK_MSEC);
		}
	}

	key_mouse_place where;
	if (!server_client_mouse_place(c, m, x, y, &where))
		return KEYCODE_UNKNOWN;

	key_code key = server_client_mouse_key(type, where, b, &st);
	tty->mouse_drag_flag = st.drag_flag;
	// Both handlers are dropped once the drag is over, so that the next drag starts with a key of
	// its own.
	if (st.drag_end) {
		if (tty->mouse_drag_release != nullptr)
			tty->mouse_drag_release(c, m);
		tty->mouse_drag_update = nullptr;
		tty->mouse_drag_release = nullptr;
	}
	if (key != KEYCODE_UNKNOWN && log_enabled())
		log_debug("mouse key is %s", key_string_lookup_key(key).c_str());
	return key;
}

// The key's name for the log: typed text only as its length.
static std::string
server_client_key_log_name(key_code key)
{
	key_code bare = key & KEYCODE_MASK_MODIFIERS;
	if (bare >= KEYCODE_BASE && bare < KEYCODE_USER + KEYCODE_USER_COUNT)
		return key_string_lookup_key(key);
	return "key";
}

// Whether the key belongs to a paste: keys arriving faster than
// assume-paste-time apart. The first of a burst is still looked up.
static bool
server_client_assume_paste(session *s)
{
	long t = options_get_number(s->options, "assume-paste-time");
	if (t == 0)
		return false;
	timeval tv;
	// With an option value of 1, keys under 1000 microseconds apart are a burst. Of three such
	// keys after a pause, the first clears the flag, the second sets it and is still looked up,
	// and the third is taken as pasted. Times and flag are the session's, so its clients share
	// them.
	timersub(&s->activity_time, &s->last_activity_time, &tv);
	if (tv.tv_sec == 0 && tv.tv_usec < t * 1000) {
		log_debug("session %s pasting (flag %d)", s->name.c_str(),
		    (s->flags & SESSION_PASTING) != 0);
		if (s->flags & SESSION_PASTING)
			return true;
		s->flags |= SESSION_PASTING;
		return false;
	}
	log_debug("session %s not pasting", s->name.c_str());
	s->flags &= ~SESSION_PASTING;
	return false;
}

static void
server_client_key_table_reset(client *c)
{
	server_client_set_key_table(c, nullptr);
	server_status_client(c);
}

// Looks the key up in the client's tables and runs its binding, or hands
// it to the pane.
static void
server_client_key_dispatch(cmdq_item *item, client *c, key_event *event)
{
	session *s = c->session;
	mouse_event *m = &event->m;
	key_code key = event->key;
	cmd_find_state fs;
	window_pane *wp = nullptr;

	if (keyc_is_mouse(key)) {
		if (cmd_find_from_mouse(&fs, m, 0) == 0)
			wp = fs.wp;
		else {
			cmd_find_from_session(&fs, s, 0);
			wp = s->curw != nullptr ? s->curw->window->active :
			    nullptr;
		}
		if (!options_get_number(s->options, "mouse"))
			goto forward_key;
	} else {
		cmd_find_from_session(&fs, s, 0);
		wp = s->curw != nullptr ? s->curw->window->active : nullptr;
		// Skipping the tables keeps a prefix or bound character inside pasted text from running a
		// command.
		if (server_client_assume_paste(s))
			goto forward_key;
	}

	{
		key_table *table;
		// The pane's mode supplies the table only while the client is in its default one, so a
		// prefix or other chosen table still wins inside a mode.
		if (c->keytable->name == server_client_get_key_table(c) &&
		    wp != nullptr && !wp->modes.empty() &&
		    wp->modes.front()->mode->key_table != nullptr) {
			table = key_bindings_get_table(
			    wp->modes.front()->mode->key_table(
			    wp->modes.front().get()), true);
		} else
			table = c->keytable;
		key_table *first = table;

	try_again:
		key_code prefix = (key_code)options_get_number(s->options,
		    "prefix");
		key_code prefix2 = (key_code)options_get_number(s->options,
		    "prefix2");
		key_code bare = key & ~KEYCODE_XTERM;
		// The prefix is tested ahead of the bindings in tables other than its own, where a second
		// press is looked up as an ordinary key.
		if ((bare == prefix || bare == prefix2) &&
		    table->name != "prefix") {
			server_client_set_key_table(c, "prefix");
			server_status_client(c);
			return;
		}

		if (wp != nullptr)
			log_debug("key table %s (pane %%%u)",
			    table->name.c_str(), wp->id);
		else
			log_debug("key table %s (no pane)",
			    table->name.c_str());
		if (c->flags & CLIENT_REPEAT)
			log_debug("currently repeating");

		key_binding *bd = key_bindings_get(table, bare);
		if (bd == nullptr)
			bd = key_bindings_get(table, KEYC_ANY);
		if (bd != nullptr) {
			// After the prefix and a repeatable key, a key whose binding lacks the repeat flag is
			// looked up afresh in the default table. Moving first along with table lets it reach
			// the pane if it is unbound there.
			if ((c->flags & CLIENT_REPEAT) &&
			    (~bd->flags & KEY_BINDING_REPEAT)) {
				log_debug("found in key table %s (not "
				    "repeating)", table->name.c_str());
				server_client_set_key_table(c, nullptr);
				first = table = c->keytable;
				c->flags &= ~CLIENT_REPEAT;
				server_status_client(c);
				goto try_again;
			}
			log_debug("found in key table %s",
			    table->name.c_str());

			// Switching the client's table below may drop its reference, so this one holds the
			// table that bd came from until the dispatch is done.
			table->references++;
			long xtimeout = options_get_number(s->options,
			    "repeat-time");
			// A repeatable binding leaves the client in its table for the following key. Otherwise
			// the table is reset ahead of the dispatch, so that a table chosen by the command is
			// not undone here.
			if (xtimeout != 0 && (bd->flags & KEY_BINDING_REPEAT)) {
				c->flags |= CLIENT_REPEAT;
				server_client_start_timer(&c->repeat_timer,
				    server_client_repeat_timer, c, xtimeout);
			} else {
				c->flags &= ~CLIENT_REPEAT;
				server_client_set_key_table(c, nullptr);
			}
			server_status_client(c);
			key_bindings_dispatch(bd, item, c, m, &fs);
			key_bindings_unref_table(table);
			return;
		}

		log_debug("not found in key table %s", table->name.c_str());
		// This retry cannot loop, as it leaves the default table in use and the flag clear. first
		// stays behind unless the client was repeating, so an unbound key after the prefix, or in
		// a mode's own table, is dropped below and does not reach the program.
		if (table->name != server_client_get_key_table(c) ||
		    (c->flags & CLIENT_REPEAT)) {
			log_debug("trying in root table");
			server_client_set_key_table(c, nullptr);
			table = c->keytable;
			if (c->flags & CLIENT_REPEAT)
				first = table;
			c->flags &= ~CLIENT_REPEAT;
			server_status_client(c);
			goto try_again;
		}
		if (first != table) {
			// Begun in another table and bound nowhere: dropped.
			server_client_key_table_reset(c);
			return;
		}
	}

forward_key:
	// Tested after the tables, so a read-only client can still run bindings although its keys do
	// not reach a pane.
	if (c->flags & CLIENT_READONLY)
		return;
	if (wp != nullptr) {
		winlink *wl = s->curw;
		window_pane_key(wp, c, s, wl, key, m);
	}
}

static cmd_retval
server_client_key_callback(cmdq_item *item, void *data)
{
	client *c = cmdq_get_client(item);
	auto *event = static_cast<key_event *>(data);

	// The client owns the event until now; it goes when this returns.
	std::unique_ptr<key_event> owned;
	for (auto it = c->pending_keys.begin(); it != c->pending_keys.end();
	    ++it) {
		if (it->get() == event) {
			owned = std::move(*it);
			c->pending_keys.erase(it);
			break;
		}
	}

	// Checked again because commands queued ahead of this key may have detached the client or
	// stopped its keys.
	if (c->session != nullptr && (~c->flags & CLIENT_NOKEYS)) {
		session *s = c->session;
		if (gettimeofday(&c->activity_time, nullptr) != 0)
			fatal("gettimeofday failed");
		session_update_activity(s, &c->activity_time);

		event->m.valid = 0;
		bool go = true;
		// Raw mouse reports are classified here and not on arrival, so they are matched to the
		// layout left by the commands before them.
		if (event->key == KEYC_MOUSE) {
			if (c->flags & CLIENT_READONLY)
				go = false;
			else {
				event->key = server_client_check_mouse(c,
				    event);
				if (event->key == KEYCODE_UNKNOWN)
					go = false;
				else {
					event->m.valid = 1;
					event->m.key = event->key;
				}
			}
			if (go && (event->key & KEYCODE_MASK_MODIFIERS) ==
			    KEYC_DRAGGING) {
				if (c->tty.mouse_drag_update != nullptr)
					c->tty.mouse_drag_update(c, &event->m);
				go = false;
			}
		}
		if (go) {
			if (log_enabled())
				log_debug("%s: %s", c->name.c_str(),
				    server_client_key_log_name(event->key)
				    .c_str());
			server_client_key_dispatch(item, c, event);
		}
	}
	server_client_update_latest(c);
	return CMD_RETURN_NORMAL;
}

// A return of 0 leaves the event with the caller; 1 means that pending_keys has taken it over.
int
server_client_handle_key(client *c, key_event *event)
{
	if (c->session == nullptr || (c->flags & CLIENT_NOKEYS))
		return 0;

	// A key clears the message, and an open prompt, then an overlay, take
	// it first; a read-only client's keys do none of that. The overlay's
	// callback says 0 when it used the key, 1 when it used it and is done,
	// anything else when it is done and the key goes on.
	if (~c->flags & CLIENT_READONLY) {
		status_message_clear(c);
		if (server_client_identify_key(c, event))
			return 0;
		if (c->prompt_string.has_value() &&
		    status_prompt_key(c, event->key) == 0)
			return 0;
		if (c->overlay_key != nullptr) {
			switch (c->overlay_key(c, event)) {
			case 0:
				return 0;
			case 1:
				server_client_clear_overlay(c);
				return 0;
			}
			server_client_clear_overlay(c);
		}
	}

	c->pending_keys.emplace_back(event);
	cmdq_append(c, cmdq_get_callback(server_client_key_callback, event));
	return 1;
}
