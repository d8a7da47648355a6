/*
 * Lists the server's clients that have a session and are not detaching, and acts on the chosen or
 * tagged ones. The tree calls the build to snapshot and sort them, the draw to preview one, and
 * the menu callback to pass a choice to the key handler. Because an item keeps its client record
 * alive but not its state, drawing and detaching test the client's flags again. Detaching never
 * rebuilds by itself; the key handler does so afterwards, which destroys the old items and drops
 * their references.
 */
#include "modes/window_client.h"

#include "commands/args.h"
#include "commands/format.h"
#include "modes/mode_tree.h"
#include "modes/mode_tree_chooser.h"
#include "server/msg.h"
#include "server/options.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/screen_write.h"
#include "terminal/status.h"

#include <algorithm>

static screen *window_client_init(window_mode_entry *, cmd_find_state *,
    args *);
static void window_client_free(window_mode_entry *);
static void window_client_resize(window_mode_entry *, u_int, u_int);
static void window_client_key(window_mode_entry *, client *, session *,
    winlink *, key_code, mouse_event *);

// Run on Enter, with the chosen client's terminal name as its argument, unless the mode was
// started with another command.
static const char WINDOW_CLIENT_DEFAULT_COMMAND[] = "detach-client -t '%%'";
static const char WINDOW_CLIENT_DEFAULT_FORMAT[] =
    "session #{session_name} "
    "(#{client_width}x#{client_height}, #{t:client_activity})";

const window_mode window_client_mode = {
	.name = "client-mode",
	.default_format = WINDOW_CLIENT_DEFAULT_FORMAT,
	.init = window_client_init,
	.free = window_client_free,
	.resize = window_client_resize,
	.key = window_client_key,
	.key_table = nullptr,
	.command = nullptr,
	.formats = nullptr,
};

// Offers only part of what the key handler accepts: x and z, with their tagged forms, work from
// the keyboard alone. The tag entries are handled by the mode tree.
static const menu_item window_client_menu_items[] = {
	{ "Detach", 'd', nullptr },
	{ "Detach Tagged", 'D', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Tag", 't', nullptr },
	{ "Tag All", '\024', nullptr },
	{ "Tag None", 'T', nullptr },
	{ "", KEYCODE_NONE, nullptr },
	{ "Cancel", 'q', nullptr },
	{ nullptr, KEYCODE_NONE, nullptr },
};

// The order must match window_client_sort_list, whose length is passed to mode_tree_start as 4.
enum {
	WINDOW_CLIENT_BY_NAME,
	WINDOW_CLIENT_BY_SIZE,
	WINDOW_CLIENT_BY_CREATION_TIME,
	WINDOW_CLIENT_BY_ACTIVITY_TIME,
};
static const char *window_client_sort_list[] = {
	"name", "size", "creation", "activity"
};

// One listed client; the reference is dropped with the item.
struct window_client_itemdata {
	client *c;

	explicit window_client_itemdata(client *cl) : c(cl)
	{
		// Paired with the unref in the destructor, so the pointer stays usable even if the client
		// goes away while listed.
		c->references++;
	}
	~window_client_itemdata()
	{
		server_client_unref(c);
	}
	// A copied item would drop a reference it never took, so copying is ruled out. That is also
	// why the list holds unique_ptrs, which the sort can move.
	window_client_itemdata(const window_client_itemdata &) = delete;
	window_client_itemdata &operator=(const window_client_itemdata &) =
	    delete;
};

struct window_client_modedata {
	window_pane *wp = nullptr;
	mode_tree_data *data = nullptr;
	std::string format;
	std::string command;
	std::vector<std::unique_ptr<window_client_itemdata>> item_list;
};

// Orders later times first, the reverse of a usual comparison: with a at 200 seconds and b at 100
// it returns -1, which puts a ahead.
static int
window_client_cmp_time(const timeval &a, const timeval &b)
{
	if (timercmp(&a, &b, >))
		return -1;
	if (timercmp(&a, &b, <))
		return 1;
	return 0;
}

static void
window_client_build(void *modedata, mode_tree_sort_criteria *sc, uint64_t *,
    const char *filter)
{
	auto *data = static_cast<window_client_modedata *>(modedata);
	// Drops the references of the previous build and ends the life of its items, so the key
	// handler must finish with an item before rebuilding.
	data->item_list.clear();

	for (client *c : clients) {
		if (c->session == nullptr || (c->flags & CLIENT_DETACHING))
			continue;
		data->item_list.push_back(
		    std::make_unique<window_client_itemdata>(c));
	}

	std::stable_sort(data->item_list.begin(), data->item_list.end(),
	    [sc](const auto &ia, const auto &ib) {
		client *a = ia->c, *b = ib->c;
		int result = 0;
		switch (sc->field) {
		// Smaller first, by width and then by height: 80x24, 80x50, 120x10.
		case WINDOW_CLIENT_BY_SIZE:
			if (a->tty.sx != b->tty.sx)
				result = a->tty.sx < b->tty.sx ? -1 : 1;
			else if (a->tty.sy != b->tty.sy)
				result = a->tty.sy < b->tty.sy ? -1 : 1;
			break;
		case WINDOW_CLIENT_BY_CREATION_TIME:
			result = window_client_cmp_time(a->creation_time,
			    b->creation_time);
			break;
		case WINDOW_CLIENT_BY_ACTIVITY_TIME:
			result = window_client_cmp_time(a->activity_time,
			    b->activity_time);
			break;
		}
		// Settles ties, and does the whole job when sorting by name, which has no case above.
		if (result == 0)
			result = a->name.compare(b->name);
		if (sc->reversed)
			result = -result;
		return result < 0;
	});

	for (auto &item : data->item_list) {
		client *c = item->c;
		if (filter != nullptr && !format_true(format_single(nullptr,
		    filter, c, nullptr, nullptr, nullptr)))
			continue;
		std::string text = format_single(nullptr, data->format, c,
		    nullptr, nullptr, nullptr);
		// The client's address identifies the line. It cannot be reused by another client while
		// the item holds its reference.
		mode_tree_add(data->data, nullptr, item.get(),
		    (uint64_t)(uintptr_t)c, c->name.c_str(), text.c_str(), -1);
	}
}

static void
window_client_draw(void *, void *itemdata, screen_write_ctx *ctx, u_int sx,
    u_int sy)
{
	auto *item = static_cast<window_client_itemdata *>(itemdata);
	client *c = item->c;
	// Tested again because the client may have changed since the list was built. Without a session
	// there is no current window to follow in the next step.
	if (c->session == nullptr ||
	    (c->flags & (CLIENT_DEAD | CLIENT_DETACHING | CLIENT_SUSPENDED)))
		return;
	window_pane *wp = c->session->curw->window->active;
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;

	// The client's status line goes where the client shows it, with a
	// rule between it and the pane. With the status line at the top the
	// pane comes below the rule, so the two never overlap. A client
	// record without a status screen (never set up) shows none.
	u_int lines = status_line_size(c);
	// A status line that would fill the whole area is dropped in favour of the pane preview.
	if (lines >= sy || c->status.screen.grid == nullptr)
		lines = 0;
	// Keeps the unsigned sy - 2 - lines below from wrapping. With one status line, three rows are
	// the least that get past this, and they leave a preview height of 0.
	if (sy < 2 + lines)
		return;
	bool at_top = lines != 0 &&
	    options_get_number(c->session->options, "status-position") == 0;
	// With 20 rows and one status line, the status takes row 0, the rule row 1, and the preview 17
	// rows from row 2.
	if (at_top) {
		screen_write_cursormove(ctx, (int)cx, (int)cy, false);
		screen_write_fast_copy(ctx, &c->status.screen, 0, 0, sx, lines);
		screen_write_cursormove(ctx, (int)cx, (int)(cy + lines), false);
		screen_write_hline(ctx, sx, false, false);
		screen_write_cursormove(ctx, (int)cx, (int)(cy + lines + 1),
		    false);
		screen_write_preview(ctx, &wp->base, sx, sy - 2 - lines);
	} else {
		// With 20 rows and one status line, the preview takes rows 0 to 16, the rule row 18 and
		// the status row 19. Without a status line this branch still draws the rule, on the last
		// row.
		screen_write_cursormove(ctx, (int)cx, (int)cy, false);
		screen_write_preview(ctx, &wp->base, sx, sy - 2 - lines);
		screen_write_cursormove(ctx, (int)cx,
		    (int)(cy + sy - 1 - lines), false);
		screen_write_hline(ctx, sx, false, false);
		if (lines != 0) {
			screen_write_cursormove(ctx, (int)cx,
			    (int)(cy + sy - lines), false);
			screen_write_fast_copy(ctx, &c->status.screen, 0, 0,
			    sx, lines);
		}
	}
}

static void
window_client_menu(void *modedata, client *c, key_code key)
{
	auto *data = static_cast<window_client_modedata *>(modedata);
	window_mode_entry *wme = mode_tree_chooser_entry(data->wp, modedata);
	// The menu's key takes the same path as a typed one; the handler does not use the session or
	// winlink passed as null.
	if (wme != nullptr)
		window_client_key(wme, c, nullptr, nullptr, key, nullptr);
}

static screen *
window_client_init(window_mode_entry *wme, cmd_find_state *, args *a)
{
	window_pane *wp = wme->wp;
	auto *data = new window_client_modedata;
	wme->data = data;
	data->wp = wp;

	mode_tree_chooser_args(a, WINDOW_CLIENT_DEFAULT_FORMAT,
	    WINDOW_CLIENT_DEFAULT_COMMAND, &data->format, &data->command);

	screen *s;
	// The build callback reads data->data, so the tree must be stored here before
	// mode_tree_chooser_show builds it. No search callback is supplied, unlike in buffer mode.
	data->data = mode_tree_start(wp, a, window_client_build,
	    window_client_draw, nullptr, window_client_menu, data,
	    window_client_menu_items, window_client_sort_list, 4, &s);
	mode_tree_chooser_show(data->data, a);
	return s;
}

static void
window_client_free(window_mode_entry *wme)
{
	mode_tree_chooser_free<window_client_modedata>(wme);
}

static void
window_client_resize(window_mode_entry *wme, u_int sx, u_int sy)
{
	mode_tree_chooser_resize<window_client_modedata>(wme, sx, sy);
}

// Serves both the single and the tagged keys, which is why either case of a letter selects the
// same action. The item stays valid throughout, since only the later rebuild releases it.
static void
window_client_do_detach(void *modedata, void *itemdata, client *, key_code key)
{
	auto *data = static_cast<window_client_modedata *>(modedata);
	auto *item = static_cast<window_client_itemdata *>(itemdata);
	// Steps off this line before its client goes, so that the cursor has a neighbour to rest on
	// after the rebuild.
	if (item == mode_tree_get_current(data->data))
		mode_tree_down(data->data, 0);
	client *c = item->c;
	if (c->flags & CLIENT_DEAD)
		return;
	if (key == 'd' || key == 'D')
		server_client_detach(c, MSG_DETACH);
	else if (key == 'x' || key == 'X')
		server_client_detach(c, MSG_DETACH_SIGHUP);
	else if (key == 'z' || key == 'Z')
		server_client_suspend(c);
}

static void
window_client_key(window_mode_entry *wme, client *c, session *, winlink *,
    key_code key, mouse_event *m)
{
	window_pane *wp = wme->wp;
	auto *data = static_cast<window_client_modedata *>(wme->data);
	mode_tree_data *mtd = data->data;

	// May rewrite the key, so the switch works on the result and not on what was typed.
	int finished = mode_tree_key(mtd, c, &key, m, nullptr, nullptr);
	switch (key) {
	case 'd':
	case 'x':
	case 'z': {
		void *item = mode_tree_get_current(mtd);
		if (item != nullptr)
			window_client_do_detach(data, item, c, key);
		mode_tree_build(mtd);
		break;
	}
	case 'D':
	case 'X':
	case 'Z':
		// Rebuilds once after the walk; doing it inside the callback would destroy items not yet
		// visited.
		mode_tree_each_tagged(mtd, window_client_do_detach, c, key, 0);
		mode_tree_build(mtd);
		break;
	case '\r': {
		auto *item = static_cast<window_client_itemdata *>(
		    mode_tree_get_current(mtd));
		// Here c is the client that pressed Enter and runs the command, while item->c is the one
		// the command is aimed at.
		if (item != nullptr)
			mode_tree_run_command(c, nullptr, data->command.c_str(),
			    item->c->ttyname.c_str());
		finished = 1;
		break;
	}
	}
	// Leaving depends on the number of clients, not of listed lines, so a filter that hides them
	// all keeps the mode open. Nothing may use data after this call, since leaving frees it.
	mode_tree_chooser_key_done(mtd, wp,
	    finished || server_client_how_many() == 0);
}
