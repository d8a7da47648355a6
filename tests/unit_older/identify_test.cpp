// Identify mode of the older build's display-panes: how long it lasts, the
// digit keys that pick a pane, and the pane numbers drawn while it is on.
#include "../unit/command_world.h"

#include "older/identify.h"
#include "server/server_fn.h"
#include "server/xmalloc.h"
#include "terminal/screen_redraw.h"
#include "terminal/tty_keys.h"

#include <gtest/gtest.h>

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
	display_panes({ "-d", "0" });
	EXPECT_FALSE(press('7'));
	EXPECT_FALSE(identifying());
	EXPECT_EQ(w->active, w->panes[1]);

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
	window *w = s->curw->window;
	window_pane *wp = w->panes[0];
	std::string size = xstrformat("%ux%u", wp->sx, wp->sy);
	auto drawn = [&] {
		c->flags |= CLIENT_REDRAW_ALL;
		screen_redraw_screen(c);
		std::string out;
		test_loop_until([&] {
			out += ptys.back()->read_all();
			return evbuffer_get_length(c->tty.out.get()) == 0;
		});
		out += ptys.back()->read_all();
		return out;
	};
	ASSERT_GE(wp->sx, 6u);
	ASSERT_GE(wp->sy, 6u);
	drawn();

	display_panes({ "-d", "0" });
	EXPECT_NE(drawn().find(size), std::string::npos) << size;
	press('q');
	EXPECT_EQ(drawn().find(size), std::string::npos) << size;
}

}
