// The mode tree: the chooser framework under the buffer, client and tree
// modes. It shows a list of possibly nested items, one per line, with a
// quick-choice key, a tag marker and a text per item, and under the list a
// preview box the owning mode draws for the current item. It handles moving,
// expanding and collapsing, tagging, sort orders, a filter, a search and
// the item menus; the owning mode then acts on its own keys.
//
// The data is reference-counted: the mode holds one reference, each open
// prompt or menu another. mode_tree_free marks it dead and drops the mode's
// reference; a holder's callback does nothing once it is dead and drops its
// reference when it is done. Items are rebuilt from scratch on every build
// and keep their expanded and tagged states only through their tags.
#pragma once

#include "commands/key_code.h"
#include "modes/menu.h"
#include "terminal/screen.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct args;
struct client;
struct cmd_find_state;
struct mouse_event;
struct screen_write_ctx;
struct window_pane;

struct mode_tree_sort_criteria {
	u_int field = 0;
	int reversed = 0;
};

// tag is in and out: the build may change it to pick the current item.
using mode_tree_build_cb = void (*)(void *modedata,
    mode_tree_sort_criteria *sc, uint64_t *tag, const char *filter);
using mode_tree_draw_cb = void (*)(void *modedata, void *itemdata,
    screen_write_ctx *ctx, u_int sx, u_int sy);
using mode_tree_search_cb = bool (*)(void *modedata, void *itemdata,
    const char *ss);
using mode_tree_menu_cb = void (*)(void *modedata, client *c, key_code key);
using mode_tree_each_cb = void (*)(void *modedata, void *itemdata, client *c,
    key_code key);

// No tag: the build keeps the current line.
constexpr uint64_t MODE_TREE_NO_TAG = UINT64_MAX;

struct mode_tree_item {
	mode_tree_item *parent = nullptr;
	void *itemdata = nullptr;
	u_int line = 0;
	uint64_t tag = 0;
	std::string name;
	std::string text;
	int expanded = 0;
	int tagged = 0;
	std::vector<std::unique_ptr<mode_tree_item>> children;
};
using mode_tree_list = std::vector<std::unique_ptr<mode_tree_item>>;

struct mode_tree_line {
	mode_tree_item *item = nullptr;
	u_int depth = 0;
	int last = 0;
	int flat = 0;
};

struct mode_tree_data {
	int dead = 0;
	int references = 1;
	int zoomed = -1;

	window_pane *wp = nullptr;
	void *modedata = nullptr;
	const menu_item *menu = nullptr;

	const char **sort_list = nullptr;
	u_int sort_size = 0;
	mode_tree_sort_criteria sort_crit;

	mode_tree_build_cb buildcb = nullptr;
	mode_tree_draw_cb drawcb = nullptr;
	mode_tree_search_cb searchcb = nullptr;
	mode_tree_menu_cb menucb = nullptr;

	mode_tree_list children;
	mode_tree_list saved;

	std::vector<mode_tree_line> line_list;

	u_int width = 0;
	u_int height = 0;
	u_int offset = 0;
	u_int current = 0;

	std::unique_ptr<screen> s;

	int preview = 1;
	std::optional<std::string> search;
	std::optional<std::string> filter;
	int no_matches = 0;
};

mode_tree_data *mode_tree_start(window_pane *wp, args *a,
    mode_tree_build_cb buildcb, mode_tree_draw_cb drawcb,
    mode_tree_search_cb searchcb, mode_tree_menu_cb menucb, void *modedata,
    const menu_item *menu, const char **sort_list, u_int sort_size,
    screen **sp);
void mode_tree_zoom(mode_tree_data *mtd, args *a);
void mode_tree_build(mode_tree_data *mtd);
void mode_tree_draw(mode_tree_data *mtd);
void mode_tree_resize(mode_tree_data *mtd, u_int sx, u_int sy);
void mode_tree_free(mode_tree_data *mtd);

void mode_tree_add_ref(mode_tree_data *mtd);
void mode_tree_remove_ref(mode_tree_data *mtd);

mode_tree_item *mode_tree_add(mode_tree_data *mtd, mode_tree_item *parent,
    void *itemdata, uint64_t tag, const char *name, const char *text,
    int expanded);
void mode_tree_remove(mode_tree_data *mtd, mode_tree_item *item);

void *mode_tree_get_current(mode_tree_data *mtd);
const char *mode_tree_get_current_name(mode_tree_data *mtd);
void mode_tree_set_current(mode_tree_data *mtd, uint64_t tag);
void mode_tree_expand_current(mode_tree_data *mtd);
void mode_tree_expand(mode_tree_data *mtd, uint64_t tag);
void mode_tree_up(mode_tree_data *mtd, int wrap);
void mode_tree_down(mode_tree_data *mtd, int wrap);
u_int mode_tree_count_tagged(mode_tree_data *mtd);
// The itemdata of every tagged item in line order, or of the current one
// when none is tagged and current is set.
std::vector<void *> mode_tree_tagged_items(mode_tree_data *mtd, int current);
void mode_tree_each_tagged(mode_tree_data *mtd, mode_tree_each_cb cb,
    client *c, key_code key, int current);

// Returns 1 when the mode should end. The key may become Enter (a choice by
// number or double click) or KEYCODE_NONE (consumed); *xp and *yp get the
// position within the pane when a mouse event was handled.
int mode_tree_key(mode_tree_data *mtd, client *c, key_code *key,
    mouse_event *m, u_int *xp, u_int *yp);

// What the search ("C-s", "/", "?") and filter ("f") prompts do with their
// answer: an empty text clears it. Nothing once the data is dead.
void mode_tree_search_set(mode_tree_data *mtd, const char *ss);
void mode_tree_filter_set(mode_tree_data *mtd, const char *ss);

// An item menu's callback record: it holds a reference on the data.
struct mode_tree_menu {
	mode_tree_data *data;
	client *c;
	u_int line;
	void *itemdata;
};
// Opens the item menu of line offset + y (outside the list: the chooser's
// own menu) at x, y of the pane.
void mode_tree_display_menu(mode_tree_data *mtd, client *c, u_int x, u_int y,
    int outside);
void mode_tree_menu_callback(menu *m, u_int idx, key_code key, void *data);

void mode_tree_run_command(client *c, cmd_find_state *fs,
    const char *template_, const char *name);
