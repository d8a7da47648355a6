// Whether a pane's output is drawn as it comes: only for an attached client
// with a terminal, not suspended and not a control client, whose session's
// current window holds the pane; the write context builds terminal
// commands only then (or for an observer), and stores text either way.
#include "object_world.h"

#include "server/server_client.h"
#include "terminal/screen_write.h"

namespace {

class PaneShown : public ObjectWorld {
protected:
	client c;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		c.tty.c = &c;
		add_client(&c);
	}
};

TEST_F(PaneShown, OnlyForAnAttachedDrawingClientOnItsCurrentWindow)
{
	session *s = new_session("s");
	winlink *first = new_window(s);
	winlink *second = new_window(s);
	window_pane *shown = first->window->active;
	window_pane *other = second->window->active;
	ASSERT_EQ(s->curw, first);

	struct {
		const char *what;
		session *sess;
		uint32_t flags;
		bool expect;
	} cases[] = {
		{ "attached terminal", s, CLIENT_TERMINAL, true },
		{ "not attached", nullptr, CLIENT_TERMINAL, false },
		{ "no terminal", s, 0, false },
		{ "suspended", s, CLIENT_TERMINAL | CLIENT_SUSPENDED, false },
		{ "control client", s, CLIENT_TERMINAL | CLIENT_CONTROL, false },
	};
	for (const auto &tc : cases) {
		c.session = tc.sess;
		c.flags = tc.flags;
		EXPECT_EQ(window_pane_shown(shown), tc.expect) << tc.what;
		EXPECT_FALSE(window_pane_shown(other)) << tc.what;
	}

	// The other window becomes current: its pane is shown instead.
	c.session = s;
	c.flags = CLIENT_TERMINAL;
	session_set_current(s, second);
	EXPECT_FALSE(window_pane_shown(shown));
	EXPECT_TRUE(window_pane_shown(other));
	c.session = nullptr;
}

TEST_F(PaneShown, WriteContextSendsOnlyWhenWatched)
{
	session *s = new_session("s");
	window_pane *wp = new_window(s)->window->active;
	grid_cell gc = grid_default_cell;
	screen_write_ctx ctx;

	// Nobody shows the pane: text is stored and nothing is noted to send.
	screen_write_start(&ctx, wp, nullptr);
	EXPECT_FALSE(ctx.watched);
	screen_write_collect_text(&ctx, &gc, (const u_char *)"abc", 3);
	EXPECT_FALSE(ctx.changed);
	screen_write_stop(&ctx);
	grid_cell out;
	grid_view_get_cell(wp->base.grid, 2, 0, &out);
	EXPECT_EQ(out.data.data[0], 'c');

	c.session = s;
	c.flags = CLIENT_TERMINAL;
	screen_write_start(&ctx, wp, nullptr);
	EXPECT_TRUE(ctx.watched);
	screen_write_collect_text(&ctx, &gc, (const u_char *)"d", 1);
	EXPECT_TRUE(ctx.changed);
	screen_write_stop(&ctx);
	c.session = nullptr;

	// An observer (a test's recording terminal) watches every context.
	int seen = 0;
	auto old = screen_write_set_observer({ [](tty_cmd, const tty_ctx *,
	    void *arg) { ++*static_cast<int *>(arg); }, &seen });
	screen_write_start(&ctx, wp, nullptr);
	EXPECT_TRUE(ctx.watched);
	screen_write_collect_text(&ctx, &gc, (const u_char *)"e", 1);
	screen_write_stop(&ctx);
	screen_write_set_observer(old);
	EXPECT_EQ(seen, 1);
}

} // namespace
