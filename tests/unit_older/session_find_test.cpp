// The older build's new windows (session_new), its session for a client
// inside a pane (cmd_find_try_FERL), and set-option's style sync, through
// the object model and the command queue.
#include "older/cmd_find.h"
#include "older/session.h"
#include "tests/unit/command_world.h"

#include "commands/cmd_find.h"
#include "server/options_table.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class OlderSessionFind : public CommandWorld {
protected:
	// A client without a session, inside pane wp, with FERL set to
	// ferl (none when null).
	client *
	client_in_pane(window_pane *wp, const char *ferl)
	{
		client *c = make_client("inside", 0);
		environ_set(c->environ, "FERL_PANE", "%%%u", wp->id);
		if (ferl != nullptr)
			environ_set(c->environ, "FERL", "%s", ferl);
		return c;
	}

	// The error a command line run without a client gives (as a
	// configuration file's causes keep it), or empty.
	std::string
	run_error(const char *line)
	{
		cfg_causes.clear();
		run(nullptr, line);
		return cfg_causes.empty() ? "" : cfg_causes.back();
	}

	// Whether an error is text, after the "file:line: " it starts with.
	static testing::AssertionResult
	reports(const std::string &error, const std::string &text)
	{
		if (error.size() >= text.size() &&
		    error.compare(error.size() - text.size(), text.size(),
		    text) == 0)
			return testing::AssertionSuccess();
		return testing::AssertionFailure() << "error: \"" << error << "\"";
	}

	static std::string
	ferl_value(long long pid, int id)
	{
		return "/tmp/ferl-0/default," + std::to_string(pid) + "," +
		    std::to_string(id);
	}
};

TEST_F(OlderSessionFind, SessionNewRefusesAnIndexInUse)
{
	session *s = new_session("s");
	new_window(s, 1);

	spawn_context sc;
	sc.s = s;
	sc.idx = 1;
	sc.flags = SPAWN_EMPTY | SPAWN_DETACHED;
	std::string cause;
	EXPECT_EQ(session_new(&sc, &cause), nullptr);
	EXPECT_EQ(cause, "index in use: 1");
	EXPECT_EQ(indexes(s), std::vector<int>{ 1 });

	// A free index takes the new window; without one, the first free.
	sc = spawn_context();
	sc.s = s;
	sc.idx = 3;
	sc.flags = SPAWN_EMPTY | SPAWN_DETACHED;
	winlink *wl = session_new(&sc, &cause);
	ASSERT_NE(wl, nullptr) << cause;
	EXPECT_EQ(wl->idx, 3);
	EXPECT_EQ(s->curw->idx, 1);
	sc = spawn_context();
	sc.s = s;
	sc.flags = SPAWN_EMPTY | SPAWN_DETACHED;
	ASSERT_NE(session_new(&sc, &cause), nullptr) << cause;
	EXPECT_EQ(indexes(s), (std::vector<int>{ 0, 1, 3 }));
	notified();

	// new-window takes the same way.
	EXPECT_TRUE(reports(run_error("new-window -d -t s:3"),
	    "create window failed: index in use: 3"));
	EXPECT_EQ(indexes(s), (std::vector<int>{ 0, 1, 3 }));
}

TEST_F(OlderSessionFind, FerlNamesASessionOfThisServer)
{
	session *a = new_session("a");
	session *b = new_session("b");
	new_window(a);
	new_window(b);

	client *c = make_client("c", 0);
	EXPECT_EQ(cmd_find_try_FERL(c), nullptr);
	struct {
		std::string value;
		session *want;
	} cases[] = {
		{ ferl_value(getpid(), (int)b->id), b },
		{ ferl_value(getpid(), (int)a->id), a },
		// Another server's process: no session of this one.
		{ ferl_value(getpid() + 1, (int)b->id), nullptr },
		{ ferl_value(getpid(), -1), nullptr },
		{ ferl_value(getpid(), 999), nullptr },
		{ "/tmp/ferl-0/default", nullptr },
		{ "", nullptr },
	};
	for (const auto &t : cases) {
		environ_set(c->environ, "FERL", "%s", t.value.c_str());
		EXPECT_EQ(cmd_find_try_FERL(c), t.want) << t.value;
	}
}

// A client inside a pane whose window two sessions show: FERL picks the one
// it names, when that one shows the window; otherwise the best one.
TEST_F(OlderSessionFind, FromClientInsideAPane)
{
	session *a = new_session("a");
	session *b = new_session("b");
	winlink *wl = new_window(a);
	std::string cause;
	winlink *wlb = session_attach(b, wl->window, -1, &cause);
	ASSERT_NE(wlb, nullptr) << cause;
	session_set_current(b, wlb);
	session *other = new_session("other");
	new_window(other);
	window_pane *wp = wl->window->active;

	cmd_find_state fs;
	client *plain = client_in_pane(wp, nullptr);
	ASSERT_EQ(cmd_find_from_client(&fs, plain, 0), 0);
	session *best = fs.s;
	ASSERT_TRUE(best == a || best == b);
	session *not_best = best == a ? b : a;

	std::string value = ferl_value(getpid(), (int)not_best->id);
	client *named = client_in_pane(wp, value.c_str());
	ASSERT_EQ(cmd_find_from_client(&fs, named, 0), 0);
	EXPECT_EQ(fs.s, not_best);
	EXPECT_EQ(fs.wl, not_best->curw);
	EXPECT_EQ(fs.wp, wp);

	// From another server, or naming a session without the window: the
	// best session with the window, as before.
	value = ferl_value(getpid() + 1, (int)not_best->id);
	client *foreign = client_in_pane(wp, value.c_str());
	ASSERT_EQ(cmd_find_from_client(&fs, foreign, 0), 0);
	EXPECT_EQ(fs.s, best);
	value = ferl_value(getpid(), (int)other->id);
	client *elsewhere = client_in_pane(wp, value.c_str());
	ASSERT_EQ(cmd_find_from_client(&fs, elsewhere, 0), 0);
	EXPECT_EQ(fs.s, best);
}

// set-option keeps a colour option and its style in step (with the older
// table's colour and attribute options).
TEST_F(OlderSessionFind, SetOptionSyncsStyles)
{
	const options_table_row *row = options_table_find("status-attr");
	if (row == nullptr || row->style == nullptr)
		GTEST_SKIP() << "this option table has no attribute options";

	run(nullptr, "set-option -g status-attr bold");
	EXPECT_EQ(options_get_style(global_s_options, "status-style")->gc.attr,
	    GRID_ATTR_BRIGHT);
	run(nullptr, "set-option -g status-style fg=red,underscore");
	EXPECT_EQ(options_get_number(global_s_options, "status-fg"), 1);
	EXPECT_EQ(options_get_number(global_s_options, "status-attr"),
	    GRID_ATTR_UNDERSCORE);

	EXPECT_TRUE(reports(run_error("set-option -g status-attr nonsense"),
	    "bad attributes: nonsense"));
	EXPECT_EQ(options_get_number(global_s_options, "status-attr"),
	    GRID_ATTR_UNDERSCORE);
}

} // namespace
