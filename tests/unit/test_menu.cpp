// Menus: building items, the key state machine and drawing the frame.
#include "mode_world.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "modes/menu.h"
#include "terminal/screen_write_menu.h"
#include "terminal/mouse_event.h"

#include <clocale>
#include <string>
#include <vector>

namespace {

struct choice_log {
	std::vector<std::pair<u_int, key_code>> calls;
};

void
record_choice(menu *, u_int idx, key_code key, void *data)
{
	static_cast<choice_log *>(data)->calls.emplace_back(idx, key);
}

class MenuTest : public ModeWorld {
protected:
	choice_log log;

	menu *
	build(const std::vector<menu_item> &items)
	{
		menu *m = menu_create("Title");
		for (const menu_item &item : items)
			menu_add_item(m, &item, nullptr, nullptr, nullptr);
		return m;
	}

	menu_data *
	show(menu *m, int flags = MENU_NOMOUSE)
	{
		return menu_prepare(m, flags, nullptr, 0, 0, nullptr, nullptr,
		    record_choice, &log);
	}
};

TEST_F(MenuTest, AddingItems)
{
	menu *m = build({
		{ "", KEYCODE_NONE, nullptr },		// separator first: dropped
		{ "#{?nothing,x,}", 'z', nullptr },	// empty: dropped
		{ "Open", 'o', nullptr },
		{ "", KEYCODE_NONE, nullptr },
		{ "Plain", KEYCODE_NONE, nullptr },
		{ "-Off", 'f', nullptr },
	});
	ASSERT_EQ(m->count, 4u);
	EXPECT_EQ(*m->items[0].name, "Open#[default] #[align=right](o)");
	EXPECT_FALSE(m->items[1].name.has_value());
	EXPECT_EQ(*m->items[2].name, "Plain");
	EXPECT_EQ(*m->items[3].name, "-Off");
	EXPECT_EQ(m->width, 8u);	// "Open (o)"
	menu_free(m);
}

TEST_F(MenuTest, UpAndDownSkipWhatCannotBeChosen)
{
	menu_data *md = show(build({
		{ "-A", 'a', nullptr },
		{ "B", 'b', nullptr },
		{ "", KEYCODE_NONE, nullptr },
		{ "C", 'c', nullptr },
	}));
	EXPECT_EQ(menu_key_cb(md, KEYC_DOWN, nullptr), 0);
	EXPECT_EQ(md->choice, 1);
	menu_key_cb(md, 'j', nullptr);
	EXPECT_EQ(md->choice, 3);
	menu_key_cb(md, 'j', nullptr);
	EXPECT_EQ(md->choice, 1);
	menu_key_cb(md, KEYC_UP, nullptr);
	EXPECT_EQ(md->choice, 3);
	menu_free_cb(md);
}

TEST_F(MenuTest, EveryItemDisabled)
{
	menu_data *md = show(build({
		{ "-A", 'a', nullptr },
		{ "-B", 'b', nullptr },
	}));
	menu_key_cb(md, KEYC_DOWN, nullptr);
	EXPECT_EQ(md->choice, -1);
	menu_key_cb(md, KEYC_UP, nullptr);
	EXPECT_EQ(md->choice, -1);
	EXPECT_EQ(menu_key_cb(md, '\r', nullptr), 1);
	menu_free_cb(md);
	// Closed without a choice: the callback hears -1.
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(log.calls[0].first, (u_int)-1);
	EXPECT_EQ(log.calls[0].second, KEYCODE_NONE);
}

TEST_F(MenuTest, KeysChooseOnceAndDisabledKeysFallThrough)
{
	menu_data *md = show(build({
		{ "-Quit", 'q', nullptr },
		{ "-X", 'x', nullptr },
		{ "Go", 'g', nullptr },
	}));
	EXPECT_EQ(menu_key_cb(md, 'x', nullptr), 0);	// disabled: ignored
	EXPECT_TRUE(log.calls.empty());
	md->choice = 2;
	EXPECT_EQ(menu_key_cb(md, 'q', nullptr), 1);	// the close key
	EXPECT_TRUE(log.calls.empty());
	menu_free_cb(md);
	EXPECT_EQ(log.calls.size(), 1u);

	log.calls.clear();
	md = show(build({ { "A", 'a', nullptr }, { "B", 'b', nullptr } }));
	md->choice = 0;
	EXPECT_EQ(menu_key_cb(md, 'b', nullptr), 1);
	menu_free_cb(md);
	// Chosen once; the free does not call again.
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(log.calls[0].first, 1u);
	EXPECT_EQ(log.calls[0].second, (key_code)'b');
}

TEST_F(MenuTest, MouseWithAndWithoutAMouseOpening)
{
	key_code down1 = keyc_mouse(key_mouse_kind::down1,
	    key_mouse_place::pane);
	key_code up1 = keyc_mouse(key_mouse_kind::up1, key_mouse_place::pane);
	mouse_event m;
	m.valid = 1;

	menu_data *md = show(build({ { "A", 'a', nullptr } }));
	m.b = 0;
	EXPECT_EQ(menu_key_cb(md, down1, &m), 0);	// left button ignored
	m.b = 2;
	EXPECT_EQ(menu_key_cb(md, down1, &m), 1);	// right button closes
	menu_free_cb(md);

	md = show(build({ { "A", 'a', nullptr }, { "B", 'b', nullptr } }), 0);
	m.x = 3;
	m.y = 2;
	m.b = 0;
	EXPECT_EQ(menu_key_cb(md, down1, &m), 0);
	EXPECT_EQ(md->choice, 1);
	m.y = 9;
	EXPECT_EQ(menu_key_cb(md, down1, &m), 0);	// outside: no highlight
	EXPECT_EQ(md->choice, -1);
	m.y = 1;
	menu_key_cb(md, down1, &m);
	m.b = 3;
	EXPECT_EQ(menu_key_cb(md, up1, &m), 1);
	menu_free_cb(md);
	ASSERT_EQ(log.calls.size(), 2u);
	EXPECT_EQ(log.calls[1].first, 0u);
}

TEST_F(MenuTest, DrawingAFrameWithADimmedItem)
{
	ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	menu_data *md = show(build({
		{ "Open", 'o', nullptr },
		{ "", KEYCODE_NONE, nullptr },
		{ "-Off", KEYCODE_NONE, nullptr },
	}));
	md->choice = 2;
	menu_draw_screen(md);
	EXPECT_EQ(row(&md->s, 0), "lqTitleqqqqk");
	EXPECT_EQ(row(&md->s, 1), "x Open (o) x");
	EXPECT_EQ(row(&md->s, 2), "tqqqqqqqqqqu");
	EXPECT_EQ(row(&md->s, 3), "x Off      x");
	grid_cell gc;
	grid_view_get_cell(md->s.grid, 2, 3, &gc);
	EXPECT_TRUE(gc.attr & GRID_ATTR_DIM);
	EXPECT_FALSE(gc.attr & GRID_ATTR_REVERSE);
	menu_free_cb(md);
}

}

namespace {

// Item commands are expanded before they are parsed: a name that a pane's
// program chose, quoted with q:, stays one plain argument.
TEST_F(MenuTest, QuotedNamesInCommandsStayText)
{
	window_pane *wp = make_pane();
	cmd_find_state fs;
	cmd_find_from_winlink_pane(&fs, session_find("s0")->curw, wp, 0);
	for (const char *name : { "~root", "a' ; kill-server ; '", "x\"y" }) {
		window_set_name(wp->window, name);
		menu *m = menu_create("");
		menu_item item = { "Rename", 'r',
		    "rename-window -- #{q:window_name}" };
		menu_add_item(m, &item, nullptr, nullptr, &fs);
		cmd_parse_result pr = cmd_parse_from_string(
		    m->items[0].command->c_str(), nullptr);
		ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << name;
		ASSERT_EQ(pr.cmdlist->commands.size(), 1u) << name;
		const cmd *c = pr.cmdlist->commands[0].get();
		EXPECT_EQ(c->argv.back(), name);
		cmd_list_free(pr.cmdlist);
		menu_free(m);
	}
}

}

namespace {

// An item's command runs for the menu's target; once that target has gone
// it runs nowhere, rather than on whatever is current then.
TEST_F(MenuTest, ItemCommandsRunForTheirTargetOnly)
{
	window_pane *here = make_pane();
	window_pane *gone = make_pane();
	session *s1 = session_find("s1");

	struct step {
		window_pane *wp;
		const char *option;
	};
	for (const step &st : { step{ here, "@here" }, step{ gone, "@gone" } }) {
		cmd_find_state fs;
		cmd_find_from_winlink_pane(&fs,
		    st.wp == here ? session_find("s0")->curw : s1->curw, st.wp,
		    0);
		menu *m = menu_create("");
		std::string command = std::string("set-option -w ") +
		    st.option + " yes";
		menu_item item = { "Go", 'g', command.c_str() };
		menu_add_item(m, &item, nullptr, nullptr, &fs);
		menu_data *md = menu_prepare(m, MENU_NOMOUSE, nullptr, 0, 0,
		    nullptr, &fs, nullptr, nullptr);
		if (st.wp == gone) {
			session_destroy(s1, 0, "test");
			notified();
		}
		EXPECT_EQ(menu_key_cb(md, 'g', nullptr), 1);
		menu_free_cb(md);
		while (cmdq_next(nullptr) != 0)
			;
	}
	options *oo = here->window->options;
	EXPECT_NE(options_get_only(oo, "@here"), nullptr);
	EXPECT_EQ(options_get_only(oo, "@gone"), nullptr);
}

// Shown on a client: refused when the terminal is too small (the menu is
// still the caller's), keys reach it through the client, and whatever ends
// it (a choice, another overlay, the client's overlays cleared) calls the
// callback once.
TEST_F(MenuTest, ShownAsTheClientsOverlay)
{
	make_pane();
	client c;
	c.session = session_find("s0");
	c.tty.sx = 20;
	c.tty.sy = 4;

	auto three = [this]() {
		return build({ { "A", 'a', nullptr }, { "B", 'b', nullptr },
		    { "C", 'c', nullptr } });
	};
	menu *m = three();
	EXPECT_EQ(menu_display(m, 0, nullptr, 0, 0, &c, nullptr,
	    record_choice, &log), -1);
	EXPECT_EQ(c.overlay_draw, nullptr);
	menu_free(m);

	// Placed past the corner: moved in to end there.
	c.tty.sy = 5;
	ASSERT_EQ(menu_display(three(), 0, nullptr, 30, 9, &c, nullptr,
	    record_choice, &log), 0);
	ASSERT_NE(c.overlay_draw, nullptr);
	auto *md = static_cast<menu_data *>(c.overlay_data);
	EXPECT_EQ(md->px, 20u - 9);	// "A (a)" and the frame
	EXPECT_EQ(md->py, 0u);
	c.flags = 0;
	key_event ev;
	ev.key = KEYC_DOWN;
	EXPECT_EQ(server_client_handle_key(&c, &ev), 0);
	EXPECT_TRUE(c.flags & CLIENT_REDRAW_OVERLAY);
	ev.key = 'b';
	EXPECT_EQ(server_client_handle_key(&c, &ev), 0);
	EXPECT_EQ(c.overlay_draw, nullptr);
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(log.calls[0].first, 1u);

	// Replaced by another menu, which the client then loses.
	ASSERT_EQ(menu_display(three(), 0, nullptr, 0, 0, &c, nullptr,
	    record_choice, &log), 0);
	ASSERT_EQ(menu_display(three(), 0, nullptr, 0, 0, &c, nullptr,
	    record_choice, &log), 0);
	EXPECT_EQ(log.calls.size(), 2u);
	server_client_clear_overlay(&c);
	ASSERT_EQ(log.calls.size(), 3u);
	EXPECT_EQ(log.calls[2].first, (u_int)-1);

	// A control client has no terminal to show it on.
	c.flags = CLIENT_CONTROL;
	m = three();
	EXPECT_EQ(menu_display(m, 0, nullptr, 0, 0, &c, nullptr,
	    record_choice, &log), -1);
	menu_free(m);
	EXPECT_EQ(log.calls.size(), 3u);

	c.session = nullptr;
}

}
