// Spawning real programs on pseudo-terminals through the internal API, and
// what the server does when they end: the output reaches the pane's screen,
// the environment and terminal settings are the child's, and a dead pane
// kept by remain-on-exit says how its program ended.
#include "log_capture.h"
#include "object_world.h"

#include "commands/key_code.h"
#include "server/log.h"
#include "server/spawn.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include <regex>

namespace {

class Spawning : public ObjectWorld {
protected:
	session *s = nullptr;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		s = new_session("s");
		options_set_string(s->options, "default-shell", false, "%s",
		    "/bin/sh");
	}

	void
	TearDown() override
	{
		// Programs still running are ended with their panes.
		for (const auto &[id, wp] : all_window_panes) {
			if (wp->pid > 0)
				kill(wp->pid, SIGKILL);
		}
		ObjectWorld::TearDown();
		reap();
	}

	static void
	reap()
	{
		while (waitpid(-1, nullptr, WNOHANG) > 0)
			;
	}

	winlink *
	spawn(std::vector<std::string> argv, int idx = -1, int flags = 0,
	    std::string *cause = nullptr)
	{
		spawn_context sc;
		sc.s = s;
		sc.argv = std::move(argv);
		sc.idx = idx;
		sc.cwd = "/";
		sc.flags = flags;
		std::string error;
		winlink *wl = spawn_window(&sc, cause != nullptr ? cause : &error);
		if (cause == nullptr) {
			EXPECT_NE(wl, nullptr) << error;
		}
		return wl;
	}

	// Runs the loop until the pane's terminal has closed.
	static bool
	wait_exited(window_pane *wp)
	{
		return test_loop_until([wp] {
			return (wp->flags & PANE_EXITED) != 0;
		});
	}

	// What the server's child handler does: collect the status.
	static void
	collect(window_pane *wp)
	{
		ASSERT_EQ(waitpid(wp->pid, &wp->status, 0), wp->pid);
		wp->flags |= PANE_STATUSREADY;
	}

	static std::string
	line(window_pane *wp, u_int y)
	{
		std::string text = grid_view_string_cells(wp->base.grid, 0, y,
		    wp->sx);
		while (!text.empty() && text.back() == ' ')
			text.pop_back();
		return text;
	}

	// Runs one shell command in a pane kept after exit and returns it.
	window_pane *
	run(const std::string &command)
	{
		options_set_number(global_w_options, "remain-on-exit", 1);
		winlink *wl = spawn({command});
		if (wl == nullptr)
			return nullptr;
		window_pane *wp = wl->window->active;
		EXPECT_TRUE(wait_exited(wp));
		return wp;
	}
};

TEST_F(Spawning, OutputReachesTheScreenAndDeadPaneSaysWhy)
{
	window_pane *wp = run("printf 'hello\\nworld'; exit 3");
	ASSERT_NE(wp, nullptr);
	EXPECT_EQ(line(wp, 0), "hello");
	EXPECT_EQ(line(wp, 1), "world");
	EXPECT_EQ(wp->fd, -1);
	EXPECT_EQ(s->curw->window->name, "printf");

	// The terminal closed before the status came: nothing written yet.
	EXPECT_FALSE(wp->flags & PANE_STATUSDRAWN);
	collect(wp);
	server_destroy_pane(wp, 1);
	u_int last = wp->sy - 1;
	std::regex dead("Pane is dead \\(status 3, .+ [0-9]{4}\\)");
	EXPECT_TRUE(std::regex_match(line(wp, last), dead)) << line(wp, last);

	// A second report writes nothing more.
	std::string before = line(wp, last - 1);
	server_destroy_pane(wp, 1);
	EXPECT_EQ(line(wp, last - 1), before);
	EXPECT_TRUE(wp->flags & PANE_STATUSDRAWN);
}

TEST_F(Spawning, ExitSeenBeforeTheLastOutputKeepsIt)
{
	options_set_number(global_w_options, "remain-on-exit", 1);
	window_pane *wp = spawn({"printf last; exit 4"})->window->active;

	// The child's end arrives before the loop has read its output.
	int status;
	ASSERT_EQ(waitpid(wp->pid, &status, 0), wp->pid);
	wp->status = status;
	wp->flags |= (PANE_STATUSREADY | PANE_EXITED);
	server_destroy_pane(wp, 1);
	// The dead line scrolled it into the history.
	ASSERT_EQ(wp->base.grid->hsize, 1u);
	EXPECT_EQ(grid_string_cells(wp->base.grid, 0, 0, 4, nullptr, false,
	    false, true), "last");
	EXPECT_NE(line(wp, wp->sy - 1).find("Pane is dead (status 4, "),
	    std::string::npos);
}

TEST_F(Spawning, KilledProgramAndPaneGoneWithoutRemainOnExit)
{
	window_pane *wp = run("kill -9 $$");
	ASSERT_NE(wp, nullptr);
	collect(wp);
	server_destroy_pane(wp, 1);
	EXPECT_NE(line(wp, wp->sy - 1).find("Pane is dead (signal 9, "),
	    std::string::npos);

	// Without remain-on-exit a pane goes with its program, and its
	// window with it; the last window takes the session.
	options_set_number(global_w_options, "remain-on-exit", 0);
	u_int id = spawn({"exit 0"})->window->id;
	EXPECT_TRUE(test_loop_until([id] {
		notified();
		return window_find_by_id(id) == nullptr;
	}));
	EXPECT_EQ(s->windows.size(), 1u);
	server_destroy_pane(wp, 1);
	EXPECT_FALSE(session_alive(s));
}

TEST_F(Spawning, ChildEnvironment)
{
	window_pane *wp = run("echo \"$FERL_PANE|$PATH|$SHELL|$(pwd)\"");
	ASSERT_NE(wp, nullptr);
	EXPECT_EQ(line(wp, 0), "%" + std::to_string(wp->id) +
	    "|/usr/bin:/bin|/bin/sh|/");

	environ_set(s->environ, "PATH", "%s", "/opt/x:/bin");
	wp = run("echo $PATH");
	EXPECT_EQ(line(wp, 0), "/opt/x:/bin");
}

TEST_F(Spawning, LogNamesTheEnvironmentWithoutValues)
{
	environ_set(s->environ, "SPAWN_SECRET", "%s", "hunter2");
	window_pane *wp = nullptr;
	std::string text = log_capture("spawn", [&] { wp = run("true"); });
	ASSERT_NE(wp, nullptr);

	// The pane's command shows only as its length.
	EXPECT_EQ(text.find("=true"), std::string::npos);
	EXPECT_NE(text.find("argv[0] (4 bytes)"), std::string::npos);
	EXPECT_NE(text.find("SPAWN_SECRET"), std::string::npos);
	EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

TEST_F(Spawning, EraseCharacterFromBackspace)
{
	struct {
		long long key;
		const char *erase;
	} cases[] = {
		{8, "erase = ^H;"},
		{(long long)KEYC_BSPACE, "erase = ^?;"},
	};
	for (const auto &tc : cases) {
		options_set_number(global_options, "backspace", tc.key);
		window_pane *wp = run("stty -a");
		ASSERT_NE(wp, nullptr);
		EXPECT_NE(window_pane_search(wp, tc.erase, false, false), 0u) <<
		    tc.key;
	}
}

TEST_F(Spawning, DefaultCommandAndShell)
{
	options_set_string(s->options, "default-command", false, "%s",
	    "echo from-default");
	options_set_number(global_w_options, "remain-on-exit", 1);
	window_pane *wp = spawn({})->window->active;
	ASSERT_TRUE(wait_exited(wp));
	EXPECT_EQ(line(wp, 0), "from-default");
	EXPECT_EQ(wp->argv, std::vector<std::string>{"echo from-default"});

	// A default-shell that is ferl itself falls back to /bin/sh.
	options_set_string(s->options, "default-shell", false, "%s",
	    "/usr/local/bin/ferl");
	options_set_string(s->options, "default-command", false, "%s", "");
	wp = spawn({})->window->active;
	EXPECT_EQ(wp->shell, "/bin/sh");
	EXPECT_TRUE(wp->argv.empty());
	// A login shell: argument zero starts with "-".
	bufferevent_write(wp->event.get(), "echo \"[$0]\"; exit\n", 18);
	ASSERT_TRUE(wait_exited(wp));
	EXPECT_NE(window_pane_search(wp, "[-sh]", false, false), 0u);
}

TEST_F(Spawning, Failures)
{
	winlink *wl = spawn({"sleep 30"}, 0);
	ASSERT_NE(wl, nullptr);
	std::string cause;

	EXPECT_EQ(spawn({"true"}, 0, 0, &cause), nullptr);
	EXPECT_EQ(cause, "index 0 in use");
	EXPECT_EQ(spawn({"true"}, -5, 0, &cause), nullptr);
	EXPECT_EQ(cause, "invalid index: -5");

	spawn_context sc;
	sc.s = s;
	sc.wl = wl;
	sc.wp0 = wl->window->active;
	sc.flags = SPAWN_RESPAWN;
	EXPECT_EQ(spawn_pane(&sc, &cause), nullptr);
	EXPECT_EQ(cause, "pane s:0.0 still active");
	sc.wp0 = nullptr;
	EXPECT_EQ(spawn_window(&sc, &cause), nullptr);
	EXPECT_EQ(cause, "window s:0 still active");
	// Still running.
	EXPECT_NE(wl->window->active->fd, -1);
	EXPECT_EQ(kill(wl->window->active->pid, 0), 0);
}

// Spawns with no descriptor left to open, so the pseudo-terminal cannot be
// made and the spawn fails as a fork would.
static winlink *
spawn_without_descriptors(session *s, int idx, int flags, std::string *cause)
{
	spawn_context sc;
	sc.s = s;
	sc.argv = {"true"};
	sc.idx = idx;
	sc.cwd = "/";
	sc.flags = flags;

	int lowest = dup(0);
	close(lowest);
	rlimit old;
	getrlimit(RLIMIT_NOFILE, &old);
	rlimit low = old;
	low.rlim_cur = lowest;
	setrlimit(RLIMIT_NOFILE, &low);
	winlink *wl = spawn_window(&sc, cause);
	setrlimit(RLIMIT_NOFILE, &old);
	return wl;
}

TEST_F(Spawning, FailedSpawnLeavesNoDanglingWindow)
{
	std::string cause;

	// A pane made and ended first: the sanitizer's checks of a type it
	// has not met yet need descriptors, and none are left below.
	session *warm = new_session("warm");
	spawn_context sc;
	sc.s = warm;
	sc.argv = {"true"};
	sc.idx = -1;
	sc.cwd = "/";
	ASSERT_NE(spawn_window(&sc, &cause), nullptr) << cause;
	session_destroy(warm, 0, "test");
	notified();

	// A new session's first window: nothing current, nothing linked.
	session *fresh = new_session("fresh");
	EXPECT_EQ(spawn_without_descriptors(fresh, -1, 0, &cause), nullptr);
	EXPECT_EQ(cause.rfind("fork failed: ", 0), 0u) << cause;
	EXPECT_EQ(fresh->curw, nullptr);
	EXPECT_TRUE(fresh->windows.empty());

	// Beside other windows: the current and last windows stay.
	winlink *w0 = new_window(s, 0);
	winlink *w1 = new_window(s, 1);
	session_select(s, 1);
	cause.clear();
	EXPECT_EQ(spawn_without_descriptors(s, 2, 0, &cause), nullptr);
	EXPECT_FALSE(cause.empty());
	EXPECT_EQ(s->curw, w1);
	EXPECT_EQ(stack(s), std::vector<int>{0});
	EXPECT_EQ(indexes(s), (std::vector<int>{0, 1}));

	// Replacing the current window: the last one becomes current.
	EXPECT_EQ(spawn_without_descriptors(s, 1, SPAWN_KILL, &cause),
	    nullptr);
	EXPECT_EQ(s->curw, w0);
	EXPECT_TRUE(stack(s).empty());
	EXPECT_EQ(indexes(s), std::vector<int>{0});

	// Replacing the only window: no session is left without windows.
	EXPECT_EQ(spawn_without_descriptors(s, 0, SPAWN_KILL, &cause),
	    nullptr);
	EXPECT_FALSE(session_alive(s));
	EXPECT_TRUE(session_alive(fresh));
	notified();
}

TEST_F(Spawning, KillReplacesTheCurrentWindowAndRespawnKeepsOnePane)
{
	winlink *first = spawn({"sleep 30"}, 0);
	ASSERT_NE(first, nullptr);
	window *old = first->window;
	u_int old_id = old->id;
	spawn({"sleep 30"}, 1);
	session_select(s, 0);

	winlink *wl = spawn({"sleep 30"}, 0, SPAWN_KILL | SPAWN_DETACHED);
	ASSERT_NE(wl, nullptr);
	notified();
	EXPECT_EQ(window_find_by_id(old_id), nullptr);
	// It was current: the new window is selected, detached or not.
	EXPECT_EQ(s->curw, wl);

	// Respawning a window of three panes keeps the first.
	window *w = wl->window;
	window_pane *p0 = w->active;
	window_pane *p1 = window_add_pane(w, p0, 0, 0);
	window_pane *p2 = window_add_pane(w, p1, 0, 0);
	window_set_active_pane(w, p2, 0);
	window_set_active_pane(w, p1, 0);
	server_set_marked(s, wl, p2);

	spawn_context sc;
	sc.s = s;
	sc.wl = wl;
	sc.argv = {"sleep 31"};
	sc.flags = SPAWN_RESPAWN | SPAWN_KILL;
	std::string cause;
	ASSERT_EQ(spawn_window(&sc, &cause), wl) << cause;
	EXPECT_EQ(w->panes, std::vector<window_pane *>{p0});
	EXPECT_EQ(w->active, p0);
	EXPECT_EQ(w->last, nullptr);
	EXPECT_FALSE(server_check_marked());
	EXPECT_NE(p0->fd, -1);
	EXPECT_EQ(p0->argv, std::vector<std::string>{"sleep 31"});
}

TEST_F(Spawning, EmptyPaneHasNoProgram)
{
	winlink *wl = spawn({}, -1, SPAWN_EMPTY);
	ASSERT_NE(wl, nullptr);
	window_pane *wp = wl->window->active;
	EXPECT_EQ(wp->fd, -1);
	EXPECT_TRUE(wp->flags & PANE_EMPTY);
	EXPECT_FALSE(wp->base.mode & MODE_CURSOR);
	EXPECT_TRUE(wp->base.mode & MODE_LF_ADDS_CR);
	EXPECT_EQ(window_pane_key(wp, nullptr, nullptr, nullptr, 'a', nullptr),
	    0);

	std::string cause;
	window_pane *running = spawn({"sleep 30"})->window->active;
	EXPECT_EQ(window_pane_start_input(running, nullptr, &cause), -1);
	EXPECT_EQ(cause, "pane is not empty");
}

} // namespace
