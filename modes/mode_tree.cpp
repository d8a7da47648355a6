/*
 * Keeps a tree of items together with line_list, the flat list of items that have a line on
 * screen, and turns keys, mouse events and prompt answers into changes to both. A build moves the
 * old tree into saved, lets the owner's callback refill children through mode_tree_add, then
 * flattens the expanded part into line_list. The fields current and offset index that list, so a
 * change to expansion, sorting or filter needs a build before the next draw. Each build destroys
 * the previous items, so what must outlive it is carried by tag, not by pointer.
 */
#include "modes/mode_tree.h"

#include "commands/args.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/log.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/mouse_event.h"
#include "terminal/screen_write.h"
#include "terminal/format_draw.h"
#include "terminal/screen_write_menu.h"
#include "terminal/status.h"
#include "terminal/status_prompt.h"
#include "terminal/style.h"

#include <strings.h>

#include <cctype>
#include <cstring>

// The chooser's own menu, for a right click outside the list.
static const menu_item mode_tree_menu_items[] = {
	{ "Scroll Left", '<', nullptr },
	{ "Scroll Right", '>', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Cancel", 'q', nullptr },
	{ nullptr, KEYCODE_NONE, nullptr },
};

// Searches depth first, collapsed children included, so an item without a line is found too. If
// two items share a tag, the first in that order wins.
static mode_tree_item *
mode_tree_find_item(mode_tree_list &list, uint64_t tag)
{
	for (auto &mti : list) {
		if (mti->tag == tag)
			return mti.get();
		mode_tree_item *child = mode_tree_find_item(mti->children, tag);
		if (child != nullptr)
			return child;
	}
	return nullptr;
}

// Appends the items of one level, going down into expanded ones, and records in each item the
// index of its line. That index is what mode_tree_draw uses to get from a child to its parent's
// line.
static void
mode_tree_build_lines(mode_tree_data *mtd, mode_tree_list &list, u_int depth)
{
	int flat = 1;
	size_t first = mtd->line_list.size();
	for (size_t i = 0; i < list.size(); i++) {
		mode_tree_item *mti = list[i].get();
		mode_tree_line line;
		line.item = mti;
		line.depth = depth;
		line.last = (i == list.size() - 1);
		mti->line = (u_int)mtd->line_list.size();
		mtd->line_list.push_back(line);
		if (!mti->children.empty()) {
			flat = 0;
			if (mti->expanded)
				mode_tree_build_lines(mtd, mti->children,
				    depth + 1);
		}
	}
	// Whether a level is flat is known only after all its items were seen. The range also holds
	// deeper lines, which the recursion has already marked, hence the depth test. With A
	// (expanded, child A1) and B, the lines are A, A1, B: A and B get flat 0, A1 gets 1.
	for (size_t i = first; i < mtd->line_list.size(); i++) {
		if (mtd->line_list[i].depth == depth)
			mtd->line_list[i].flat = flat;
	}
}

static void
mode_tree_clear_tagged(mode_tree_list &list)
{
	for (auto &mti : list) {
		mti->tagged = 0;
		mode_tree_clear_tagged(mti->children);
	}
}

void
mode_tree_up(mode_tree_data *mtd, int wrap)
{
	if (mtd->line_list.empty())
		return;
	u_int size = (u_int)mtd->line_list.size();
	if (mtd->current == 0) {
		if (wrap) {
			mtd->current = size - 1;
			// Wrapping puts the last line on the bottom row: 30 lines at height 20 give current 29
			// and offset 10.
			if (size >= mtd->height)
				mtd->offset = size - mtd->height;
		}
	} else {
		mtd->current--;
		if (mtd->current < mtd->offset)
			mtd->offset--;
	}
}

void
mode_tree_down(mode_tree_data *mtd, int wrap)
{
	if (mtd->line_list.empty())
		return;
	if (mtd->current == mtd->line_list.size() - 1) {
		if (wrap) {
			mtd->current = 0;
			mtd->offset = 0;
		}
	} else {
		mtd->current++;
		if (mtd->current > mtd->offset + mtd->height - 1)
			mtd->offset++;
	}
}

void *
mode_tree_get_current(mode_tree_data *mtd)
{
	if (mtd->line_list.empty())
		return nullptr;
	return mtd->line_list[mtd->current].item->itemdata;
}

// The text belongs to the item, so the pointer is good only until the next build.
const char *
mode_tree_get_current_name(mode_tree_data *mtd)
{
	if (mtd->line_list.empty())
		return "";
	return mtd->line_list[mtd->current].item->name.c_str();
}

void
mode_tree_expand_current(mode_tree_data *mtd)
{
	if (mtd->line_list.empty())
		return;
	mode_tree_item *mti = mtd->line_list[mtd->current].item;
	if (!mti->expanded) {
		mti->expanded = 1;
		mode_tree_build(mtd);
	}
}

// Finds the item even under a collapsed parent, but does not expand that parent, so the item may
// still have no line afterwards.
void
mode_tree_expand(mode_tree_data *mtd, uint64_t tag)
{
	mode_tree_item *mti = mode_tree_find_item(mtd->children, tag);
	if (mti != nullptr && !mti->expanded) {
		mti->expanded = 1;
		mode_tree_build(mtd);
	}
}

// Looks only at items that have a line; a tag without one selects the first line. The earlier
// scroll position is not kept.
void
mode_tree_set_current(mode_tree_data *mtd, uint64_t tag)
{
	for (u_int i = 0; i < mtd->line_list.size(); i++) {
		if (mtd->line_list[i].item->tag == tag) {
			mtd->current = i;
			// Puts a line past the first screenful on the bottom row: height 10 and current 14
			// give offset 5. The test for zero keeps the unsigned height - 1 from wrapping.
			if (mtd->height != 0 && mtd->current > mtd->height - 1)
				mtd->offset = mtd->current - mtd->height + 1;
			else
				mtd->offset = 0;
			return;
		}
	}
	mtd->current = 0;
	mtd->offset = 0;
}

// Counts lines, so a tagged item hidden under a collapsed parent is left out, as it is in
// mode_tree_tagged_items.
u_int
mode_tree_count_tagged(mode_tree_data *mtd)
{
	u_int n = 0;
	for (const mode_tree_line &line : mtd->line_list) {
		if (line.item->tagged)
			n++;
	}
	return n;
}

std::vector<void *>
mode_tree_tagged_items(mode_tree_data *mtd, int current)
{
	std::vector<void *> chosen;
	for (const mode_tree_line &line : mtd->line_list) {
		if (line.item->tagged)
			chosen.push_back(line.item->itemdata);
	}
	if (chosen.empty() && current && !mtd->line_list.empty())
		chosen.push_back(mtd->line_list[mtd->current].item->itemdata);
	return chosen;
}

void
mode_tree_each_tagged(mode_tree_data *mtd, mode_tree_each_cb cb, client *c,
    key_code key, int current)
{
	// The callback may rebuild the tree: collect first.
	for (void *itemdata : mode_tree_tagged_items(mtd, current))
		cb(mtd->modedata, itemdata, c, key);
}

// Only sets up the data: there are no lines until the caller runs mode_tree_build. The screen
// handed out through sp stays owned by the data and goes away in mode_tree_free.
mode_tree_data *
mode_tree_start(window_pane *wp, args *a, mode_tree_build_cb buildcb,
    mode_tree_draw_cb drawcb, mode_tree_search_cb searchcb,
    mode_tree_menu_cb menucb, void *modedata, const menu_item *menu,
    const char **sort_list, u_int sort_size, screen **sp)
{
	mode_tree_data *mtd = new mode_tree_data;
	mtd->wp = wp;
	mtd->modedata = modedata;
	mtd->menu = menu;
	mtd->sort_list = sort_list;
	mtd->sort_size = sort_size;

	if (a != nullptr) {
		mtd->preview = !args_has(a, 'N');
		const char *sort = args_get(a, 'O');
		if (sort != nullptr) {
			// The name is matched without regard to case; an unknown one leaves the first sort
			// order in place.
			for (u_int i = 0; i < sort_size; i++) {
				if (strcasecmp(sort, sort_list[i]) == 0)
					mtd->sort_crit.field = i;
			}
		}
		mtd->sort_crit.reversed = args_has(a, 'r') ? 1 : 0;
		if (args_has(a, 'f'))
			mtd->filter = args_get(a, 'f');
	}

	mtd->buildcb = buildcb;
	mtd->drawcb = drawcb;
	mtd->searchcb = searchcb;
	mtd->menucb = menucb;

	mtd->s = std::make_unique<screen>();
	screen_init(mtd->s.get(), screen_size_x(&wp->base),
	    screen_size_y(&wp->base), 0);
	mtd->s->mode &= ~MODE_CURSOR;

	*sp = mtd->s.get();
	return mtd;
}

// Leaves one of three values in zoomed: -1 when no zoom was asked for, 1 when the window was
// zoomed already, 0 when it was not. mode_tree_free unzooms only for 0, so a zoom that was there
// before survives.
void
mode_tree_zoom(mode_tree_data *mtd, args *a)
{
	window_pane *wp = mtd->wp;
	if (a != nullptr && args_has(a, 'Z')) {
		mtd->zoomed = (wp->window->flags & WINDOW_ZOOMED) ? 1 : 0;
		if (!mtd->zoomed && window_zoom(wp) == 0)
			server_redraw_window(wp->window);
	} else
		mtd->zoomed = -1;
}

// Needs line_list to be filled, since the split depends on the number of lines. A screen of 30
// rows gives the list 20, or 15 if there are fewer than 20 lines. A screen of 14 gives 8, which is
// under 10, so the list takes all 14 and no preview is drawn.
static void
mode_tree_set_height(mode_tree_data *mtd)
{
	u_int sy = screen_size_y(mtd->s.get());
	u_int size = (u_int)mtd->line_list.size();

	if (!mtd->preview)
		mtd->height = sy;
	else {
		mtd->height = (sy / 3) * 2;
		if (mtd->height > size)
			mtd->height = sy / 2;
		if (mtd->height < 10 || sy - mtd->height < 2)
			mtd->height = sy;
	}
}

void
mode_tree_build(mode_tree_data *mtd)
{
	// The current tag has to be read before the old tree is replaced; the callback may change it
	// to choose another item.
	uint64_t tag = MODE_TREE_NO_TAG;
	if (!mtd->line_list.empty())
		tag = mtd->line_list[mtd->current].item->tag;

	// The old items stay alive in saved while the callback runs: mode_tree_add copies their state
	// from there, and line_list still points at them.
	mtd->saved = std::move(mtd->children);
	mtd->children.clear();

	const char *filter = mtd->filter ? mtd->filter->c_str() : nullptr;
	mtd->buildcb(mtd->modedata, &mtd->sort_crit, &tag, filter);
	mtd->no_matches = 0;
	// A filter that matches nothing is dropped for this build, so the full list is shown;
	// no_matches makes the preview title say so.
	if (mtd->children.empty() && filter != nullptr) {
		mtd->no_matches = 1;
		mtd->buildcb(mtd->modedata, &mtd->sort_crit, &tag, nullptr);
	}

	mtd->saved.clear();
	mtd->line_list.clear();
	mode_tree_build_lines(mtd, mtd->children, 0);

	// Without a tag, as on a first build where the callback chose none, the line number is kept,
	// or reset to 0 if the list is now too short.
	if (tag == MODE_TREE_NO_TAG && !mtd->line_list.empty()) {
		if (mtd->current >= mtd->line_list.size())
			mtd->current = 0;
		tag = mtd->line_list[mtd->current].item->tag;
	}
	// The size must be known before mode_tree_set_current, which works out the offset from the
	// height.
	mtd->width = screen_size_x(mtd->s.get());
	mode_tree_set_height(mtd);
	mode_tree_set_current(mtd, tag);

	if (mtd->height != 0 && mtd->current > mtd->height - 1 &&
	    mtd->current - mtd->height + 1 > mtd->offset)
		mtd->offset = mtd->current - mtd->height + 1;
}

void
mode_tree_add_ref(mode_tree_data *mtd)
{
	mtd->references++;
}

// May delete the data, so the caller must not touch it afterwards unless it holds another
// reference.
void
mode_tree_remove_ref(mode_tree_data *mtd)
{
	if (--mtd->references == 0)
		delete mtd;
}

// Empties the data at once, but the structure itself lives on while a prompt or menu holds a
// reference. The screen is gone from here on, which is why later callbacks test dead before they
// build or draw.
void
mode_tree_free(mode_tree_data *mtd)
{
	window_pane *wp = mtd->wp;
	if (mtd->zoomed == 0)
		server_unzoom_window(wp->window);

	mtd->children.clear();
	mtd->saved.clear();
	mtd->line_list.clear();
	mtd->s.reset();
	mtd->search.reset();
	mtd->filter.reset();

	mtd->dead = 1;
	mode_tree_remove_ref(mtd);
}

void
mode_tree_resize(mode_tree_data *mtd, u_int sx, u_int sy)
{
	// The screen is resized first because the build takes its width and height from it.
	screen_resize(mtd->s.get(), sx, sy, false);
	mode_tree_build(mtd);
	mode_tree_draw(mtd);
	mtd->wp->flags |= PANE_REDRAW;
}

// Meant to be called from the build callback, parents before children. The tag links the item to
// its predecessor in saved; expanded counts only for an item without one, where -1 means open. The
// returned pointer is owned by the tree and serves as parent for further calls. The name must not
// be null.
mode_tree_item *
mode_tree_add(mode_tree_data *mtd, mode_tree_item *parent, void *itemdata,
    uint64_t tag, const char *name, const char *text, int expanded)
{
	log_debug("%s: %llu, %s %s", __func__, (unsigned long long)tag, name,
	    text != nullptr ? text : "");

	auto mti = std::make_unique<mode_tree_item>();
	mti->parent = parent;
	mti->itemdata = itemdata;
	mti->tag = tag;
	mti->name = name;
	if (text != nullptr)
		mti->text = text;

	mode_tree_item *saved = mode_tree_find_item(mtd->saved, tag);
	if (saved != nullptr) {
		// The parent's own state has been restored by now. Under a collapsed parent the tagged
		// mark is dropped, so collapsing a parent untags its direct children.
		if (parent == nullptr || parent->expanded)
			mti->tagged = saved->tagged;
		mti->expanded = saved->expanded;
	} else if (expanded == -1)
		mti->expanded = 1;
	else
		mti->expanded = expanded;

	mode_tree_item *raw = mti.get();
	if (parent != nullptr)
		parent->children.push_back(std::move(mti));
	else
		mtd->children.push_back(std::move(mti));
	return raw;
}

// Destroys the item with everything under it. The lines are not updated, so this belongs in a
// build callback, after which they are made anew.
void
mode_tree_remove(mode_tree_data *mtd, mode_tree_item *item)
{
	mode_tree_list &list = item->parent != nullptr ?
	    item->parent->children : mtd->children;
	for (auto it = list.begin(); it != list.end(); ++it) {
		if (it->get() == item) {
			list.erase(it);
			return;
		}
	}
}

void
mode_tree_draw(mode_tree_data *mtd)
{
	window_pane *wp = mtd->wp;
	screen *s = mtd->s.get();
	if (mtd->line_list.empty())
		return;

	grid_cell gc0 = grid_default_cell;
	grid_cell gc;
	style_apply(&gc, wp->window->options, "mode-style");

	u_int w = mtd->width, h = mtd->height;
	screen_write_ctx ctx;
	screen_write_start(&ctx, nullptr, s);
	screen_write_clearscreen(&ctx, 8);

	u_int size = (u_int)mtd->line_list.size();
	// This is a minimum width, not a limit: the five characters of "(0)  " stand in full even at
	// 4. With more than ten lines all keys are padded to 6, so lines past the 36th, which have no
	// key, still align.
	int keylen = size > 10 ? 6 : 4;
	for (u_int i = 0; i < size; i++) {
		if (i < mtd->offset)
			continue;
		if (i > mtd->offset + h - 1)
			break;
		const mode_tree_line &line = mtd->line_list[i];
		mode_tree_item *mti = line.item;

		screen_write_cursormove(&ctx, 0, (int)(i - mtd->offset), false);

		char key[7] = "";
		if (i < 10)
			snprintf(key, sizeof key, "(%c)  ", '0' + i);
		else if (i < 36)
			snprintf(key, sizeof key, "(M-%c)", 'a' + (i - 10));

		// On a level where some item has children, a childless one gets two blanks in place of the
		// sign so that the names line up.
		const char *symbol = "";
		if (!line.flat) {
			if (mti->children.empty())
				symbol = "  ";
			else if (mti->expanded)
				symbol = "- ";
			else
				symbol = "+ ";
		}

		std::string start;
		if (line.depth == 0)
			start = symbol;
		else {
			int parent_last = 1;
			if (mti->parent != nullptr)
				parent_last = mtd->line_list[mti->parent->line].last;
			// Adds one column per level between the first and this one: a bar if the parent has
			// later siblings, blanks if not. Depth 1 adds none, depth 2 adds one.
			for (u_int j = 0; j < line.depth - 1; j++) {
				if (parent_last)
					start += "    ";
				else
					start += "\001x\001   ";
			}
			start += line.last ? "\001mq\001> " : "\001tq\001> ";
			start += symbol;
		}

		char *text;
		if (asprintf(&text, "%-*s%s%s%s: ", keylen, key, start.c_str(),
		    mti->name.c_str(), mti->tagged ? "*" : "") == -1)
			continue;
		// The \001 markers take up bytes in the string, so its length is not its width on screen.
		u_int width = (u_int)screen_write_strlen("%s", text);

		grid_cell lgc0 = gc0, lgc = gc;
		if (mti->tagged) {
			// Flipping the attribute, rather than setting it, keeps a tagged line distinct even
			// when the style is already bright.
			lgc0.attr ^= GRID_ATTR_BRIGHT;
			lgc.attr ^= GRID_ATTR_BRIGHT;
		}
		const grid_cell *use = (i == mtd->current) ? &lgc : &lgc0;
		screen_write_clearendofline(&ctx, (u_int)use->bg);
		screen_write_nputs(&ctx, w, use, "%s", text);
		// The test also keeps the unsigned w - width from wrapping.
		if (width < w && !mti->text.empty())
			format_draw(&ctx, use, w - width, mti->text, nullptr);
		free(text);
	}

	u_int sy = screen_size_y(s);
	// Without room for a useful box only the list is shown. Past this point w and sy - h are both
	// above 4, so the subtractions below cannot wrap.
	if (!mtd->preview || sy <= 4 || h <= 4 || sy - h <= 4 || w <= 4) {
		screen_write_cursormove(&ctx, 0, (int)(mtd->current -
		    mtd->offset), false);
		screen_write_stop(&ctx);
		return;
	}

	const mode_tree_line &line = mtd->line_list[mtd->current];
	mode_tree_item *mti = line.item;

	screen_write_cursormove(&ctx, 0, (int)h, false);
	screen_write_box(&ctx, w, sy - h);

	char *text;
	if (asprintf(&text, " %s (sort: %s%s)", mti->name.c_str(),
	    mtd->sort_list[mtd->sort_crit.field],
	    mtd->sort_crit.reversed ? ", reversed" : "") != -1) {
		size_t n = strlen(text);
		if (w - 2 >= n) {
			screen_write_cursormove(&ctx, 1, (int)h, false);
			screen_write_puts(&ctx, &gc0, "%s", text);

			// Length of "no matches" or "active". The sum adds 10 for " (filter: " and 2 for the
			// closing part, so a title of 30 with "active" needs 48 columns inside the border.
			size_t more = mtd->no_matches ? 10 : 6;
			if (mtd->filter && w - 2 >= n + 10 + more + 2) {
				screen_write_puts(&ctx, &gc0, " (filter: ");
				if (mtd->no_matches)
					screen_write_puts(&ctx, &gc, "no matches");
				else
					screen_write_puts(&ctx, &gc0, "active");
				screen_write_puts(&ctx, &gc0, ") ");
			}
		}
		free(text);
	}

	if (mtd->drawcb != nullptr) {
		// The owner draws inside the border with one spare column on each side: w 80, sy 30 and h
		// 20 leave it 76 by 8.
		screen_write_cursormove(&ctx, 2, (int)h + 1, false);
		mtd->drawcb(mtd->modedata, mti->itemdata, &ctx, w - 4,
		    (sy - h) - 2);
	}

	// The callback may have left the cursor in the preview, so it is put back on the current line.
	screen_write_cursormove(&ctx, 0, (int)(mtd->current - mtd->offset),
	    false);
	screen_write_stop(&ctx);
}

// Every item in depth-first order.
static void
mode_tree_flatten(mode_tree_list &list, std::vector<mode_tree_item *> &out)
{
	// Collapsed children are included, which lets a search reach items that have no line.
	for (auto &mti : list) {
		out.push_back(mti.get());
		mode_tree_flatten(mti->children, out);
	}
}

static mode_tree_item *
mode_tree_search_for(mode_tree_data *mtd)
{
	if (!mtd->search || mtd->line_list.empty())
		return nullptr;
	const char *ss = mtd->search->c_str();

	std::vector<mode_tree_item *> all;
	mode_tree_flatten(mtd->children, all);
	mode_tree_item *last = mtd->line_list[mtd->current].item;
	size_t start = 0;
	while (start < all.size() && all[start] != last)
		start++;

	// Starts after the current item and wraps round, without testing the current one: with five
	// items and the current at 3, the order is 4, 0, 1, 2. If only the current item matches, the
	// result is nullptr.
	for (size_t n = 1; n < all.size(); n++) {
		mode_tree_item *mti = all[(start + n) % all.size()];
		bool match;
		if (mtd->searchcb == nullptr)
			match = strstr(mti->name.c_str(), ss) != nullptr;
		else
			match = mtd->searchcb(mtd->modedata, mti->itemdata, ss);
		if (match)
			return mti;
	}
	return nullptr;
}

static void
mode_tree_search_again(mode_tree_data *mtd)
{
	mode_tree_item *mti = mode_tree_search_for(mtd);
	if (mti == nullptr)
		return;
	// The build destroys this item, so its tag is copied first. The parents are expanded on the
	// old items, and the build carries that over to the new ones.
	uint64_t tag = mti->tag;
	for (mode_tree_item *loop = mti->parent; loop != nullptr;
	    loop = loop->parent)
		loop->expanded = 1;
	mode_tree_build(mtd);
	// The build returned to the line that was current before, so the match is selected afterwards.
	mode_tree_set_current(mtd, tag);
	mode_tree_draw(mtd);
	mtd->wp->flags |= PANE_REDRAW;
}

void
mode_tree_search_set(mode_tree_data *mtd, const char *ss)
{
	if (mtd->dead)
		return;
	if (ss == nullptr || *ss == '\0') {
		mtd->search.reset();
		return;
	}
	mtd->search = ss;
	mode_tree_search_again(mtd);
}

void
mode_tree_filter_set(mode_tree_data *mtd, const char *ss)
{
	if (mtd->dead)
		return;
	if (ss != nullptr && *ss != '\0')
		mtd->filter = ss;
	else
		mtd->filter.reset();
	mode_tree_build(mtd);
	mode_tree_draw(mtd);
	mtd->wp->flags |= PANE_REDRAW;
}

// The search and filter prompts hold a reference on the data until they
// close; a cancelled prompt (no text) changes nothing.
static int
mode_tree_search_callback(client *, void *data, const char *s, int)
{
	if (s != nullptr)
		mode_tree_search_set(static_cast<mode_tree_data *>(data), s);
	return 0;
}

static int
mode_tree_filter_callback(client *, void *data, const char *s, int)
{
	if (s != nullptr)
		mode_tree_filter_set(static_cast<mode_tree_data *>(data), s);
	return 0;
}

// Gives back the reference that mode_tree_prompt took; if the mode has ended meanwhile, this may
// be the last one.
static void
mode_tree_prompt_free(void *data)
{
	mode_tree_remove_ref(static_cast<mode_tree_data *>(data));
}

// Opens a prompt on the client whose key asked for it; without an attached
// client there is nowhere to ask and the key does nothing.
static void
mode_tree_prompt(mode_tree_data *mtd, client *c, const char *msg,
    const char *input, prompt_input_cb inputcb)
{
	if (c == nullptr || c->session == nullptr)
		return;
	mode_tree_add_ref(mtd);
	status_prompt_set(c, msg, input, inputcb, mode_tree_prompt_free, mtd,
	    PROMPT_NOFORMAT);
}

void
mode_tree_menu_callback(menu *, u_int idx, key_code key, void *data)
{
	auto *mtm = static_cast<mode_tree_menu *>(data);
	mode_tree_data *mtd = mtm->data;

	// The list may have been rebuilt while the menu was open, so the choice counts only if the
	// remembered line still exists and still shows the same itemdata.
	if (!mtd->dead && key != KEYCODE_NONE && idx != (u_int)-1 &&
	    mtm->line < mtd->line_list.size() &&
	    mtd->line_list[mtm->line].item->itemdata == mtm->itemdata) {
		mtd->current = mtm->line;
		if (mtd->menucb != nullptr)
			mtd->menucb(mtd->modedata, mtm->c, key);
	}
	mode_tree_remove_ref(mtd);
	delete mtm;
}

// The list must not be empty: a line is always looked up, and size() - 1 would wrap.
void
mode_tree_display_menu(mode_tree_data *mtd, client *c, u_int x, u_int y,
    int outside)
{
	u_int line = mtd->offset + y;
	// A row below the last item stands for the current line.
	if (line > mtd->line_list.size() - 1)
		line = mtd->current;
	mode_tree_item *mti = mtd->line_list[line].item;

	menu *m;
	if (!outside) {
		std::string title = "#[align=centre]" + mti->name;
		m = menu_create(title.c_str());
		menu_add_items(m, mtd->menu, nullptr, nullptr, nullptr);
	} else {
		m = menu_create("");
		menu_add_items(m, mode_tree_menu_items, nullptr, nullptr,
		    nullptr);
	}

	auto *mtm = new mode_tree_menu{ mtd, c, line, mti->itemdata };
	mode_tree_add_ref(mtd);

	// At the mouse: x and y are the pane's.
	u_int px = x, py = y;
	if (c != nullptr)
		menu_pane_position(c, mtd->wp, &px, &py);
	// When the menu could not be shown, its callback will not release anything, so the menu, the
	// record and the reference are given up here.
	if (menu_display(m, 0, nullptr, px, py, c, nullptr,
	    mode_tree_menu_callback, mtm) != 0) {
		menu_free(m);
		delete mtm;
		mode_tree_remove_ref(mtd);
	}
}

// The position of a mouse event within the pane; false when the event is
// not over this pane.
static bool
mode_tree_mouse_at(window_pane *wp, const mouse_event *m, u_int *xp,
    u_int *yp)
{
	if (!m->valid || m->wp != (int)wp->id)
		return false;
	u_int x = m->x + m->ox, y = m->y + m->oy;
	// A status line at the top shifts the window down. With one status line, row 5 becomes window
	// row 4, and in a pane starting at row 2 it becomes pane row 2.
	if (m->statusat == 0 && y >= m->statuslines)
		y -= m->statuslines;
	if (x < wp->xoff || x >= wp->xoff + wp->sx)
		return false;
	if (y < wp->yoff || y >= wp->yoff + wp->sy)
		return false;
	*xp = x - wp->xoff;
	*yp = y - wp->yoff;
	return true;
}

static void
mode_tree_toggle_tag(mode_tree_data *mtd)
{
	mode_tree_item *current = mtd->line_list[mtd->current].item;
	if (current->tagged) {
		current->tagged = 0;
		return;
	}
	// An item stands for all that is under it, so tagging it untags its parents and its children
	// at every depth.
	for (mode_tree_item *p = current->parent; p != nullptr; p = p->parent)
		p->tagged = 0;
	mode_tree_clear_tagged(current->children);
	current->tagged = 1;
}

// Changes the state but, apart from a repeated search, leaves redrawing to the caller. Mouse
// events and quick choices are settled first; the other keys reach the switch only with a
// non-empty list.
int
mode_tree_key(mode_tree_data *mtd, client *c, key_code *key, mouse_event *m,
    u_int *xp, u_int *yp)
{
	if (keyc_is_mouse(*key) && m != nullptr) {
		u_int x, y;
		if (!mode_tree_mouse_at(mtd->wp, m, &x, &y)) {
			*key = KEYCODE_NONE;
			return 0;
		}
		if (xp != nullptr)
			*xp = x;
		if (yp != nullptr)
			*yp = y;
		key_code bare = *key & KEYCODE_MASK_MODIFIERS;
		key_code down1 = keyc_mouse(key_mouse_kind::down1,
		    key_mouse_place::pane);
		key_code down3 = keyc_mouse(key_mouse_kind::down3,
		    key_mouse_place::pane);
		key_code dbl1 = keyc_mouse(key_mouse_kind::double_click1,
		    key_mouse_place::pane);
		// Outside the list, a key over the preview is passed on unchanged so that the owning mode
		// can use it with the position in xp and yp. With no preview it is consumed.
		if (x >= mtd->width || y >= mtd->height) {
			if (bare == down3 && !mtd->line_list.empty())
				mode_tree_display_menu(mtd, c, x, y, 1);
			if (!mtd->preview)
				*key = KEYCODE_NONE;
			return 0;
		}
		if (mtd->offset + y < mtd->line_list.size()) {
			// The clicked line becomes current before its menu opens or before a double click
			// turns into Enter, so both act on that line.
			if (bare == down1 || bare == down3 || bare == dbl1)
				mtd->current = mtd->offset + y;
			if (bare == dbl1)
				*key = '\r';
			else {
				if (bare == down3)
					mode_tree_display_menu(mtd, c, x, y, 0);
				*key = KEYCODE_NONE;
			}
		} else {
			if (bare == down3 && !mtd->line_list.empty())
				mode_tree_display_menu(mtd, c, x, y, 0);
			*key = KEYCODE_NONE;
		}
		return 0;
	}

	// The code below reads the current line, so an empty list accepts only the keys that quit.
	if (mtd->line_list.empty())
		return (*key == 'q' || *key == '\033' || *key == '\007') ? 1 : 0;

	u_int size = (u_int)mtd->line_list.size();
	int choice = -1;
	if (*key >= '0' && *key <= '9')
		choice = (int)(*key - '0');
	else if ((*key & KEYCODE_META) &&
	    (*key & ~KEYCODE_META) >= 'a' && (*key & ~KEYCODE_META) <= 'z')
		choice = 10 + (int)((*key & ~KEYCODE_META) - 'a');
	if (choice != -1) {
		if ((u_int)choice < size) {
			mtd->current = (u_int)choice;
			*key = '\r';
		} else
			*key = KEYCODE_NONE;
		return 0;
	}

	key_code wheel_up = keyc_mouse(key_mouse_kind::wheel_up,
	    key_mouse_place::pane);
	key_code wheel_down = keyc_mouse(key_mouse_kind::wheel_down,
	    key_mouse_place::pane);

	// Both pointers are stale after a build, so the cases below must not use them once they have
	// rebuilt.
	mode_tree_line *line = &mtd->line_list[mtd->current];
	mode_tree_item *current = line->item;
	switch (*key) {
	case 'q':
	case '\033':
	case '\007':
		return 1;
	case KEYC_UP:
	case 'k':
	case '\020':
		mode_tree_up(mtd, 1);
		break;
	case KEYC_DOWN:
	case 'j':
	case '\016':
		mode_tree_down(mtd, 1);
		break;
	case KEYC_PPAGE:
	case '\002':
	case 'g':
		// A page is as many single steps as the list has rows, without wrapping, so it stops at
		// the first line.
		for (u_int i = 0; i < mtd->height; i++) {
			if (mtd->current == 0)
				break;
			mode_tree_up(mtd, 0);
		}
		break;
	case KEYC_NPAGE:
	case '\006':
	case 'G':
		for (u_int i = 0; i < mtd->height; i++) {
			if (mtd->current == size - 1)
				break;
			mode_tree_down(mtd, 0);
		}
		break;
	case KEYC_HOME:
		mtd->current = 0;
		mtd->offset = 0;
		break;
	case KEYC_END:
		mtd->current = size - 1;
		if (mtd->current > mtd->height - 1)
			mtd->offset = mtd->current - mtd->height + 1;
		else
			mtd->offset = 0;
		break;
	case KEYC_LEFT:
	case 'h':
	case '-':
		// Collapses an open item first; otherwise collapses the parent and moves to it; at the top
		// level just moves up.
		if (!line->flat && current->expanded) {
			current->expanded = 0;
			mode_tree_build(mtd);
		} else if (current->parent != nullptr) {
			// Copied because the build destroys the parent. The child has no line afterwards, so
			// the parent must be selected explicitly.
			uint64_t tag = current->parent->tag;
			current->parent->expanded = 0;
			mode_tree_build(mtd);
			mode_tree_set_current(mtd, tag);
		} else
			mode_tree_up(mtd, 0);
		break;
	case KEYC_RIGHT:
	case 'l':
	case '+':
		if (!line->flat && !current->expanded) {
			current->expanded = 1;
			mode_tree_build(mtd);
		} else
			mode_tree_down(mtd, 0);
		break;
	case 't':
		mode_tree_toggle_tag(mtd);
		if (m != nullptr)
			mode_tree_down(mtd, 0);
		break;
	case 'T':
		for (mode_tree_line &l : mtd->line_list)
			l.item->tagged = 0;
		break;
	case '\024':
		// Tags the top-level items and untags the nested ones that have a line.
		for (mode_tree_line &l : mtd->line_list)
			l.item->tagged = (l.item->parent == nullptr);
		break;
	case 'O':
		// Goes round the sort orders: with three of them, 0, 1, 2 and back to 0.
		mtd->sort_crit.field++;
		if (mtd->sort_crit.field >= mtd->sort_size)
			mtd->sort_crit.field = 0;
		mode_tree_build(mtd);
		break;
	case 'r':
		mtd->sort_crit.reversed = !mtd->sort_crit.reversed;
		mode_tree_build(mtd);
		break;
	case 'v':
		mtd->preview = !mtd->preview;
		mode_tree_build(mtd);
		if (mtd->preview && mtd->current > mtd->offset + mtd->height - 1)
			mtd->offset = mtd->current - mtd->height + 1;
		break;
	case '\023':
	case '/':
	case '?':
		mode_tree_prompt(mtd, c, "(search) ", "",
		    mode_tree_search_callback);
		break;
	case 'f':
		mode_tree_prompt(mtd, c, "(filter) ",
		    mtd->filter ? mtd->filter->c_str() : "",
		    mode_tree_filter_callback);
		break;
	case 'n':
		mode_tree_search_again(mtd);
		break;
	default:
		if (*key == wheel_up)
			mode_tree_up(mtd, 1);
		else if (*key == wheel_down)
			mode_tree_down(mtd, 1);
		break;
	}
	return 0;
}

// Puts the name into the template and queues the resulting commands for the client instead of
// running them here. A parse error is shown to the client, or dropped if there is none.
void
mode_tree_run_command(client *c, cmd_find_state *fs, const char *template_,
    const char *name)
{
	std::string command = cmd_template_replace(template_, name, 1);
	if (command.empty())
		return;

	cmd_parse_result pr = cmd_parse_from_string(command.c_str(), nullptr);
	switch (pr.status) {
	case CMD_PARSE_EMPTY:
		break;
	case CMD_PARSE_ERROR:
		if (c != nullptr) {
			std::string error = pr.error;
			// The cast matters because toupper is undefined for negative values, which a plain
			// char may hold.
			if (!error.empty())
				error[0] = (char)toupper((u_char)error[0]);
			status_message_set(c, "%s", error.c_str());
		}
		break;
	case CMD_PARSE_SUCCESS:
		cmdq_append(c, cmdq_get_command(pr.cmdlist, fs, nullptr, 0));
		cmd_list_free(pr.cmdlist);
		break;
	}
}
