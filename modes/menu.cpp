/*
 * Builds menus, draws them on a screen of their own laid over the client's terminal, and turns
 * keys and mouse events into a choice. menu_display wraps the menu in a menu_data, which becomes
 * the client's overlay data; the overlay functions cast it back and pass it on. A key result of 1
 * asks for the menu to close. Freeing the overlay then continues the waiting queue item, tells a
 * callback that has not yet been called that nothing was chosen, and releases the menu.
 */
#include "modes/menu.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "commands/key_string.h"
#include "server/server_client.h"
#include "server/log.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/format_draw.h"
#include "terminal/mouse_event.h"
#include "terminal/screen_write.h"
#include "terminal/screen_redraw.h"
#include "terminal/screen_write_menu.h"
#include "terminal/status.h"
#include "terminal/tty.h"
#include "terminal/tty_keys.h"

menu *
menu_create(const char *title)
{
	menu *m = new menu;
	m->title = title != nullptr ? title : "";
	return m;
}

void
menu_add_items(menu *m, const menu_item *items, cmdq_item *qitem, client *c,
    cmd_find_state *fs)
{
	// Only a null name ends the table; an empty one is passed on and becomes a separator.
	for (const menu_item *loop = items; loop->name != nullptr; loop++)
		menu_add_item(m, loop, qitem, c, fs);
}

void
menu_add_item(menu *m, const menu_item *item, cmdq_item *qitem, client *c,
    cmd_find_state *fs)
{
	if (item == nullptr || item->name == nullptr || *item->name == '\0') {
		// A separator; none at the top.
		if (m->count == 0)
			return;
		// count is kept equal to items.size() by hand; the bounds tests and the box height rely on
		// it.
		m->items.push_back(menu_line{});
		m->count++;
		return;
	}

	session *s = fs != nullptr ? fs->s : nullptr;
	winlink *wl = fs != nullptr ? fs->wl : nullptr;
	window_pane *wp = fs != nullptr ? fs->wp : nullptr;

	std::string name = format_single(qitem, item->name, c, s, wl, wp);
	// A name that expands to nothing drops the item, whereas a name that was empty beforehand
	// makes a separator.
	if (name.empty())
		return;

	menu_line line;
	if (name[0] == '-' || item->key == KEYCODE_NONE ||
	    item->key == KEYCODE_UNKNOWN)
		line.name = name;
	else {
		line.name = name + "#[default] #[align=right](" +
		    key_string_lookup_key(item->key) + ")";
	}
	// Formats in the command are expanded now, with the values of the moment the menu is built;
	// parsing waits until the item is chosen.
	if (item->command != nullptr)
		line.command = format_single(qitem, item->command, c, s, wl, wp);
	line.key = item->key;

	// The key label is already part of the name here, so the widest line includes it.
	u_int width = format_width(*line.name);
	if (width > m->width)
		m->width = width;

	m->items.push_back(std::move(line));
	m->count++;
}

void
menu_free(menu *m)
{
	delete m;
}

bool
menu_item_enabled(const menu *m, u_int i)
{
	if (i >= m->count)
		return false;
	const menu_line &line = m->items[i];
	return line.name.has_value() && !line.name->empty() &&
	    (*line.name)[0] != '-';
}

menu_data *
menu_prepare(menu *m, int flags, cmdq_item *item, u_int px, u_int py,
    client *c, cmd_find_state *fs, menu_choice_cb cb, void *data)
{
	menu_data *md = new menu_data;
	md->item = item;
	md->flags = flags;
	if (fs != nullptr)
		cmd_find_copy_state(&md->fs, fs);
	else
		cmd_find_clear_state(&md->fs, 0);
	// Two extra rows hold the top and bottom of the box, so item i sits on row i + 1. Three items
	// of width 10 need a screen of 14 by 5.
	screen_init(&md->s, m->width + 4, m->count + 2, 0);
	md->px = px;
	md->py = py;
	md->m = m;
	md->choice = -1;
	md->c = c;
	md->cb = cb;
	md->data = data;
	return md;
}

// The overlay's operations on the client's menu.
static void
menu_overlay_draw(client *c, screen_redraw_ctx *)
{
	auto *md = static_cast<menu_data *>(c->overlay_data);
	tty *tty = &c->tty;

	menu_draw_screen(md);
	for (u_int i = 0; i < screen_size_y(&md->s); i++) {
		tty_draw_line(tty, nullptr, &md->s, 0, i, screen_size_x(&md->s),
		    md->px, md->py + i);
	}

	// The highlight follows the pointer.
	if (~md->flags & MENU_NOMOUSE)
		tty_update_mode(tty, (tty->mode & ~MODE_MOUSE_ANY) |
		    MODE_MOUSE_ALL, nullptr);
}

static int
menu_overlay_key(client *c, key_event *event)
{
	auto *md = static_cast<menu_data *>(c->overlay_data);
	int choice = md->choice;

	if (menu_key_cb(md, event->key, &event->m) != 0)
		return 1;
	// A redraw is requested only when the highlight moved.
	if (md->choice != choice)
		c->flags |= CLIENT_REDRAW_OVERLAY;
	return 0;
}

static void
menu_overlay_free(client *c)
{
	menu_free_cb(static_cast<menu_data *>(c->overlay_data));
}

void
menu_pane_position(client *c, window_pane *wp, u_int *x, u_int *y)
{
	u_int ox = 0, oy = 0, sx, sy;
	if (c->session != nullptr && c->session->curw != nullptr)
		tty_window_offset(&c->tty, &ox, &oy, &sx, &sy);
	// Signed arithmetic lets a position left of or above the visible part go negative and be
	// clamped: xoff 0, x 5 and ox 20 give -15, hence 0.
	long tx = (long)wp->xoff + *x - ox, ty = (long)wp->yoff + *y - oy;
	if (status_at_line(c) == 0)
		ty += status_line_size(c);
	*x = tx > 0 ? (u_int)tx : 0;
	*y = ty > 0 ? (u_int)ty : 0;
}

int
menu_display(menu *m, int flags, cmdq_item *item, u_int px, u_int py,
    client *c, cmd_find_state *fs, menu_choice_cb cb, void *data)
{
	// Only an attached terminal shows a menu, and answers it.
	if (c == nullptr || c->session == nullptr ||
	    (c->flags & CLIENT_CONTROL)) {
		log_debug("%s: no terminal for menu \"%s\"", __func__,
		    m->title.c_str());
		return -1;
	}
	// This test must precede the clamping below, whose unsigned subtractions would otherwise wrap.
	// On 80 columns a menu of width 20 can start no further right than 80 - 24 = 56.
	if (c->tty.sx < m->width + 4 || c->tty.sy < m->count + 2) {
		log_debug("%s: %s: no room for menu \"%s\"", __func__,
		    c->name.c_str(), m->title.c_str());
		return -1;
	}

	// Kept inside the terminal: a box past its edge would wrap onto the
	// lines below (a chooser opens its menus where the mouse is).
	if (px > c->tty.sx - (m->width + 4))
		px = c->tty.sx - (m->width + 4);
	if (py > c->tty.sy - (m->count + 2))
		py = c->tty.sy - (m->count + 2);

	// From here the menu belongs to md; the failures above return before that, leaving it with the
	// caller.
	menu_data *md = menu_prepare(m, flags, item, px, py, c, fs, cb, data);
	server_client_set_overlay(c, 0, menu_overlay_draw, menu_overlay_key,
	    menu_overlay_free, md);
	return 0;
}

void
menu_draw_screen(menu_data *md)
{
	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, &md->s);
	screen_write_clearscreen(&ctx, 8);
	screen_write_menu(&ctx, md->m, md->choice);
	screen_write_stop(&ctx);
}

void
menu_free_cb(menu_data *md)
{
	if (md->item != nullptr)
		cmdq_continue(md->item);
	// The callback receives the menu, so it must run before menu_free. After a choice cb is
	// already null and this is skipped.
	if (md->cb != nullptr)
		md->cb(md->m, (u_int)-1, KEYCODE_NONE, md->data);
	menu_free(md->m);
	delete md;
}

// Moves the highlight to the next enabled item in direction dir, wrapping;
// stays where it is when no other item can be chosen.
static void
menu_step(menu_data *md, int dir)
{
	menu *m = md->m;
	if (m->count == 0)
		return;
	int i = md->choice;
	// At most count steps, so the search ends even when nothing is enabled. From -1, down tries
	// item 0 first and up the last one; with a separator at 1, down from 0 lands on 2.
	for (u_int n = 0; n < m->count; n++) {
		if (dir > 0)
			i = (i == -1 || i >= (int)m->count - 1) ? 0 : i + 1;
		else
			i = (i <= 0) ? (int)m->count - 1 : i - 1;
		if (menu_item_enabled(m, (u_int)i)) {
			md->choice = i;
			return;
		}
	}
}

// Chooses item i; always closes the menu.
static int
menu_choose(menu_data *md, int i)
{
	menu *m = md->m;
	if (i < 0 || !menu_item_enabled(m, (u_int)i))
		return 1;
	const menu_line &line = m->items[(u_int)i];
	if (md->cb != nullptr) {
		menu_choice_cb cb = md->cb;
		// Cleared before the call so that menu_free_cb does not report a second, empty choice. A
		// callback also takes precedence over the item's command.
		md->cb = nullptr;
		cb(m, (u_int)i, line.key, md->data);
		return 1;
	}
	if (!line.command.has_value())
		return 1;

	// The command was made for the menu's target: when that has gone
	// while the menu showed, the command would act on whatever is current
	// instead (another pane to kill, say), so it is not run.
	if (!cmd_find_empty_state(&md->fs) && !cmd_find_valid_state(&md->fs)) {
		log_debug("%s: target of \"%s\" has gone", __func__,
		    line.command->c_str());
		return 1;
	}

	cmd_parse_result pr = cmd_parse_from_string(line.command->c_str(),
	    nullptr);
	switch (pr.status) {
	case CMD_PARSE_EMPTY:
		break;
	case CMD_PARSE_ERROR:
		cmdq_append(md->c, cmdq_get_error(pr.error.c_str()));
		break;
	case CMD_PARSE_SUCCESS: {
		// The command gets the mouse event of the queue item the menu was shown with, not the
		// click that chose the line. It is read here, before menu_free_cb continues that item.
		mouse_event *event = md->item != nullptr ?
		    cmdq_get_mouse(md->item) : nullptr;
		cmdq_append(md->c, cmdq_get_command(pr.cmdlist, &md->fs,
		    event, 0));
		cmd_list_free(pr.cmdlist);
		break;
	}
	}
	return 1;
}

int
menu_key_cb(menu_data *md, key_code key, mouse_event *m)
{
	menu *mn = md->m;

	if (keyc_is_mouse(key)) {
		if (m == nullptr)
			return 0;
		if (md->flags & MENU_NOMOUSE) {
			// Low button bits of 0 mean the left button, which is ignored; other values, including
			// 3 for a release, close the menu.
			if ((m->b & 3) == 0)
				return 0;
			return 1;
		}
		bool released = (m->b & 3) == 3;
		// Item rows run from py + 1 to py + count. Outside the area a release closes the menu,
		// while other mouse events only clear the highlight.
		if (m->x < md->px || m->x > md->px + 4 + mn->width ||
		    m->y < md->py + 1 || m->y > md->py + mn->count) {
			if (released)
				return 1;
			md->choice = -1;
			return 0;
		}
		// A release chooses what an earlier event highlighted, not the row it happens on; with no
		// highlight, or on a separator, the menu just closes.
		if (released)
			return menu_choose(md, md->choice);
		// With py 5, a pointer at y 7 gives 7 - 6 = 1, the second item.
		md->choice = (int)(m->y - (md->py + 1));
		return 0;
	}

	// Item keys come before the built-in ones, so an item bound to "q" or "j" is chosen instead of
	// closing the menu or moving the highlight. The first enabled match wins.
	for (u_int i = 0; i < mn->count; i++) {
		if (menu_item_enabled(mn, i) && mn->items[i].key == key)
			return menu_choose(md, (int)i);
	}

	switch (key) {
	case 'q':
	case '\033':
	case '\003':
	case '\007':
		return 1;
	case '\r':
		// Enter with nothing highlighted closes the menu without a choice.
		return menu_choose(md, md->choice);
	case KEYC_DOWN:
	case 'j':
		menu_step(md, 1);
		return 0;
	case KEYC_UP:
	case 'k':
		menu_step(md, -1);
		return 0;
	}
	return 0;
}
