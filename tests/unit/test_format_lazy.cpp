// A tree whose variables are made only when looked up (FORMAT_LAZY) gives
// what a tree filled at once gives: every variable, looked up alone or
// after others, and whatever was added before or after format_defaults.
#include "object_world.h"

#include "commands/format.h"
#include "server/server_client.h"
#include "server/server_fn.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using variables = std::map<std::string, std::string>;

void
collect(const char *key, const char *value, void *arg)
{
	(*static_cast<variables *>(arg))[key] = value;
}

struct FormatLazy : ObjectWorld {
	client c;
	session *s = nullptr;
	session *other = nullptr;
	winlink *wl = nullptr;
	window_pane *wp = nullptr;
	window_pane *plain = nullptr;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		s = new_session("main");
		other = new_session("other");
		new_window(s, 0);
		wl = new_window(s, 1, 3, 120, 40);
		new_window(s, 2);
		session_select(s, 1);
		session_select(s, 2);
		session_select(s, 1);
		wl->flags |= WINLINK_BELL;
		s->windows[2]->flags |= WINLINK_ACTIVITY | WINLINK_SILENCE;
		session_group *sg = session_group_new("grp");
		session_group_add(sg, s);

		wp = wl->window->panes[1];
		plain = wl->window->panes[2];
		wp->base.title = "a title";
		wp->base.path = "/some/path";
		wp->searchstr = "needle";
		server_set_marked(s, wl, wp);

		c.name = "client";
		c.term = "xterm";
		c.session = s;
		c.last_session = other;
		c.tty.sx = 120;
		c.tty.sy = 41;
		add_client(&c);
	}

	// A tree for the client, session, winlink and pane, with before
	// added first and after last.
	format_tree *
	tree(int flags, window_pane *pane, const variables &before,
	    const variables &after)
	{
		format_tree *ft = format_create(nullptr, nullptr,
		    FORMAT_TAG_NONE, flags);
		for (const auto &[key, value] : before)
			format_add_text(ft, key, value);
		format_defaults(ft, &c, s, wl, pane);
		for (const auto &[key, value] : after)
			format_add_text(ft, key, value);
		return ft;
	}

	// Every variable of an eager tree, each looked up in a lazy tree of
	// its own, all of them in one lazy tree, and a lazy tree's walk.
	void
	check(window_pane *pane, const variables &before = {},
	    const variables &after = {},
	    void (*more)(format_tree *, window_pane *) = nullptr,
	    window_pane *more_pane = nullptr)
	{
		auto make = [&](int flags) {
			format_tree *ft = tree(flags, pane, before, after);
			if (more != nullptr)
				more(ft, more_pane);
			return ft;
		};
		variables eager;
		format_tree *ft = make(0);
		format_each(ft, collect, &eager);
		format_free(ft);
		ASSERT_GT(eager.size(), 100u);

		format_tree *shared = make(FORMAT_LAZY);
		for (const auto &[key, value] : eager) {
			format_tree *alone = make(FORMAT_LAZY);
			EXPECT_EQ(format_find(alone, key, 0).value_or("(none)"),
			    value) << key;
			format_free(alone);
			EXPECT_EQ(format_find(shared, key, 0).value_or("(none)"),
			    value) << key;
		}
		// Names of no layer, then every one again.
		EXPECT_FALSE(format_find(shared, "no_such_name", 0).has_value());
		EXPECT_EQ(format_expand(shared, "#{session_name}:#{window_index}."
		    "#{pane_index}"), format_expand(shared,
		    "#{session_name}:#{window_index}.#{pane_index}"));
		format_free(shared);

		variables walked;
		ft = make(FORMAT_LAZY);
		format_find(ft, "pane_index", 0);
		format_each(ft, collect, &walked);
		format_free(ft);
		EXPECT_EQ(walked, eager);
	}
};

TEST_F(FormatLazy, EveryVariableAsATreeFilledAtOnce)
{
	check(wp);
	check(plain);
	check(nullptr);
}

TEST_F(FormatLazy, LaterAdditionsWinWhenMadeLater)
{
	// Added before format_defaults: replaced by its variables; after:
	// replacing them; a name of no layer stays either way.
	check(wp, { { "pane_index", "before" }, { "mine", "1" } },
	    { { "window_name", "after" }, { "theirs", "2" } });

	// A second pane's variables replace the first's, but a variable the
	// second does not have (no path) is the first's.
	check(wp, {}, {}, [](format_tree *ft, window_pane *pane) {
		format_defaults_pane(ft, pane);
	}, plain);
	// More sets than a tree keeps waiting: the first are made at once.
	check(plain, {}, {}, [](format_tree *ft, window_pane *pane) {
		format_defaults_pane(ft, pane);
		format_add_text(ft, "pane_title", "last");
		format_defaults_window(ft, pane->window);
		format_defaults_pane(ft, pane);
	}, wp);
}

} // namespace
