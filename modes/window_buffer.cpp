/*
 * Shows the paste buffers through the mode tree, which calls back here with the mode data and item
 * pointers it was given. A build snapshots names, orders and sizes, and the draw, search, delete
 * and paste callbacks then find the buffer again by name, so one that has gone meanwhile is
 * skipped. Typed keys and menu choices end in the same key handler, which acts, rebuilds the list
 * if buffers were deleted, and then leaves or redraws. Items belong to the mode data and die at
 * the next build, so an item pointer must not be kept across one.
 */
#include "modes/window_buffer.h"

#include "commands/args.h"
#include "commands/cmd_find.h"
#include "commands/format.h"
#include "modes/mode_tree.h"
#include "modes/mode_tree_chooser.h"
#include "server/paste.h"
#include "server/window_pane.h"
#include "terminal/screen_write.h"
#include "terminal/utf8.h"

#include <bsd/vis.h>

#include <algorithm>
#include <cstring>

static screen *window_buffer_init(window_mode_entry *, cmd_find_state *,
    args *);
static void window_buffer_free(window_mode_entry *);
static void window_buffer_resize(window_mode_entry *, u_int, u_int);
static void window_buffer_key(window_mode_entry *, client *, session *,
    winlink *, key_code, mouse_event *);

static const char WINDOW_BUFFER_DEFAULT_COMMAND[] = "paste-buffer -b '%%'";
static const char WINDOW_BUFFER_DEFAULT_FORMAT[] =
    "#{buffer_size} bytes (#{t:buffer_created})";

const window_mode window_buffer_mode = {
	.name = "buffer-mode",
	.default_format = WINDOW_BUFFER_DEFAULT_FORMAT,
	.init = window_buffer_init,
	.free = window_buffer_free,
	.resize = window_buffer_resize,
	.key = window_buffer_key,
	.key_table = nullptr,
	.command = nullptr,
	.formats = nullptr,
};

// A choice reaches window_buffer_menu as its key, so a key here must be one that window_buffer_key
// or the mode tree itself acts on. The null name ends the table, since no count is passed with it.
static const menu_item window_buffer_menu_items[] = {
	{ "Paste", 'p', nullptr },
	{ "Paste Tagged", 'P', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Tag", 't', nullptr },
	{ "Tag All", '\024', nullptr },
	{ "Tag None", 'T', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Delete", 'd', nullptr },
	{ "Delete Tagged", 'D', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Cancel", 'q', nullptr },
	{ nullptr, KEYCODE_NONE, nullptr },
};

// These values index window_buffer_sort_list and are compared with sc->field, so both must keep
// the same order. The number of names is also passed by hand to mode_tree_start.
enum { WINDOW_BUFFER_BY_TIME, WINDOW_BUFFER_BY_NAME, WINDOW_BUFFER_BY_SIZE };
static const char *window_buffer_sort_list[] = { "time", "name", "size" };

struct window_buffer_itemdata {
	std::string name;
	// Sort key for time, and also the number that identifies the item to the tree, because unlike
	// a list position it does not depend on the sort.
	u_int order = 0;
	size_t size = 0;
};

struct window_buffer_modedata {
	window_pane *wp = nullptr;
	// Checked again at every build, since the session, window or pane it names can go away while
	// the mode is open.
	cmd_find_state fs;
	mode_tree_data *data = nullptr;
	std::string command;
	std::string format;
	// Owns the items whose raw pointers the tree holds. Sorting moves the unique_ptrs, not the
	// items, so their addresses stay put.
	std::vector<std::unique_ptr<window_buffer_itemdata>> item_list;
};

static void
window_buffer_build(void *modedata, mode_tree_sort_criteria *sc, uint64_t *,
    const char *filter)
{
	auto *data = static_cast<window_buffer_modedata *>(modedata);
	// Frees the items of the previous build, so any pointer taken from the tree before this is
	// dead.
	data->item_list.clear();

	for (paste_buffer *pb = paste_walk(nullptr); pb != nullptr;
	    pb = paste_walk(pb)) {
		auto item = std::make_unique<window_buffer_itemdata>();
		item->name = paste_buffer_name(pb);
		item->order = paste_buffer_order(pb);
		// Called for the size alone; the returned text is not kept.
		paste_buffer_data(pb, &item->size);
		data->item_list.push_back(std::move(item));
	}

	// Time and size put the larger value first, so buffers of 10 and 300 bytes list as 300, 10.
	// Sorting by name has no case and falls through to the name comparison, which also settles
	// ties. Reversing negates the final result, ties included, and equal items still give 0, so
	// the ordering stays strict as the sort needs.
	std::stable_sort(data->item_list.begin(), data->item_list.end(),
	    [sc](const auto &a, const auto &b) {
		int result = 0;
		switch (sc->field) {
		case WINDOW_BUFFER_BY_TIME:
			result = a->order > b->order ? -1 :
			    (a->order < b->order ? 1 : 0);
			break;
		case WINDOW_BUFFER_BY_SIZE:
			result = a->size > b->size ? -1 :
			    (a->size < b->size ? 1 : 0);
			break;
		}
		if (result == 0)
			result = a->name.compare(b->name);
		if (sc->reversed)
			result = -result;
		return result < 0;
	});

	session *s = nullptr;
	winlink *wl = nullptr;
	window_pane *wp = nullptr;
	if (cmd_find_valid_state(&data->fs)) {
		s = data->fs.s;
		wl = data->fs.wl;
		wp = data->fs.wp;
	}

	for (auto &item : data->item_list) {
		paste_buffer *pb = paste_get_name(item->name.c_str());
		if (pb == nullptr)
			continue;
		format_tree *ft = format_create(nullptr, nullptr,
		    FORMAT_TAG_NONE, 0);
		format_defaults(ft, nullptr, s, wl, wp);
		format_defaults_paste_buffer(ft, pb);
		// A filtered buffer gets no line in the tree, though its item stays in item_list until the
		// next build. The format tree must be freed on this path as well as at the end of the
		// loop.
		if (filter != nullptr &&
		    !format_true(format_expand(ft, filter))) {
			format_free(ft);
			continue;
		}
		std::string text = format_expand(ft, data->format);
		mode_tree_add(data->data, nullptr, item.get(), item->order,
		    item->name.c_str(), text.c_str(), -1);
		format_free(ft);
	}
}

static void
window_buffer_draw(void *, void *itemdata, screen_write_ctx *ctx, u_int sx,
    u_int sy)
{
	auto *item = static_cast<window_buffer_itemdata *>(itemdata);
	paste_buffer *pb = paste_get_name(item->name.c_str());
	if (pb == nullptr)
		return;

	size_t size;
	const char *pdata = paste_buffer_data(pb, &size);
	const char *end = pdata + size;
	u_int cx = ctx->s->cx, cy = ctx->s->cy;
	// Puts one line of the buffer on each row until the rows or the text run out. The text is
	// handled by length, not by a terminator: "ab\n\ncd" fills row 0 with ab, leaves row 1
	// untouched and puts cd on row 2.
	for (u_int i = 0; i < sy && pdata < end; i++) {
		const char *nl = static_cast<const char *>(memchr(pdata, '\n',
		    (size_t)(end - pdata)));
		size_t len = (nl != nullptr ? nl : end) - pdata;
		if (len != 0) {
			// One byte can become a four-character octal escape, so 3 bytes need 13 with the
			// terminator. The string is then cut back to what was really written.
			std::string buf(len * 4 + 1, '\0');
			utf8_strvis(buf.data(), pdata, len,
			    VIS_OCTAL | VIS_CSTYLE | VIS_TAB);
			buf.resize(strlen(buf.c_str()));
			if (!buf.empty()) {
				screen_write_cursormove(ctx, (int)cx,
				    (int)(cy + i), false);
				screen_write_nputs(ctx, sx, &grid_default_cell,
				    "%s", buf.c_str());
			}
		}
		if (nl == nullptr)
			break;
		pdata = nl + 1;
	}
}

static bool
window_buffer_search(void *, void *itemdata, const char *ss)
{
	auto *item = static_cast<window_buffer_itemdata *>(itemdata);
	paste_buffer *pb = paste_get_name(item->name.c_str());
	if (pb == nullptr)
		return false;
	// The name is a C string, but the contents may hold zero bytes, so they are searched by length
	// with memmem.
	if (strstr(item->name.c_str(), ss) != nullptr)
		return true;
	size_t size;
	const char *pdata = paste_buffer_data(pb, &size);
	return memmem(pdata, size, ss, strlen(ss)) != nullptr;
}

static void
window_buffer_menu(void *modedata, client *c, key_code key)
{
	auto *data = static_cast<window_buffer_modedata *>(modedata);
	window_mode_entry *wme = mode_tree_chooser_entry(data->wp, modedata);
	// Sends the choice through the handler for typed keys, so both act alike. The null session and
	// winlink are ignored there, and no mouse event is involved.
	if (wme != nullptr)
		window_buffer_key(wme, c, nullptr, nullptr, key, nullptr);
}

static screen *
window_buffer_init(window_mode_entry *wme, cmd_find_state *fs, args *a)
{
	window_pane *wp = wme->wp;
	auto *data = new window_buffer_modedata;
	wme->data = data;
	data->wp = wp;
	if (fs != nullptr)
		cmd_find_copy_state(&data->fs, fs);
	else
		cmd_find_clear_state(&data->fs, 0);

	mode_tree_chooser_args(a, WINDOW_BUFFER_DEFAULT_FORMAT,
	    WINDOW_BUFFER_DEFAULT_COMMAND, &data->format, &data->command);

	screen *s;
	// window_buffer_build adds its lines through data->data, so this must be assigned before
	// mode_tree_chooser_show runs the first build.
	data->data = mode_tree_start(wp, a, window_buffer_build,
	    window_buffer_draw, window_buffer_search, window_buffer_menu, data,
	    window_buffer_menu_items, window_buffer_sort_list, 3, &s);
	mode_tree_chooser_show(data->data, a);
	return s;
}

static void
window_buffer_free(window_mode_entry *wme)
{
	mode_tree_chooser_free<window_buffer_modedata>(wme);
}

static void
window_buffer_resize(window_mode_entry *wme, u_int sx, u_int sy)
{
	mode_tree_chooser_resize<window_buffer_modedata>(wme, sx, sy);
}

static void
window_buffer_do_delete(void *modedata, void *itemdata, client *, key_code)
{
	auto *data = static_cast<window_buffer_modedata *>(modedata);
	auto *item = static_cast<window_buffer_itemdata *>(itemdata);
	// Moves the cursor off the doomed line first, so that the rebuild can keep it on a neighbour.
	// The list is not rebuilt here: the callers do that once, after all deletions, because a
	// rebuild would free the items still being walked.
	if (item == mode_tree_get_current(data->data))
		mode_tree_down(data->data, 0);
	paste_buffer *pb = paste_get_name(item->name.c_str());
	if (pb != nullptr)
		paste_free(pb);
}

static void
window_buffer_do_paste(void *modedata, void *itemdata, client *c, key_code)
{
	auto *data = static_cast<window_buffer_modedata *>(modedata);
	auto *item = static_cast<window_buffer_itemdata *>(itemdata);
	if (paste_get_name(item->name.c_str()) != nullptr)
		mode_tree_run_command(c, nullptr, data->command.c_str(),
		    item->name.c_str());
}

static void
window_buffer_key(window_mode_entry *wme, client *c, session *, winlink *,
    key_code key, mouse_event *m)
{
	window_pane *wp = wme->wp;
	auto *data = static_cast<window_buffer_modedata *>(wme->data);
	mode_tree_data *mtd = data->data;

	// The tree sees the key first and may change it through the pointer, so the switch tests what
	// it left there. Tagging and moving are dealt with inside this call.
	int finished = mode_tree_key(mtd, c, &key, m, nullptr, nullptr);
	switch (key) {
	case 'd':
		// There may be no current line, for example when a filter hides every buffer.
		if (mode_tree_get_current(mtd) != nullptr)
			window_buffer_do_delete(data,
			    mode_tree_get_current(mtd), c, key);
		mode_tree_build(mtd);
		break;
	case 'D':
		mode_tree_each_tagged(mtd, window_buffer_do_delete, c, key, 0);
		mode_tree_build(mtd);
		break;
	case 'P':
		mode_tree_each_tagged(mtd, window_buffer_do_paste, c, key, 0);
		finished = 1;
		break;
	case 'p':
	case '\r':
		if (mode_tree_get_current(mtd) != nullptr)
			window_buffer_do_paste(data,
			    mode_tree_get_current(mtd), c, key);
		finished = 1;
		break;
	}
	// The mode also ends once no buffer exists at all. This asks the paste list, not the tree, so
	// a filter that matches nothing does not close the mode. It has to come last, because leaving
	// the mode frees the data.
	mode_tree_chooser_key_done(mtd, wp,
	    finished || paste_walk(nullptr) == nullptr);
}
