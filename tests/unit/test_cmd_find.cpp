// Target resolution: one table of target strings and what they resolve to
// (or the exact error), in a world of three sessions, resolved for a client
// that is not attached, so that errors reach its standard error stream.
#include "client_peer.h"
#include "object_world.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/file.h"
#include "server/msg.h"
#include "server/proc.h"
#include "server/server_client.h"

namespace {

class TargetResolution : public ObjectWorld {
protected:
	proc *p = nullptr;
	client *c = nullptr;
	cmdq_item *item = nullptr;
	raw_peer *far = nullptr;

	session *alpha, *alpine, *beta;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();

		p = proc_start("server");
		c = client_peer_new(p, &far);
		ASSERT_NE(c, nullptr);
		item = cmdq_get_callback1("test", nullptr, nullptr);
		item->client = c;

		alpha = new_session("alpha");
		name(new_window(alpha, 0, 2), "vim");
		name(new_window(alpha, 1), "logs");
		name(new_window(alpha, 3), "-old");
		alpine = new_session("alpine");
		name(new_window(alpine, 0), "shell");
		beta = new_session("beta");
		name(new_window(beta, 5), "vim");

		// alpha is the most recently active; its last window is 1.
		session_select(alpha, 1);
		session_select(alpha, 0);
		alpha->activity_time = {300, 0};
		alpine->activity_time = {200, 0};
		beta->activity_time = {100, 0};
	}

	void
	TearDown() override
	{
		delete item;
		client_peer_free(c, far);
		delete p;
		ObjectWorld::TearDown();
	}

	static void
	name(winlink *wl, const char *text)
	{
		wl->window->name = text;
	}

	// What the client has been told on standard error since last asked:
	// the first text waits in the stream for the client to open its end,
	// later ones are sent.
	std::string
	errors()
	{
		std::string out;
		auto it = c->files.find(2);
		if (it != c->files.end()) {
			evbuffer *evb = it->second->buffer.get();
			out.assign((const char *)evbuffer_pullup(evb, -1),
			    evbuffer_get_length(evb));
			evbuffer_drain(evb, out.size());
		}
		test_loop_turns(2);
		for (const imsg &msg : far->receive(0)) {
			if (msg.hdr.type == MSG_WRITE && msg_int(&msg) == 2)
				out += body_string(msg, 4);
		}
		return out;
	}

	// "session:index.pane" for a found state, "idx N" for a free index,
	// or the error text.
	std::string
	resolve(const char *target, cmd_find_type type, int flags = 0)
	{
		cmd_find_state fs;
		int result = cmd_find_target(&fs, item, target, type, flags);
		std::string error = errors();
		if (!error.empty() && error.back() == '\n')
			error.pop_back();
		if (result != 0)
			return error.empty() ? "failed quietly" : error;
		if (!error.empty())
			return "success with error: " + error;
		EXPECT_EQ(fs.current, nullptr);
		if (fs.s == nullptr)
			return "nothing";
		if (fs.wl == nullptr)
			return fs.s->name + " idx " + std::to_string(fs.idx);
		std::string out = fs.s->name + ":" + std::to_string(fs.wl->idx);
		u_int idx;
		if (fs.wp != nullptr && window_pane_index(fs.wp, &idx) == 0)
			out += "." + std::to_string(idx);
		return out;
	}
};

TEST_F(TargetResolution, Table)
{
	std::string beta_pane = "%" +
	    std::to_string(beta->curw->window->active->id);
	std::string beta_window = "@" + std::to_string(beta->curw->window->id);
	std::string alpine_id = "$" + std::to_string(alpine->id);

	struct {
		const char *target;
		cmd_find_type type;
		int flags;
		const char *result;
	} cases[] = {
		// The base: the best session for a client that has none.
		{nullptr, CMD_FIND_PANE, 0, "alpha:0.0"},
		{"", CMD_FIND_WINDOW, 0, "alpha:0.0"},

		// Sessions: exact, prefix, pattern, id.
		{"beta", CMD_FIND_SESSION, 0, "beta:5.0"},
		{"be", CMD_FIND_SESSION, 0, "beta:5.0"},
		{"alp", CMD_FIND_SESSION, 0, "can't find session: alp"},
		{"alph*", CMD_FIND_SESSION, 0, "alpha:0.0"},
		{"alp*", CMD_FIND_SESSION, 0, "can't find session: alp*"},
		{"=alph", CMD_FIND_SESSION, 0, "can't find session: alph"},
		{"=alpha", CMD_FIND_SESSION, 0, "alpha:0.0"},
		{alpine_id.c_str(), CMD_FIND_PANE, 0, "alpine:0.0"},
		{"$999", CMD_FIND_SESSION, 0, "can't find session: $999"},
		{"test", CMD_FIND_SESSION, 0, "can't find session: test"},

		// Windows in the base session, by index, offset, word and name.
		{"logs", CMD_FIND_WINDOW, 0, "alpha:1.0"},
		{":1", CMD_FIND_WINDOW, 0, "alpha:1.0"},
		{"beta:", CMD_FIND_WINDOW, 0, "beta:5.0"},
		{"beta:vim", CMD_FIND_WINDOW, 0, "beta:5.0"},
		{"+", CMD_FIND_WINDOW, 0, "alpha:1.0"},
		{"+2", CMD_FIND_WINDOW, 0, "alpha:3.0"},
		{"-1", CMD_FIND_WINDOW, 0, "alpha:3.0"},
		// Round the three windows, to where it started.
		{"-2", CMD_FIND_WINDOW, 0, "alpha:1.0"},
		{"-3", CMD_FIND_WINDOW, 0, "alpha:0.0"},
		{"+3", CMD_FIND_WINDOW, 0, "alpha:0.0"},
		{"{next}", CMD_FIND_WINDOW, 0, "alpha:1.0"},
		{"-old", CMD_FIND_WINDOW, 0, "alpha:3.0"},
		{"+x", CMD_FIND_WINDOW, 0, "can't find window: +x"},
		{"!", CMD_FIND_WINDOW, 0, "alpha:1.0"},
		{"{last}", CMD_FIND_WINDOW, 0, "alpha:1.0"},
		{"{start}", CMD_FIND_WINDOW, 0, "alpha:0.0"},
		{"{end}", CMD_FIND_WINDOW, 0, "alpha:3.0"},
		{"lo*", CMD_FIND_WINDOW, 0, "alpha:1.0"},
		{"=lo", CMD_FIND_WINDOW, 0, "can't find window: lo"},
		{"9", CMD_FIND_WINDOW, 0, "can't find window: 9"},
		{beta_window.c_str(), CMD_FIND_PANE, 0, "beta:5.0"},
		// A window word that names a session: its current window.
		{"alpine", CMD_FIND_WINDOW, 0, "alpine:0.0"},
		{":alpine", CMD_FIND_WINDOW, 0, "can't find window: alpine"},
		{"nosuch", CMD_FIND_WINDOW, 0, "can't find window: nosuch"},

		// Free indexes.
		{"9", CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX, "alpha idx 9"},
		{"+1", CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX, "alpha idx 1"},
		{"-1", CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX,
		    "can't find window: -1"},
		// From window 5 of beta: back to 0 at most.
		{"beta:-4", CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX, "beta idx 1"},
		{"beta:-5", CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX, "beta idx 0"},
		{"beta:-6", CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX,
		    "can't find window: -6"},
		{"beta:+2", CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX, "beta idx 7"},
		{".1", CMD_FIND_WINDOW, CMD_FIND_WINDOW_INDEX,
		    "can't specify pane here"},

		// Panes.
		{".1", CMD_FIND_PANE, 0, "alpha:0.1"},
		{"1", CMD_FIND_PANE, 0, "alpha:0.1"},
		{"alpha:vim.1", CMD_FIND_PANE, 0, "alpha:0.1"},
		{"alpha:.+", CMD_FIND_PANE, 0, "alpha:0.1"},
		{"alpha:0.7", CMD_FIND_PANE, 0, "can't find pane: 7"},
		{"logs.0", CMD_FIND_PANE, 0, "alpha:1.0"},
		{beta_pane.c_str(), CMD_FIND_PANE, 0, "beta:5.0"},
		{"top", CMD_FIND_PANE, 0, "alpha:0.0"},
		{"{top}", CMD_FIND_PANE, 0, "alpha:0.0"},
		// A pane word that is a window: its active pane.
		{"logs", CMD_FIND_PANE, 0, "alpha:1.0"},
		{".logs", CMD_FIND_PANE, 0, "can't find pane: logs"},

		// Special targets with nothing behind them.
		{"~", CMD_FIND_PANE, 0, "no marked target"},
		{"{mouse}", CMD_FIND_PANE, 0, "no mouse target"},

		// Quiet and can-fail.
		{"nosuch", CMD_FIND_SESSION, CMD_FIND_QUIET, "failed quietly"},
		{"nosuch", CMD_FIND_SESSION, CMD_FIND_CANFAIL, "nothing"},
	};
	for (const auto &tc : cases) {
		EXPECT_EQ(resolve(tc.target, tc.type, tc.flags), tc.result) <<
		    (tc.target == nullptr ? "(null)" : tc.target);
	}
}

TEST_F(TargetResolution, LastPaneAndMarkedPane)
{
	window *w = alpha->curw->window;
	window_set_active_pane(w, w->panes[1], 0);
	EXPECT_EQ(resolve("!", CMD_FIND_PANE), "alpha:0.0");
	EXPECT_EQ(resolve("{last}", CMD_FIND_PANE), "alpha:0.0");

	winlink *wl = beta->curw;
	server_set_marked(beta, wl, wl->window->active);
	EXPECT_EQ(resolve("~", CMD_FIND_PANE), "beta:5.0");
	EXPECT_EQ(resolve("{marked}", CMD_FIND_WINDOW), "beta:5.0");
	// The marked pane as the base.
	EXPECT_EQ(resolve(nullptr, CMD_FIND_PANE, CMD_FIND_DEFAULT_MARKED),
	    "beta:5.0");
	EXPECT_TRUE(server_is_marked(beta, wl, wl->window->active));

	// Moved to another session, the window is no longer the marked one.
	std::string cause;
	window *mw = wl->window;
	ASSERT_NE(session_attach(alpine, mw, 7, &cause), nullptr);
	session_detach(beta, wl);
	EXPECT_FALSE(server_check_marked());
	EXPECT_EQ(resolve("~", CMD_FIND_PANE), "no marked target");
}

TEST_F(TargetResolution, BaseFromTheGroupOrPreferringUnattached)
{
	cmd_find_state current;
	cmd_find_from_session(&current, beta, 0);
	item->shared = new cmdq_shared;
	item->shared->references = 1;
	item->shared->current = current;
	EXPECT_EQ(resolve(nullptr, CMD_FIND_WINDOW), "beta:5.0");
	EXPECT_EQ(resolve(":vim", CMD_FIND_WINDOW), "beta:5.0");
	delete item->shared;
	item->shared = nullptr;

	alpha->attached = 1;
	EXPECT_EQ(resolve(nullptr, CMD_FIND_SESSION), "alpha:0.0");
	EXPECT_EQ(resolve(nullptr, CMD_FIND_SESSION,
	    CMD_FIND_PREFER_UNATTACHED), "alpine:0.0");
	alpha->attached = 0;
}

TEST_F(TargetResolution, Clients)
{
	client named;
	named.name = "named";
	named.ttyname = "/dev/pts/7";
	named.session = beta;
	client lone;
	lone.name = "lone";
	add_client(&lone);
	add_client(&named);

	// By name or terminal, with or without "/dev/" and a trailing ':'.
	for (const char *target : {"named", "/dev/pts/7", "pts/7", "pts/7:"})
		EXPECT_EQ(cmd_find_client(item, target, false), &named) << target;
	// A client without a session is never found by name.
	EXPECT_EQ(cmd_find_client(item, "lone", false), nullptr);
	EXPECT_EQ(errors(), "can't find client: lone\n");
	// A client's name names its session.
	EXPECT_EQ(resolve("pts/7", CMD_FIND_SESSION), "beta:5.0");

	// The item's client has no session: the best client of the best
	// session, here the only one with a session.
	EXPECT_EQ(cmd_find_client(item, nullptr, false), &named);
	remove_clients();
	EXPECT_EQ(cmd_find_client(item, nullptr, false), nullptr);
	EXPECT_EQ(errors(), "no current client\n");
}

TEST_F(TargetResolution, InsidePane)
{
	// A client started inside a pane (FERL_PANE) has that pane's session
	// as its base.
	window_pane *wp = alpine->curw->window->active;
	c->environ = environ_create();
	environ_set(c->environ, "FERL_PANE", "%%%u", wp->id);
	EXPECT_EQ(resolve(nullptr, CMD_FIND_PANE), "alpine:0.0");
	EXPECT_EQ(resolve(":shell", CMD_FIND_WINDOW), "alpine:0.0");
}

TEST_F(TargetResolution, NoSessionsNoCurrentTarget)
{
	for (session *s : session_list())
		session_destroy(s, 0, "test");
	EXPECT_EQ(resolve(nullptr, CMD_FIND_SESSION), "no current target");
	EXPECT_EQ(resolve("x", CMD_FIND_SESSION, CMD_FIND_CANFAIL), "nothing");
}

} // namespace
