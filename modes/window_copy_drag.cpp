// Copy mode and the mouse: a command's mouse event moves the cursor first,
// and a press starts a selection that follows the drag, scrolling while the
// mouse is held on the top or bottom row.
#include "modes/window_copy_internal.h"

#include "commands/cmd_mouse.h"
#include "modes/window_mode.h"
#include "server/server_client.h"
#include "terminal/mouse_event.h"

#include <event2/event.h>

#include <algorithm>

namespace {

// The copy or view mode on top of the pane under the mouse, or null.
window_mode_entry *
window_copy_mouse_mode(const mouse_event *m, window_pane **wpp)
{
	window_pane *wp = cmd_mouse_pane(m, nullptr, nullptr);
	if (wp == nullptr || wp->modes.empty())
		return nullptr;
	// Only the front mode counts, so a copy mode beneath another mode gives null. wpp is set on
	// success alone; callers must test the result before using it.
	window_mode_entry *wme = wp->modes.front().get();
	if (wme->mode != &window_copy_mode && wme->mode != &window_view_mode)
		return nullptr;
	*wpp = wp;
	return wme;
}

void
window_copy_drag_update(client *c, mouse_event *m)
{
	window_pane *wp;
	window_mode_entry *wme;
	if (c == nullptr || (wme = window_copy_mouse_mode(m, &wp)) == nullptr)
		return;
	window_copy_mode_data *data = window_copy_data(wme);
	u_int sy = screen_size_y(&data->screen);

	// Stopped on every update and started again below only on an edge row, so moving off the edge
	// ends the scrolling.
	if (data->dragtimer != nullptr)
		evtimer_del(data->dragtimer.get());

	u_int x, y;
	if (cmd_mouse_at(wp, m, &x, &y, false) != 0)
		return;
	u_int old_cx = data->cx, old_cy = data->cy;

	window_copy_update_cursor(wme, x, y);
	if (window_copy_update_selection(wme, true, false)) {
		// Only the rows the cursor crossed are repainted: from row 5 to row 8 that is 4 rows from
		// 5. A word selection takes one row more, if there is one.
		u_int start = std::min(old_cy, data->cy);
		u_int end = std::max(old_cy, data->cy);
		if (data->selflag == window_copy_unit::word && end + 1 < sy)
			end++;
		window_copy_redraw_lines(wme, start, end - start + 1);
	}

	// A purely sideways move does not scroll. An unmoved pointer does go on, so holding still on
	// an edge row works.
	if (old_cy == data->cy && old_cx != data->cx)
		return;
	timeval tv = { 0, 50000 };
	if (y == 0) {
		window_copy_cursor_up(wme, true);
		if (data->dragtimer != nullptr)
			evtimer_add(data->dragtimer.get(), &tv);
	} else if (y == sy - 1) {
		window_copy_cursor_down(wme, true);
		if (data->dragtimer != nullptr)
			evtimer_add(data->dragtimer.get(), &tv);
	}
}

// Only the scrolling stops; the selection stays for a later command to copy.
void
window_copy_drag_release(client *c, mouse_event *m)
{
	window_pane *wp;
	window_mode_entry *wme;
	if (c == nullptr || (wme = window_copy_mouse_mode(m, &wp)) == nullptr)
		return;
	window_copy_mode_data *data = window_copy_data(wme);
	if (data->dragtimer != nullptr)
		evtimer_del(data->dragtimer.get());
}

} // namespace

void
window_copy_mouse_cursor(mouse_event *m)
{
	// Wheel events are left out so that scrolling does not drag the cursor to the pointer.
	if (m == nullptr || !m->valid || (m->b & MOUSE_MASK_WHEEL))
		return;
	window_pane *wp;
	window_mode_entry *wme = window_copy_mouse_mode(m, &wp);
	u_int x, y;
	if (wme == nullptr ||
	    cmd_mouse_at(wp, m, &x, &y, false) != 0)
		return;
	window_copy_update_cursor(wme, x, y);
}

void
window_copy_start_drag(client *c, mouse_event *m)
{
	window_pane *wp;
	window_mode_entry *wme;
	if (c == nullptr || m == nullptr ||
	    (wme = window_copy_mouse_mode(m, &wp)) == nullptr)
		return;
	u_int x, y;
	if (cmd_mouse_at(wp, m, &x, &y, true) != 0)
		return;
	window_copy_mode_data *data = window_copy_data(wme);

	c->tty.mouse_drag_update = window_copy_drag_update;
	c->tty.mouse_drag_release = window_copy_drag_release;

	u_int top = screen_hsize(data->backing) - data->oy;
	u_int line = top + y;
	// A press outside the span already selected by word or line begins a plain character selection
	// instead.
	if (x < data->selrx || x > data->endselrx || line != data->selry)
		data->selflag = window_copy_unit::character;

	switch (data->selflag) {
	case window_copy_unit::word:
		if (data->ws_set) {
			window_copy_update_cursor(wme, x, y);
			window_copy_cursor_previous_word_pos(wme, data->ws, &x,
			    &line);
			// Back from an absolute line to a row. A word that starts above the view is held at
			// row 0.
			y = line > top ? line - top : 0;
		}
		window_copy_update_cursor(wme, x, y);
		break;
	case window_copy_unit::line:
		window_copy_update_cursor(wme, 0, y);
		break;
	case window_copy_unit::character:
		window_copy_update_cursor(wme, x, y);
		// Only this case sets a new start. The word and line cases keep the existing selection and
		// just move the cursor.
		window_copy_start_selection(wme);
		break;
	}

	window_copy_redraw_screen(wme);
	// Run once at the press, so that an edge row can start scrolling before the mouse moves.
	window_copy_drag_update(c, m);
}
