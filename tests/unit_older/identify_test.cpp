// What the older build shows on an attached client beyond its status line:
// identify mode of display-panes (how long it lasts, the digit keys that
// pick a pane, the pane numbers drawn while it is on), the size of a window
// smaller than the terminal, and pane status lines in the older markup.
#include "../unit/command_world.h"

#include "older/identify.h"
#include "server/options_table.h"
#include "server/server_fn.h"
#include "server/xmalloc.h"
#include "terminal/screen_redraw.h"
#include "terminal/tty_keys.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class OlderIdentify : public CommandWorld {
protected:
	client *c = nullptr;
	session *s = nullptr;

	void
	SetUp() override
	{
		CommandWorld::SetUp();
		c = attached_client("c", "s");
		s = c->session;
		status_init(c);
	}

	void
	TearDown() override
	{
		server_client_clear_identify(c, nullptr);
		CommandWorld::TearDown();
	}

	// Runs the older display-panes with these arguments for c.
	void
	display_panes(std::vector<std::string> argv)
	{
		const cmd_entry *entry = &cmd_display_panes_entry_older;
		argv.insert(argv.begin(), entry->name);
		auto self = std::make_unique<cmd>();
		self->entry = entry;
		self->args = args_parse(entry->args.template_, argv);
		ASSERT_NE(self->args, nullptr);
		self->argv = argv;
		cmd_list *list = cmd_list_new();
		cmd_list_append(list, std::move(self));
		cmdq_append(c, cmdq_get_command(list, nullptr, nullptr, 0));
		cmd_list_free(list);
		settle();
	}

	void
	settle()
	{
		do {
			while (cmdq_next(c) + cmdq_next(nullptr) != 0)
				;
			test_loop_turns();
		} while (cmdq_next(c) + cmdq_next(nullptr) != 0);
	}

	// A key typed on c's terminal: whether the key went on to the
	// bindings (queued) rather than being used up.
	bool
	press(key_code key)
	{
		auto *event = new key_event;
		event->key = key;
		int queued = server_client_handle_key(c, event);
		if (queued == 0)
			delete event;
		settle();
		return queued != 0;
	}

	// What a full redraw of c writes to its terminal.
	std::string
	drawn()
	{
		c->flags |= CLIENT_REDRAW_ALL;
		screen_redraw_screen(c);
		std::string out;
		test_loop_until([&] {
			out += ptys.back()->read_all();
			return evbuffer_get_length(c->tty.out.get()) == 0;
		});
		return out + ptys.back()->read_all();
	}

	bool
	identifying() const
	{
		return (c->flags & CLIENT_IDENTIFY) != 0;
	}
};

TEST_F(OlderIdentify, ADelayOfZeroLastsUntilAKey)
{
	display_panes({ "-d", "0" });
	ASSERT_TRUE(identifying());
	EXPECT_TRUE(c->tty.flags & TTY_FREEZE);
	EXPECT_TRUE(c->tty.flags & TTY_NOCURSOR);
	EXPECT_FALSE(evtimer_pending(c->identify_timer.get(), nullptr));
	test_loop_turns();
	EXPECT_TRUE(identifying());

	// A key that is not a digit ends it and goes on as usual.
	window_pane *active = s->curw->window->active;
	EXPECT_TRUE(press('x'));
	EXPECT_FALSE(identifying());
	EXPECT_FALSE(c->tty.flags & TTY_FREEZE);
	EXPECT_EQ(s->curw->window->active, active);
}

TEST_F(OlderIdentify, TheDelayEndsIt)
{
	display_panes({ "-d", "30" });
	ASSERT_TRUE(identifying());
	EXPECT_TRUE(test_loop_until([&] { return !identifying(); }));
	EXPECT_FALSE(c->tty.flags & TTY_FREEZE);

	// Without -d the session's display-panes-time counts.
	options_set_number(s->options, "display-panes-time", 20);
	display_panes({});
	ASSERT_TRUE(identifying());
	EXPECT_TRUE(test_loop_until([&] { return !identifying(); }));
}

TEST_F(OlderIdentify, ADigitPicksThePane)
{
	window *w = s->curw->window;
	ASSERT_EQ(w->panes.size(), 2u);
	window_set_active_pane(w, w->panes[0], 0);

	display_panes({ "-d", "0" });
	EXPECT_FALSE(press('1'));	// used up
	EXPECT_FALSE(identifying());
	EXPECT_EQ(w->active, w->panes[1]);

	// A number with no pane ends the mode picking none.
	display_panes({ "-d", "0", "set-option -g @picked '%%'" });
	EXPECT_FALSE(press('7'));
	EXPECT_FALSE(identifying());
	EXPECT_EQ(options_get(global_s_options, "@picked"), nullptr);

	// The template is run for the pane picked.
	display_panes({ "-d", "0", "set-option -g @picked '%%'" });
	press('0');
	EXPECT_STREQ(options_get_string(global_s_options, "@picked"),
	    xstrformat("%%%u", w->panes[0]->id).c_str());
}

TEST_F(OlderIdentify, ASecondDisplayPanesWhileOnDoesNothing)
{
	display_panes({ "-d", "0", "set-option -g @picked first" });
	ASSERT_TRUE(identifying());
	display_panes({ "-d", "0", "set-option -g @picked second" });
	EXPECT_TRUE(identifying());
	press('0');
	EXPECT_STREQ(options_get_string(global_s_options, "@picked"),
	    "first");
}

TEST_F(OlderIdentify, BadDelayIsAnError)
{
	display_panes({ "-d", "soon" });
	EXPECT_FALSE(identifying());
	ASSERT_TRUE(c->message_string.has_value());
	EXPECT_EQ(*c->message_string, "Delay invalid");
	status_message_clear(c);
}

TEST_F(OlderIdentify, PaneNumbersAreDrawnWhileOn)
{
	window_pane *wp = s->curw->window->panes[0];
	std::string size = xstrformat("%ux%u", wp->sx, wp->sy);
	ASSERT_GE(wp->sx, 6u);
	ASSERT_GE(wp->sy, 6u);
	drawn();

	display_panes({ "-d", "0" });
	EXPECT_NE(drawn().find(size), std::string::npos) << size;
	press('q');
	EXPECT_EQ(drawn().find(size), std::string::npos) << size;
}

// The force options of the older option table, for a window set of their
// own: the table this test links may lack them.
const options_table_row force_rows[] = {
	{ .name = "force-width", .type = OPTIONS_TABLE_NUMBER,
	  .scope = OPTIONS_TABLE_WINDOW, .maximum = INT_MAX },
	{ .name = "force-height", .type = OPTIONS_TABLE_NUMBER,
	  .scope = OPTIONS_TABLE_WINDOW, .maximum = INT_MAX },
};

TEST_F(OlderIdentify, ASmallerWindowShowsItsSizeAndWhy)
{
	window *w = s->curw->window;
	window_resize(w, 30, 10, 0, 0);
	const struct {
		long long width;	// -1: no such option
		long long height;
		const char *why;
	} cases[] = {
		{ -1, -1, "a smaller client" },
		{ 0, 0, "a smaller client" },
		{ 30, 0, "force-width" },
		{ 0, 10, "force-height" },
		{ 30, 10, "force-width, force-height" },
		{ 50, 10, "force-height" },	// not what sized it
	};
	for (const auto &t : cases) {
		SCOPED_TRACE(t.why);
		for (const options_table_row &row : force_rows) {
			long long v = &row == force_rows ? t.width : t.height;
			if (options_entry *o = options_get_only(w->options,
			    row.name))
				options_remove(o);
			if (v != -1) {
				options_default(w->options, &row);
				options_set_number(w->options, row.name, v);
			}
		}
		std::string want = xstrformat("(size 30x10 from %s)", t.why);
		EXPECT_NE(drawn().find(want), std::string::npos) << want;
	}

	// A window as large as the terminal has no room for it.
	window_resize(w, c->tty.sx, c->tty.sy - 1, 0, 0);
	EXPECT_EQ(drawn().find("(size"), std::string::npos);
}

TEST_F(OlderIdentify, PaneStatusLinesUseTheOlderMarkup)
{
	window *w = s->curw->window;
	options_set_number(w->options, "pane-border-status", PANE_STATUS_TOP);
	options_set_string(w->options, "pane-border-format", false,
	    "x#[fg=red]y#[bold");
	drawn();
	window_pane *wp = w->panes[0];
	ASSERT_GE(wp->status_size, 4);
	grid_cell x, y, after;
	grid_view_get_cell(wp->status_screen.grid, 0, 0, &x);
	grid_view_get_cell(wp->status_screen.grid, 1, 0, &y);
	grid_view_get_cell(wp->status_screen.grid, 2, 0, &after);
	EXPECT_EQ(x.data.data[0], 'x');
	EXPECT_EQ(y.data.data[0], 'y');
	EXPECT_EQ(y.fg, 1);
	// The unterminated markup ends the text; the line goes on.
	EXPECT_EQ(after.data.data[0], 'q');
}

}
