// display-panes through the command queue: the command waits for the
// numbers to go unless -b is given, a digit runs the template for that
// pane, and other keys close the numbers without running anything.
#include "command_world.h"

#include "server/display_panes.h"
#include "server/options.h"
#include "terminal/tty_keys.h"

#include <string>

namespace {

class DisplayPanesTest : public CommandWorld {
protected:
	// What the overlay's key callback says to a key, then clears the
	// overlay as the key handling does when it is done.
	static int
	press(client *c, key_code key)
	{
		key_event event;
		event.key = key;
		int result = c->overlay_key(c, &event);
		if (result != 0)
			server_client_clear_overlay(c);
		return result;
	}

	static std::string
	after()
	{
		if (options_get_only(global_options, "@after") == nullptr)
			return "";
		return options_get_string(global_options, "@after");
	}
};

TEST_F(DisplayPanesTest, WaitsForTheChoiceUnlessB)
{
	client *c = attached_client("c", "s");
	window *w = session_find("s")->curw->window;
	window_pane *second = w->panes[1];
	ASSERT_NE(w->active, second);

	run(c, "display-panes -d 0 ; set-option -s @after waited");
	ASSERT_NE(c->overlay_draw, nullptr);
	EXPECT_EQ(after(), "");
	EXPECT_EQ(press(c, '1'), 1);
	run(c, "display-message x");
	EXPECT_EQ(after(), "waited");
	EXPECT_EQ(w->active, second);

	// -b: the next command runs at once. A digit naming no pane and a
	// letter close the numbers and run nothing; the letter goes on.
	run(c, "display-panes -b -d 0 'set-option -s @after %%' ; "
	    "set-option -s @after at-once");
	ASSERT_NE(c->overlay_draw, nullptr);
	EXPECT_EQ(after(), "at-once");
	EXPECT_EQ(press(c, '7'), 1);
	run(c, "display-panes -b -d 0 'set-option -s @after %%'");
	EXPECT_EQ(press(c, 'a'), -1);
	run(c, "display-message x");
	EXPECT_EQ(after(), "at-once");

	// The template with the pane for "%%"; a parse error is reported.
	run(c, "display-panes -b -d 0 'set-option -s @after %%'");
	EXPECT_EQ(press(c, '0'), 1);
	run(c, "display-message x");
	std::string id = "%" + std::to_string(w->panes[0]->id);
	EXPECT_EQ(after(), id);
	run(c, "display-panes -b -d 0 'set-option -s @after \"'");
	EXPECT_EQ(press(c, '1'), 1);
	run(c, "display-message x");
	EXPECT_EQ(after(), id);
	EXPECT_EQ(c->overlay_draw, nullptr);
}

TEST_F(DisplayPanesTest, OneOverlayAtATimeAndBadDelays)
{
	client *c = attached_client("c", "s");
	run(c, "display-panes -b -d 0 'set-option -s @after one'");
	run(c, "display-panes -b -d 0 'set-option -s @after two'");
	EXPECT_EQ(press(c, '0'), 1);
	run(c, "display-message x");
	EXPECT_EQ(after(), "one");

	client *cli = make_client("cli", 0);
	EXPECT_EQ(error(cli, "display-panes -t c -d -1"), "delay too small\n");
	EXPECT_EQ(error(cli, "display-panes -t c -d x"), "delay invalid\n");
	EXPECT_EQ(c->overlay_draw, nullptr);
}

}
