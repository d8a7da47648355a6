// Menus: a titled list of items drawn in a box over a client's terminal.
//
// A menu belongs to its builder until menu_display succeeds, and to the
// shown menu's state (menu_data) from then on, which frees it when the menu
// goes. Choosing an item either calls the opener's callback (once; closing
// without a choice calls it with index -1 and KEYCODE_NONE) or queues the
// item's command for the client. The key handling is a plain state machine
// over menu_data (menu_key_cb), usable without a terminal.
#pragma once

#include "commands/cmd_find.h"
#include "commands/key_code.h"
#include "terminal/screen.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct client;
struct cmdq_item;
struct mouse_event;
struct window_pane;

// An item handed to a menu; static tables end with a null label.
struct menu_item {
	const char *name;
	key_code key;
	const char *command;
};

// An item as the menu keeps it: no name is a separator, a name starting
// with "-" a disabled line.
struct menu_line {
	std::optional<std::string> name;
	key_code key = 0;
	std::optional<std::string> command;
};

struct menu {
	std::string title;
	std::vector<menu_line> items;
	u_int count = 0;
	u_int width = 0;
};

// index is the chosen item, or (u_int)-1 with KEYCODE_NONE for none.
using menu_choice_cb = void (*)(menu *m, u_int idx, key_code key, void *data);

constexpr int MENU_NOMOUSE = 0x1;

// The state of a shown menu.
struct menu_data {
	cmdq_item *item = nullptr;
	int flags = 0;
	cmd_find_state fs;
	screen s;
	u_int px = 0;
	u_int py = 0;
	menu *m = nullptr;
	int choice = -1;
	client *c = nullptr;
	menu_choice_cb cb = nullptr;
	void *data = nullptr;
};

menu *menu_create(const char *title);
void menu_add_items(menu *m, const menu_item *items, cmdq_item *qitem,
    client *c, cmd_find_state *fs);
void menu_add_item(menu *m, const menu_item *item, cmdq_item *qitem,
    client *c, cmd_find_state *fs);
void menu_free(menu *m);

// Whether item i can be chosen (not a separator, not disabled).
bool menu_item_enabled(const menu *m, u_int i);

// Shows the menu as the client's overlay with its box's top-left corner at
// px, py of the terminal: 0, or -1 when the terminal is too small for it
// (the menu then still belongs to the caller). MENU_NOMOUSE: opened from
// the keyboard, so mouse buttons other than the left close it. A chosen
// item's command runs for the client in the target state fs (or the
// client's own when fs is null), and not at all once that target has gone.
int menu_display(menu *m, int flags, cmdq_item *item, u_int px, u_int py,
    client *c, cmd_find_state *fs, menu_choice_cb cb, void *data);

// Turns a position x, y within pane wp into the client's terminal's.
void menu_pane_position(client *c, window_pane *wp, u_int *x, u_int *y);

// The overlay's operations. The state is made by menu_prepare (which takes
// the menu); menu_key_cb returns 1 when the menu should close;
// menu_free_cb releases everything.
menu_data *menu_prepare(menu *m, int flags, cmdq_item *item, u_int px,
    u_int py, client *c, cmd_find_state *fs, menu_choice_cb cb, void *data);
int menu_key_cb(menu_data *md, key_code key, mouse_event *m);
void menu_draw_screen(menu_data *md);
void menu_free_cb(menu_data *md);
