/*
 * Shows sessions, windows and panes as a tree in a pane, with a preview of the current line, and
 * runs a command on or kills what is chosen. The mode tree calls window_tree_build to fill it and
 * window_tree_draw to paint the preview, while keys enter through window_tree_key. Items hold ids,
 * not pointers, and window_tree_pull_item looks them up when they are used, since what they name
 * may go while the tree is open. Prompts and queued callbacks outlive a key press, so the mode
 * data is reference counted and its dead flag tells them that the mode has closed.
 */
#include "modes/window_tree.h"

#include "commands/args.h"
#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "modes/mode_tree.h"
#include "modes/mode_tree_chooser.h"
#include "server/notify.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/screen_write.h"
#include "terminal/status_prompt.h"

#include <algorithm>
#include <cstring>
#include <optional>

static screen *window_tree_init(window_mode_entry *, cmd_find_state *,
    args *);
static void window_tree_free(window_mode_entry *);
static void window_tree_resize(window_mode_entry *, u_int, u_int);
static void window_tree_key(window_mode_entry *, client *, session *,
    winlink *, key_code, mouse_event *);

// The target built by window_tree_get_target takes the place of %%.
static const char WINDOW_TREE_DEFAULT_COMMAND[] = "switch-client -Zt '%%'";
// One format serves all three kinds of item: panes are tested first, then windows, and what is
// left is a session. A window with a single pane shows the pane's title, as it gets no pane line
// of its own.
static const char WINDOW_TREE_DEFAULT_FORMAT[] =
    "#{?pane_format,"
	"#{pane_current_command} \"#{pane_title}\""
    ","
	"#{?window_format,"
	    "#{window_name}#{window_flags} "
	    "(#{window_panes} panes)"
	    "#{?#{==:#{window_panes},1}, \"#{pane_title}\",}"
	","
	    "#{session_windows} windows"
	    "#{?session_grouped, "
		"(group #{session_group}: "
		"#{session_group_list}),"
	    "}"
	    "#{?session_attached, (attached),}"
	"}"
    "}";

const window_mode window_tree_mode = {
	.name = "tree-mode",
	.default_format = WINDOW_TREE_DEFAULT_FORMAT,
	.init = window_tree_init,
	.free = window_tree_free,
	.resize = window_tree_resize,
	.key = window_tree_key,
	.key_table = nullptr,
	.command = nullptr,
	.formats = nullptr,
};

// A chosen entry's key goes through window_tree_menu to window_tree_key, as if it had been typed.
// Entries with an empty name are separators and the null name ends the list.
static const menu_item window_tree_menu_items[] = {
	{ "Select", 'E', nullptr },
	{ "Expand", 'R', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Tag", 't', nullptr },
	{ "Tag All", '\024', nullptr },
	{ "Tag None", 'T', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Kill", 'x', nullptr },
	{ "Kill Tagged", 'X', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Cancel", 'q', nullptr },
	{ nullptr, KEYCODE_NONE, nullptr },
};

// The values index window_tree_sort_list, so both must keep the same order; window_tree_init also
// passes the count, 3, by hand.
enum { WINDOW_TREE_BY_INDEX, WINDOW_TREE_BY_NAME, WINDOW_TREE_BY_TIME };
static const char *window_tree_sort_list[] = { "index", "name", "time" };

enum window_tree_type {
	WINDOW_TREE_NONE,
	WINDOW_TREE_SESSION,
	WINDOW_TREE_WINDOW,
	WINDOW_TREE_PANE,
};

// Names an item by ids and index instead of pointers, which would dangle once the session, window
// or pane is gone. Fields a type does not use stay -1.
struct window_tree_itemdata {
	window_tree_type type = WINDOW_TREE_NONE;
	int session = -1;
	int winlink = -1;
	int pane = -1;
};

struct window_tree_modedata {
	window_pane *wp = nullptr;
	// Set when the mode closes; callbacks that still hold a reference then do nothing but release
	// it.
	int dead = 0;
	// The first reference is the mode's own; an open prompt and a queued rebuild each add one.
	int references = 1;

	mode_tree_data *data = nullptr;
	std::string format;
	std::string command;
	int squash_groups = 1;

	// Owns the items whose raw pointers the mode tree holds; replaced as a whole by each build.
	std::vector<std::unique_ptr<window_tree_itemdata>> item_list;
	// The text from the ":" prompt, kept here while window_tree_command_each runs over the items.
	std::string entered;

	cmd_find_state fs;
	// Set during the first build alone, to choose what starts collapsed and which line starts
	// current.
	window_tree_type type = WINDOW_TREE_NONE;

	// Boxes the preview is shifted by with "<" and ">", relative to the automatic position.
	int offset = 0;
	// These record the last drawn preview so that window_tree_mouse can map a column to a box;
	// left and right are -1 while there is no arrow on that side.
	int left = -1;
	int right = -1;
	u_int start = 0;
	u_int end = 0;
	u_int each = 0;
};

// Looks the stored ids up anew. If any part the item names is gone all three results are null, so
// a non-null session tells callers that the item still exists.
static void
window_tree_pull_item(window_tree_itemdata *item, session **sp,
    winlink **wlp, window_pane **wp)
{
	*wp = nullptr;
	*wlp = nullptr;
	*sp = session_find_by_id((u_int)item->session);
	if (*sp == nullptr || !session_alive(*sp)) {
		*sp = nullptr;
		return;
	}
	// A session stands for its current window and that window's active pane, which gives the
	// preview something to show.
	if (item->type == WINDOW_TREE_SESSION) {
		*wlp = (*sp)->curw;
		*wp = *wlp != nullptr ? (*wlp)->window->active : nullptr;
		return;
	}
	*wlp = winlink_find_by_index(&(*sp)->windows, item->winlink);
	if (*wlp == nullptr) {
		*sp = nullptr;
		return;
	}
	if (item->type == WINDOW_TREE_WINDOW) {
		*wp = (*wlp)->window->active;
		return;
	}
	*wp = window_pane_find_by_id((u_int)item->pane);
	// The pane may live on in another window; then this item, which names the old window, no
	// longer matches.
	if (*wp != nullptr && !window_has_pane((*wlp)->window, *wp))
		*wp = nullptr;
	if (*wp == nullptr) {
		*sp = nullptr;
		*wlp = nullptr;
	}
}

static window_tree_itemdata *
window_tree_add_item(window_tree_modedata *data)
{
	// Items are allocated one by one so that their addresses hold while the vector grows.
	data->item_list.push_back(std::make_unique<window_tree_itemdata>());
	return data->item_list.back().get();
}

static bool
window_tree_filter(const char *filter, session *s, winlink *wl,
    window_pane *wp)
{
	if (filter == nullptr)
		return true;
	return format_true(format_single(nullptr, filter, nullptr, s, wl, wp));
}

static int
window_tree_cmp_time(const timeval &a, const timeval &b)
{
	// Puts the more recent time first.
	if (timercmp(&a, &b, >))
		return -1;
	if (timercmp(&a, &b, <))
		return 1;
	return 0;
}

static void
window_tree_build_pane(session *s, winlink *wl, window_pane *wp,
    window_tree_modedata *data, mode_tree_item *parent)
{
	window_tree_itemdata *item = window_tree_add_item(data);
	item->type = WINDOW_TREE_PANE;
	item->session = (int)s->id;
	item->winlink = wl->idx;
	item->pane = (int)wp->id;

	std::string text = format_single(nullptr, data->format, nullptr, s, wl,
	    wp);
	u_int idx = 0;
	window_pane_index(wp, &idx);
	std::string name = std::to_string(idx);
	// The object's address serves as the line's tag; window_tree_build and window_tree_mouse use
	// the same value to pick a line.
	mode_tree_add(data->data, parent, item, (uint64_t)(uintptr_t)wp,
	    name.c_str(), text.c_str(), -1);
}

// The window's line has to exist before its panes can be added under it, so it is added first and
// taken out again when the filter leaves no pane. The result tells the session whether the window
// stayed.
static bool
window_tree_build_window(session *s, winlink *wl, window_tree_modedata *data,
    mode_tree_sort_criteria *sc, mode_tree_item *parent, const char *filter)
{
	window_tree_itemdata *item = window_tree_add_item(data);
	item->type = WINDOW_TREE_WINDOW;
	item->session = (int)s->id;
	item->winlink = wl->idx;

	std::string text = format_single(nullptr, data->format, nullptr, s, wl,
	    nullptr);
	std::string name = std::to_string((u_int)wl->idx);
	// window_tree_init resets type after the first build, so later builds ask for expanded lines.
	int expanded = (data->type == WINDOW_TREE_SESSION ||
	    data->type == WINDOW_TREE_WINDOW) ? 0 : 1;
	mode_tree_item *mti = mode_tree_add(data->data, parent, item,
	    (uint64_t)(uintptr_t)wl, name.c_str(), text.c_str(), expanded);

	window *w = wl->window;
	// A lone pane gets no line of its own, and the filter on it decides for the window.
	if (w->panes.size() == 1) {
		if (!window_tree_filter(filter, s, wl, w->active)) {
			mode_tree_remove(data->data, mti);
			return false;
		}
		return true;
	}

	std::vector<window_pane *> l;
	for (window_pane *wp : w->panes) {
		if (window_tree_filter(filter, s, wl, wp))
			l.push_back(wp);
	}
	if (l.empty()) {
		mode_tree_remove(data->data, mti);
		return false;
	}
	std::stable_sort(l.begin(), l.end(), [sc](window_pane *a,
	    window_pane *b) {
		int result;
		if (sc->field == WINDOW_TREE_BY_TIME)
			result = a->active_point < b->active_point ? -1 :
			    (a->active_point > b->active_point ? 1 : 0);
		else
			result = a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
		// Equal items compare as 0 either way, so the stable sort leaves them in their given order
		// when reversed too.
		if (sc->reversed)
			result = -result;
		return result < 0;
	});
	for (window_pane *wp : l)
		window_tree_build_pane(s, wl, wp, data, mti);
	return true;
}

static void
window_tree_build_session(session *s, window_tree_modedata *data,
    mode_tree_sort_criteria *sc, const char *filter)
{
	window_tree_itemdata *item = window_tree_add_item(data);
	item->type = WINDOW_TREE_SESSION;
	item->session = (int)s->id;

	std::string text = format_single(nullptr, data->format, nullptr, s,
	    nullptr, nullptr);
	int expanded = data->type == WINDOW_TREE_SESSION ? 0 : 1;
	mode_tree_item *mti = mode_tree_add(data->data, nullptr, item,
	    (uint64_t)(uintptr_t)s, s->name.c_str(), text.c_str(), expanded);

	std::vector<winlink *> l;
	for (auto &[idx, wl] : s->windows)
		l.push_back(wl);
	std::stable_sort(l.begin(), l.end(), [sc](winlink *a, winlink *b) {
		int result = 0;
		switch (sc->field) {
		case WINDOW_TREE_BY_INDEX:
			result = a->idx < b->idx ? -1 :
			    (a->idx > b->idx ? 1 : 0);
			break;
		case WINDOW_TREE_BY_TIME:
			result = window_tree_cmp_time(a->window->activity_time,
			    b->window->activity_time);
			if (result == 0)
				result = a->window->name.compare(
				    b->window->name);
			break;
		case WINDOW_TREE_BY_NAME:
			result = a->window->name.compare(b->window->name);
			break;
		}
		if (sc->reversed)
			result = -result;
		return result < 0;
	});

	bool empty = true;
	for (winlink *wl : l) {
		if (window_tree_build_window(s, wl, data, sc, mti, filter))
			empty = false;
	}
	// A session is dropped when the filter has left it no window.
	if (empty)
		mode_tree_remove(data->data, mti);
}

static void
window_tree_build(void *modedata, mode_tree_sort_criteria *sc, uint64_t *tag,
    const char *filter)
{
	auto *data = static_cast<window_tree_modedata *>(modedata);
	// Items from the last build are freed here, so pointers to them must not be kept across a
	// rebuild.
	data->item_list.clear();

	session *current = nullptr;
	if (cmd_find_valid_state(&data->fs))
		current = data->fs.s;

	std::vector<session *> l;
	for (auto &[name, s] : sessions) {
		if (data->squash_groups) {
			session_group *sg = session_group_contains(s);
			if (sg != nullptr) {
				// A group is shown by one session: the current one if it belongs, else the group's
				// first. With a, b and c grouped and b current, b alone is listed.
				session *rep = (current != nullptr &&
				    session_group_contains(current) == sg) ?
				    current : sg->sessions.front();
				if (s != rep)
					continue;
			}
		}
		l.push_back(s);
	}
	std::stable_sort(l.begin(), l.end(), [sc](session *a, session *b) {
		int result = 0;
		switch (sc->field) {
		case WINDOW_TREE_BY_INDEX:
			result = a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
			break;
		case WINDOW_TREE_BY_TIME:
			result = window_tree_cmp_time(a->activity_time,
			    b->activity_time);
			if (result == 0)
				result = a->name.compare(b->name);
			break;
		case WINDOW_TREE_BY_NAME:
			result = a->name.compare(b->name);
			break;
		}
		if (sc->reversed)
			result = -result;
		return result < 0;
	});
	for (session *s : l)
		window_tree_build_session(s, data, sc, filter);

	if (current == nullptr)
		return;
	switch (data->type) {
	case WINDOW_TREE_NONE:
		break;
	case WINDOW_TREE_SESSION:
		*tag = (uint64_t)(uintptr_t)data->fs.s;
		break;
	case WINDOW_TREE_WINDOW:
		*tag = (uint64_t)(uintptr_t)data->fs.wl;
		break;
	case WINDOW_TREE_PANE:
		// A window with one pane has no pane line to select, so its window line is taken.
		if (window_count_panes(data->fs.wl->window) == 1)
			*tag = (uint64_t)(uintptr_t)data->fs.wl;
		else
			*tag = (uint64_t)(uintptr_t)data->fs.wp;
		break;
	}
}

window_tree_layout
window_tree_compute_layout(u_int total, u_int current, int offset, u_int sx)
{
	window_tree_layout ly{};
	// An empty list returns zeros, as the division below needs a total.
	if (total == 0)
		return ly;
	// A box gets at least 24 columns if the width allows. In 100 columns, 3 boxes get about 33
	// each and all show; 6 would get 16, so 100 / 24 = 4 are shown.
	if (sx / total >= 24)
		ly.visible = total;
	else {
		ly.visible = sx / 24;
		if (ly.visible == 0)
			ly.visible = 1;
	}

	int start, end;
	// The visible run stays around the current box without passing either end. With 10 boxes, 4
	// visible and box 5 current, it covers 3 to 6.
	if (current < ly.visible)
		start = 0;
	else if (current >= total - ly.visible)
		start = (int)(total - ly.visible);
	else
		start = (int)current - (int)ly.visible / 2;
	end = start + (int)ly.visible;

	// offset is cut so the run stays inside the list: from start 3 and end 7 of 10, an offset of 5
	// becomes 3 and gives start 6, end 10.
	if (offset < -start)
		offset = -start;
	if (offset > (int)total - end)
		offset = (int)total - end;
	start += offset;
	end += offset;
	ly.start = (u_int)start;
	ly.end = (u_int)end;

	ly.left = ly.start != 0;
	ly.right = ly.end != total;
	// Each arrow strip takes 3 columns; a width with no room left beside them does without arrows.
	if (((ly.left && ly.right) && sx <= 6) ||
	    ((ly.left || ly.right) && sx <= 3))
		ly.left = ly.right = 0;
	// The remainder goes to the last box: 100 columns less 6 make 94, four boxes of 23 and 2 over.
	if (ly.left && ly.right) {
		ly.each = (sx - 6) / ly.visible;
		ly.rem = (sx - 6) - (ly.visible * ly.each);
	} else if (ly.left || ly.right) {
		ly.each = (sx - 3) / ly.visible;
		ly.rem = (sx - 3) - (ly.visible * ly.each);
	} else {
		ly.each = sx / ly.visible;
		ly.rem = sx - (ly.visible * ly.each);
	}
	return ly;
}

static void
window_tree_draw_label(screen_write_ctx *ctx, u_int px, u_int py, u_int sx,
    u_int sy, const grid_cell *gc, const char *label)
{
	u_int len = (u_int)strlen(label);
	if (sx == 0 || sy == 1 || len > sx)
		return;
	u_int ox = (sx - len + 1) / 2;
	u_int oy = (sy + 1) / 2;
	// The frame lies one cell outside the label, so it is drawn where there are columns and rows
	// for it. With sx 24 and a 6-letter label, ox is 9 and the frame starts at column 8, 8 wide.
	if (ox > 1 && ox + len < sx - 1 && sy >= 3) {
		screen_write_cursormove(ctx, (int)(px + ox - 1),
		    (int)(py + oy - 1), false);
		screen_write_box(ctx, len + 2, 3);
	}
	screen_write_cursormove(ctx, (int)(px + ox), (int)(py + oy), false);
	screen_write_puts(ctx, gc, "%s", label);
}

// Draws the boxes of a session's windows or a window's panes.
static void
window_tree_draw_boxes(window_tree_modedata *data, session *s, window *w,
    screen_write_ctx *ctx, u_int sx, u_int sy)
{
	std::vector<winlink *> wls;
	std::vector<window_pane *> panes;
	u_int current = 0, total;
	// With s the boxes are its windows, otherwise the panes of w. current is a position in the
	// list, not a window index.
	if (s != nullptr) {
		for (auto &[idx, wl] : s->windows) {
			if (wl == s->curw)
				current = (u_int)wls.size();
			wls.push_back(wl);
		}
		total = (u_int)wls.size();
	} else {
		for (window_pane *wp : w->panes) {
			if (wp == w->active)
				current = (u_int)panes.size();
			panes.push_back(wp);
		}
		total = (u_int)panes.size();
	}
	if (total == 0)
		return;

	window_tree_layout ly = window_tree_compute_layout(total, current,
	    data->offset, sx);
	// Drawing moves the context's cursor, so the origin is taken once here.
	u_int cx = ctx->s->cx, cy = ctx->s->cy;
	data->left = data->right = -1;
	data->start = ly.start;
	data->end = ly.end;
	data->each = ly.each;
	// No box fits, and going on would make the unsigned each - 1 below wrap around.
	if (ly.each == 0)
		return;

	if (ly.left) {
		data->left = (int)(cx + 2);
		screen_write_cursormove(ctx, (int)(cx + 2), (int)cy, false);
		screen_write_vline(ctx, sy, false, false);
		screen_write_cursormove(ctx, (int)cx, (int)(cy + sy / 2),
		    false);
		screen_write_puts(ctx, &grid_default_cell, "<");
	}
	if (ly.right) {
		data->right = (int)(cx + sx - 3);
		screen_write_cursormove(ctx, (int)(cx + sx - 3), (int)cy,
		    false);
		screen_write_vline(ctx, sy, false, false);
		screen_write_cursormove(ctx, (int)(cx + sx - 1),
		    (int)(cy + sy / 2), false);
		screen_write_puts(ctx, &grid_default_cell, ">");
	}

	options *oo = s != nullptr ? s->options : data->fs.s != nullptr ?
	    data->fs.s->options : nullptr;
	for (u_int i = ly.start; i < ly.end; i++) {
		u_int loop = i - ly.start;
		// Each box but the last gives one column to the divider after it. With each 23 and rem 2,
		// four boxes are 22, 22, 22 and 25 wide.
		u_int width = (loop == ly.visible - 1) ? ly.each + ly.rem :
		    ly.each - 1;
		u_int offx = (ly.left ? 3 : 0) + loop * ly.each;

		window_pane *wp = s != nullptr ? wls[i]->window->active :
		    panes[i];
		grid_cell gc = grid_default_cell;
		if (oo != nullptr) {
			gc.fg = (int)options_get_number(oo, i == current ?
			    "display-panes-active-colour" :
			    "display-panes-colour");
		}

		screen_write_cursormove(ctx, (int)(cx + offx), (int)cy, false);
		if (wp != nullptr)
			screen_write_preview(ctx, &wp->base, width, sy);

		char label[64];
		if (s != nullptr) {
			snprintf(label, sizeof label, " %u:%s ",
			    (u_int)wls[i]->idx, wls[i]->window->name.c_str());
			// A name too long for the box is dropped in favour of the index; if even that does not
			// fit, window_tree_draw_label draws nothing.
			if (strlen(label) > width)
				snprintf(label, sizeof label, " %u ",
				    (u_int)wls[i]->idx);
		} else {
			u_int pidx = 0;
			window_pane_index(panes[i], &pidx);
			snprintf(label, sizeof label, " %u ", pidx);
		}
		window_tree_draw_label(ctx, cx + offx, cy, width, sy, &gc,
		    label);

		if (loop != ly.visible - 1) {
			screen_write_cursormove(ctx, (int)(cx + offx + width),
			    (int)cy, false);
			screen_write_vline(ctx, sy, false, false);
		}
	}
}

static void
window_tree_draw(void *modedata, void *itemdata, screen_write_ctx *ctx,
    u_int sx, u_int sy)
{
	auto *data = static_cast<window_tree_modedata *>(modedata);
	auto *item = static_cast<window_tree_itemdata *>(itemdata);
	session *sp;
	winlink *wlp;
	window_pane *wp;
	window_tree_pull_item(item, &sp, &wlp, &wp);
	if (wp == nullptr)
		return;

	switch (item->type) {
	case WINDOW_TREE_NONE:
		break;
	case WINDOW_TREE_SESSION:
		window_tree_draw_boxes(data, sp, nullptr, ctx, sx, sy);
		break;
	case WINDOW_TREE_WINDOW:
		window_tree_draw_boxes(data, nullptr, wlp->window, ctx, sx, sy);
		break;
	case WINDOW_TREE_PANE:
		screen_write_preview(ctx, &wp->base, sx, sy);
		break;
	}
}

static bool
window_tree_search(void *, void *itemdata, const char *ss)
{
	auto *item = static_cast<window_tree_itemdata *>(itemdata);
	session *s;
	winlink *wl;
	window_pane *wp;
	window_tree_pull_item(item, &s, &wl, &wp);

	switch (item->type) {
	case WINDOW_TREE_NONE:
		return false;
	case WINDOW_TREE_SESSION:
		return s != nullptr && strstr(s->name.c_str(), ss) != nullptr;
	case WINDOW_TREE_WINDOW:
		return s != nullptr &&
		    strstr(wl->window->name.c_str(), ss) != nullptr;
	case WINDOW_TREE_PANE: {
		if (s == nullptr || wp == nullptr || wp->fd == -1)
			return false;
		// A pane is matched by the name of the process on its terminal, not by its title.
		std::string cmd = osdep_get_name(wp->fd, wp->tty);
		return strstr(cmd.c_str(), ss) != nullptr;
	}
	}
	return false;
}

static void
window_tree_menu(void *modedata, client *c, key_code key)
{
	auto *data = static_cast<window_tree_modedata *>(modedata);
	window_mode_entry *wme = mode_tree_chooser_entry(data->wp, modedata);
	if (wme != nullptr)
		window_tree_key(wme, c, nullptr, nullptr, key, nullptr);
}

static screen *
window_tree_init(window_mode_entry *wme, cmd_find_state *fs, args *a)
{
	window_pane *wp = wme->wp;
	auto *data = new window_tree_modedata;
	wme->data = data;
	data->wp = wp;

	if (a != nullptr && args_has(a, 's'))
		data->type = WINDOW_TREE_SESSION;
	else if (a != nullptr && args_has(a, 'w'))
		data->type = WINDOW_TREE_WINDOW;
	else
		data->type = WINDOW_TREE_PANE;
	if (fs != nullptr)
		cmd_find_copy_state(&data->fs, fs);
	else
		cmd_find_clear_state(&data->fs, 0);

	mode_tree_chooser_args(a, WINDOW_TREE_DEFAULT_FORMAT,
	    WINDOW_TREE_DEFAULT_COMMAND, &data->format, &data->command);
	data->squash_groups = !(a != nullptr && args_has(a, 'G'));

	screen *s;
	data->data = mode_tree_start(wp, a, window_tree_build,
	    window_tree_draw, window_tree_search, window_tree_menu, data,
	    window_tree_menu_items, window_tree_sort_list, 3, &s);
	mode_tree_chooser_show(data->data, a);

	// The first build is over; with type back at NONE, later builds no longer choose the current
	// line.
	data->type = WINDOW_TREE_NONE;
	return s;
}

static void
window_tree_destroy(window_tree_modedata *data)
{
	if (--data->references != 0)
		return;
	delete data;
}

static void
window_tree_free(window_mode_entry *wme)
{
	auto *data = static_cast<window_tree_modedata *>(wme->data);
	if (data == nullptr)
		return;
	// dead is set before anything is freed, the tree goes before the items it points to, and the
	// reference goes last because it may delete data.
	data->dead = 1;
	mode_tree_free(data->data);
	data->item_list.clear();
	window_tree_destroy(data);
	wme->data = nullptr;
}

static void
window_tree_resize(window_mode_entry *wme, u_int sx, u_int sy)
{
	mode_tree_chooser_resize<window_tree_modedata>(wme, sx, sy);
}

static std::string
window_tree_get_target(window_tree_itemdata *item, cmd_find_state *fs)
{
	session *s;
	winlink *wl;
	window_pane *wp;
	window_tree_pull_item(item, &s, &wl, &wp);

	std::string target;
	// The "=" asks for an exact session name. Session work, window 2 and pane id 7 give "=work:",
	// "=work:2." and "=work:2.%7". An item that is gone gives an empty string, which callers skip.
	if (item->type == WINDOW_TREE_SESSION && s != nullptr)
		target = "=" + s->name + ":";
	else if (item->type == WINDOW_TREE_WINDOW && s != nullptr)
		target = "=" + s->name + ":" + std::to_string((u_int)wl->idx) +
		    ".";
	else if (item->type == WINDOW_TREE_PANE && s != nullptr) {
		target = "=" + s->name + ":" + std::to_string((u_int)wl->idx) +
		    ".%" + std::to_string(wp->id);
	}
	if (target.empty())
		cmd_find_clear_state(fs, 0);
	else
		cmd_find_from_winlink_pane(fs, wl, wp, 0);
	return target;
}

static void
window_tree_kill_each(void *, void *itemdata, client *, key_code)
{
	auto *item = static_cast<window_tree_itemdata *>(itemdata);
	session *s;
	winlink *wl;
	window_pane *wp;
	// An item an earlier kill took away, such as a window of a tagged session, comes back as null
	// and is passed over.
	window_tree_pull_item(item, &s, &wl, &wp);

	switch (item->type) {
	case WINDOW_TREE_NONE:
		break;
	case WINDOW_TREE_SESSION:
		if (s != nullptr) {
			// The session must still exist for this call, so session_destroy comes second.
			server_destroy_session(s);
			session_destroy(s, 1, __func__);
		}
		break;
	case WINDOW_TREE_WINDOW:
		if (wl != nullptr)
			server_kill_window(wl->window);
		break;
	case WINDOW_TREE_PANE:
		if (wp != nullptr)
			server_kill_pane(wp);
		break;
	}
}

bool
window_tree_kill_confirmed(const char *answer)
{
	// Takes a single y or Y alone; "yes", an empty answer and null all refuse.
	return answer != nullptr && (answer[0] == 'y' || answer[0] == 'Y') &&
	    answer[1] == '\0';
}

// Chooses the box at column x of the preview (a mouse click); returns the
// key to act on.
static key_code
window_tree_mouse(window_tree_modedata *data, key_code key, u_int x,
    window_tree_itemdata *item)
{
	key_code down1 = keyc_mouse(key_mouse_kind::down1,
	    key_mouse_place::pane);
	if ((key & KEYCODE_MASK_MODIFIERS) != down1)
		return KEYCODE_NONE;
	if (data->left != -1 && x <= (u_int)data->left)
		return '<';
	if (data->right != -1 && x >= (u_int)data->right)
		return '>';

	// Turns x into a distance from the start of the boxes. With left 2, each 23 and start 3,
	// column 30 gives 28 / 23 = 1 and so box 4.
	if (data->left != -1)
		x -= (u_int)data->left;
	else if (x != 0)
		x--;
	u_int loop;
	if (x == 0 || data->end == 0 || data->each == 0)
		loop = data->start;
	else
		loop = data->start + x / data->each;
	// The last box is wider by the remainder, so a click near its right edge can divide to one
	// past the end.
	if (data->end != 0 && loop >= data->end)
		loop = data->end - 1;

	session *s;
	winlink *wl;
	window_pane *wp;
	window_tree_pull_item(item, &s, &wl, &wp);
	if (item->type == WINDOW_TREE_SESSION && s != nullptr) {
		u_int i = 0;
		for (auto &[idx, l] : s->windows) {
			if (i++ == loop) {
				// Expanding first gives the window a visible line to make current; the returned
				// Enter then acts on it.
				mode_tree_expand(data->data,
				    (uint64_t)(uintptr_t)s);
				mode_tree_set_current(data->data,
				    (uint64_t)(uintptr_t)l);
				return '\r';
			}
		}
		return KEYCODE_NONE;
	}
	if (item->type == WINDOW_TREE_WINDOW && wl != nullptr) {
		window *w = wl->window;
		if (loop < w->panes.size()) {
			mode_tree_expand(data->data, (uint64_t)(uintptr_t)wl);
			mode_tree_set_current(data->data,
			    (uint64_t)(uintptr_t)w->panes[loop]);
			return '\r';
		}
	}
	return KEYCODE_NONE;
}

static cmd_retval
window_tree_command_done(cmdq_item *, void *modedata)
{
	auto *data = static_cast<window_tree_modedata *>(modedata);
	// After the mode has closed the tree is gone, and just the reference is released.
	if (!data->dead) {
		mode_tree_build(data->data);
		mode_tree_draw(data->data);
		data->wp->flags |= PANE_REDRAW;
	}
	window_tree_destroy(data);
	return CMD_RETURN_NORMAL;
}

// Rebuilds the tree once what was queued for c has run; holds a reference
// until then.
static void
window_tree_queue_done(window_tree_modedata *data, client *c)
{
	data->references++;
	cmdq_append(c, cmdq_get_callback(window_tree_command_done, data));
}

// An open ":", "x" or "X" prompt: it holds a reference on the mode data
// until it closes. An "x" question names one item, and the answer kills
// that item, whichever line is current by then.
struct window_tree_prompt_data {
	window_tree_modedata *data;
	// A copy, as a rebuild frees the tree's items while the prompt is open. Empty for the prompts
	// on tagged items and for ":".
	std::optional<window_tree_itemdata> item;
};

static void
window_tree_prompt_free(void *arg)
{
	auto *pd = static_cast<window_tree_prompt_data *>(arg);
	window_tree_destroy(pd->data);
	delete pd;
}

static int
window_tree_kill_callback(client *c, void *arg, const char *answer, int)
{
	auto *pd = static_cast<window_tree_prompt_data *>(arg);
	window_tree_modedata *data = pd->data;
	if (data->dead || !window_tree_kill_confirmed(answer))
		return 0;

	// Killing may end this mode (its own pane or session may go),
	// which frees the tree and its items: work from copies.
	std::vector<window_tree_itemdata> items;
	if (pd->item.has_value())
		items.push_back(*pd->item);
	else {
		for (void *itemdata : mode_tree_tagged_items(data->data, 0)) {
			items.push_back(
			    *static_cast<window_tree_itemdata *>(itemdata));
		}
	}
	for (window_tree_itemdata &item : items)
		window_tree_kill_each(data, &item, c, KEYCODE_NONE);
	// The prompt's own reference keeps data valid here even if the kills closed the mode.
	window_tree_queue_done(data, c);
	return 0;
}

static void
window_tree_command_each(void *modedata, void *itemdata, client *c, key_code)
{
	auto *data = static_cast<window_tree_modedata *>(modedata);
	auto *item = static_cast<window_tree_itemdata *>(itemdata);
	cmd_find_state fs;
	std::string name = window_tree_get_target(item, &fs);
	if (!name.empty())
		mode_tree_run_command(c, &fs, data->entered.c_str(),
		    name.c_str());
}

static int
window_tree_command_callback(client *c, void *arg, const char *command, int)
{
	auto *pd = static_cast<window_tree_prompt_data *>(arg);
	window_tree_modedata *data = pd->data;
	if (data->dead || command == nullptr || *command == '\0')
		return 0;

	data->entered = command;
	// With nothing tagged the final 1 makes this run on the current line, as the "(current)"
	// prompt says.
	mode_tree_each_tagged(data->data, window_tree_command_each, c,
	    KEYCODE_NONE, 1);
	data->entered.clear();
	window_tree_queue_done(data, c);
	return 0;
}

// Asks at the client's prompt (single: one key answers); without an
// attached client there is nowhere to ask. The prompt text is not expanded
// beyond what the caller escaped.
static void
window_tree_prompt(window_tree_modedata *data, client *c, const char *msg,
    const window_tree_itemdata *item, int single, prompt_input_cb inputcb)
{
	if (c == nullptr || c->session == nullptr)
		return;
	// window_tree_prompt_free gives this reference back.
	data->references++;
	auto *pd = new window_tree_prompt_data{ data, std::nullopt };
	if (item != nullptr)
		pd->item = *item;
	status_prompt_set(c, msg, nullptr, inputcb, window_tree_prompt_free,
	    pd, PROMPT_NOFORMAT | (single ? PROMPT_SINGLE : 0));
}

// "x": the question names the item by type; a pane without an index
// (gone from its window) is not asked about.
static void
window_tree_ask_kill(window_tree_modedata *data, client *c,
    window_tree_itemdata *item)
{
	session *s;
	winlink *wl;
	window_pane *wp;
	window_tree_pull_item(item, &s, &wl, &wp);

	std::string prompt;
	u_int idx;
	switch (item->type) {
	case WINDOW_TREE_NONE:
		break;
	case WINDOW_TREE_SESSION:
		// The prompt text is a format: the name stays text.
		if (s != nullptr)
			prompt = "Kill session " + cmd_find_window_escape(
			    s->name) + "? ";
		break;
	case WINDOW_TREE_WINDOW:
		if (wl != nullptr)
			prompt = "Kill window " + std::to_string(wl->idx) +
			    "? ";
		break;
	case WINDOW_TREE_PANE:
		if (wp != nullptr && window_pane_index(wp, &idx) == 0)
			prompt = "Kill pane " + std::to_string(idx) + "? ";
		break;
	}
	if (!prompt.empty()) {
		window_tree_prompt(data, c, prompt.c_str(), item, 1,
		    window_tree_kill_callback);
	}
}

static void
window_tree_key(window_mode_entry *wme, client *c, session *, winlink *,
    key_code key, mouse_event *m)
{
	window_pane *wp = wme->wp;
	auto *data = static_cast<window_tree_modedata *>(wme->data);
	mode_tree_data *mtd = data->data;

	// Kept to notice that mode_tree_key has moved to another line; the preview's shift belonged to
	// the old one.
	void *before = mode_tree_get_current(mtd);
	u_int x = 0, y = 0;
	int finished = mode_tree_key(mtd, c, &key, m, &x, &y);
	auto *item = static_cast<window_tree_itemdata *>(
	    mode_tree_get_current(mtd));
	if (item != before)
		data->offset = 0;
	if (item != nullptr && keyc_is_mouse(key))
		key = window_tree_mouse(data, key, x, item);
	// A click can have made another line current, so the item is read again.
	item = static_cast<window_tree_itemdata *>(mode_tree_get_current(mtd));

	switch (key) {
	case '<':
		data->offset--;
		break;
	case '>':
		data->offset++;
		break;
	case 'R':
		// The item menu's "Expand".
		mode_tree_expand_current(mtd);
		break;
	case 'x':
		if (item != nullptr)
			window_tree_ask_kill(data, c, item);
		break;
	case 'X': {
		u_int tagged = mode_tree_count_tagged(mtd);
		if (tagged == 0)
			break;
		std::string prompt = "Kill " + std::to_string(tagged) +
		    " tagged? ";
		window_tree_prompt(data, c, prompt.c_str(), nullptr, 1,
		    window_tree_kill_callback);
		break;
	}
	case ':': {
		u_int tagged = mode_tree_count_tagged(mtd);
		std::string prompt = tagged != 0 ? "(" +
		    std::to_string(tagged) + " tagged) " : "(current) ";
		window_tree_prompt(data, c, prompt.c_str(), nullptr, 0,
		    window_tree_command_callback);
		break;
	}
	case 'E':
		// The item menu's "Select".
	case '\r':
		if (item != nullptr) {
			cmd_find_state fs;
			std::string name = window_tree_get_target(item, &fs);
			if (!name.empty())
				mode_tree_run_command(c, nullptr,
				    data->command.c_str(), name.c_str());
		}
		// Ends the mode even when the item is gone and no command ran.
		finished = 1;
		break;
	}
	// Comes last, as a finished mode may be freed here with its data.
	mode_tree_chooser_key_done(mtd, wp, finished);
}

