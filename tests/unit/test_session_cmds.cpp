// Session and client commands run through the command queue against a small
// world of sessions and client records whose far ends the test reads:
// attaching, switching, detaching, killing and renaming sessions, and
// new-session on a client whose terminal cannot be read.
#include "command_world.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using SessionCommands = CommandWorld;

TEST_F(SessionCommands, AttachPutsTheClientOnTheSession)
{
	session *s = make_session("s");
	client *c = make_client("/dev/pts/1");
	// The variable is put in the client's environment only, so the session can have it at the end
	// only if attaching copied it.
	environ_set(c->environ, "DISPLAY", ":5");

	run(c, "attach-session -t s -r");
	EXPECT_EQ(c->session, s);
	// The client had no session before, so there is nothing to remember as the last one.
	EXPECT_EQ(c->last_session, nullptr);
	EXPECT_TRUE(c->flags & CLIENT_ATTACHED);
	EXPECT_TRUE(c->flags & CLIENT_READONLY);
	EXPECT_TRUE(was_sent(c, MSG_READY));
	EXPECT_NE(s->last_attached_time.tv_sec, 0);
	// update-environment names DISPLAY.
	environ_entry *e = environ_find(s->environ, "DISPLAY");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->value, ":5");
}

TEST_F(SessionCommands, AttachErrors)
{
	// The second argument 0 makes a client without a terminal, as the error below confirms.
	client *plain = make_client("plain", 0);
	// The same client fails here for lack of sessions, so that check comes before the terminal
	// check.
	EXPECT_EQ(error(plain, "attach-session"), "no sessions\n");
	make_session("s");
	EXPECT_EQ(error(plain, "attach-session -t s"),
	    "open terminal failed: not a terminal\n");
	EXPECT_EQ(plain->session, nullptr);
	// A bad target is also reported ahead of the missing terminal.
	EXPECT_EQ(error(plain, "attach-session -t nosuch"),
	    "can't find session: nosuch\n");

	// Without a client there is nothing to attach.
	run(nullptr, "attach-session -t s");
	// With no client to print to, an error would be looked for in cfg_causes. The command is
	// expected to end quietly.
	EXPECT_TRUE(cfg_causes.empty());
}

TEST_F(SessionCommands, AttachToAWindowOrPaneSelectsIt)
{
	session *s = make_session("s");
	winlink *wl1 = new_window(s, 1, 2);
	window_pane *second = wl1->window->panes.back();
	client *c = make_client("c");

	// The target reads as session s, window 1, pane 1. Panes count from 0, so this is the second
	// pane.
	run(c, "attach-session -t s:1.1");
	EXPECT_EQ(c->session, s);
	EXPECT_EQ(s->curw, wl1);
	EXPECT_EQ(wl1->window->active, second);
}

TEST_F(SessionCommands, SecondAttachSwitchesAndDetachesOthers)
{
	session *a = make_session("a");
	session *b = make_session("b");
	client *c1 = make_client("c1");
	client *c2 = make_client("c2");
	// c2 has to be on b before c1 arrives, so that -x finds a client to send away.
	run(c2, "attach-session -t b");
	run(c1, "attach-session -t a");
	ASSERT_EQ(c1->session, a);

	// Already attached: -r does not make it read-only, and -x sends the
	// other client on b away with a hangup.
	run(c1, "attach-session -t b -r -x -c /tmp");
	EXPECT_EQ(c1->session, b);
	// A move from one session to another records the one left, which is what switch-client -l
	// later uses.
	EXPECT_EQ(c1->last_session, a);
	EXPECT_FALSE(c1->flags & CLIENT_READONLY);
	// The directory given with -c is stored on the session, not on the client.
	EXPECT_EQ(b->cwd, "/tmp");
	EXPECT_TRUE(c2->flags & CLIENT_DETACHING);
	EXPECT_TRUE(was_sent(c2, MSG_DETACH_SIGHUP));
	// The client that runs the command is itself on b by now and must be spared by -x.
	EXPECT_FALSE(c1->flags & CLIENT_DETACHING);
}

TEST_F(SessionCommands, NewSessionAttachOrCreate)
{
	make_session("s");
	client *c = make_client("c");
	// -A attaches to an existing session, -d notwithstanding.
	run(c, "new-session -A -d -s s");
	// Had -d been obeyed, the client would still be without a session.
	EXPECT_EQ(c->session, session_find("s"));
	EXPECT_TRUE(c->flags & CLIENT_ATTACHED);
}

TEST_F(SessionCommands, NewSessionWithAnUnreadableTerminalFails)
{
	// The client claims a terminal, but its descriptor is a pipe:
	// reading its settings fails, which fails the command only.
	client *c = make_client("c");
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	// The read end alone is enough to make tcgetattr fail with ENOTTY, whose text appears in the
	// expected error.
	close(fds[1]);
	c->fd = fds[0];
	EXPECT_EQ(error(c, "new-session -s n"),
	    "tcgetattr failed: Inappropriate ioctl for device\n");
	// The failure must leave nothing half made: no session n exists and the client has not moved.
	EXPECT_EQ(session_find("n"), nullptr);
	EXPECT_EQ(c->session, nullptr);
	close(c->fd);
	// Cleared so that the client record does not keep the number of a closed descriptor.
	c->fd = -1;
}

TEST_F(SessionCommands, SwitchClient)
{
	session *a = make_session("a");
	session *b = make_session("b");
	session *d = make_session("d");
	client *c = make_client("/dev/pts/3");
	// Commands are issued by this second client and act on the first through -c, so errors are
	// read from cmdline while the session is checked on c.
	client *cmdline = make_client("cmdline", 0);
	run(c, "attach-session -t b");

	// The rows are steps and not separate cases: each starts from the session where the row before
	// left c. From b the path is d, a by wrapping, d by wrapping back, a as the last session, then
	// b. Rows that fail or only set a key table expect b again, so changing the order changes the
	// wanted values.
	struct {
		const char *line;
		session *want;
		const char *error;
	} cases[] = {
		{ "switch-client -c /dev/pts/3 -n", d, "" },
		{ "switch-client -c /dev/pts/3 -n", a, "" },	// wraps
		{ "switch-client -c /dev/pts/3 -p", d, "" },
		{ "switch-client -c /dev/pts/3 -l", a, "" },
		{ "switch-client -c /dev/pts/3 -t b", b, "" },
		{ "switch-client -c /dev/pts/3 -t nosuch", b,
		  "can't find session: nosuch\n" },
		{ "switch-client -c nosuch -t a", b,
		  "can't find client: nosuch\n" },
		// -T changes the key table only.
		{ "switch-client -c /dev/pts/3 -T root -t a", b, "" },
		{ "switch-client -c /dev/pts/3 -T nosuch", b,
		  "table nosuch doesn't exist\n" },
	};
	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.line);
		EXPECT_EQ(error(cmdline, tc.line), tc.error);
		EXPECT_EQ(c->session, tc.want);
	}

	// The last session has gone.
	run(c, "switch-client -c /dev/pts/3 -t a");
	// Moving to a made b the last session. Destroying it leaves -l with nothing to go back to.
	session_destroy(b, 0, "test");
	EXPECT_EQ(error(cmdline, "switch-client -c /dev/pts/3 -l"),
	    "can't find last session\n");
}

TEST_F(SessionCommands, SwitchClientToAPaneSelectsIt)
{
	session *s = make_session("s");
	window *w = s->curw->window;
	window_pane *first = w->panes.front();
	window_set_active_pane(w, w->panes.back(), 0);
	client *c = make_client("c");
	run(c, "attach-session -t s");

	// A percent sign and an id name the pane directly, with no session or window given. The client
	// is already on s, so the active pane is what changes.
	std::string line = "switch-client -t %" + std::to_string(first->id);
	run(c, line.c_str());
	EXPECT_EQ(w->active, first);
}

TEST_F(SessionCommands, ReadOnlyClientCannotMakeItselfWritable)
{
	client *c = attached_client("c", "s");
	// The flag toggles. The first use turns read-only on, and the second would turn it off but is
	// ignored because the client is asking for itself.
	run(c, "switch-client -r");
	EXPECT_TRUE(c->flags & CLIENT_READONLY);
	run(c, "switch-client -r");
	EXPECT_TRUE(c->flags & CLIENT_READONLY);

	// Another client may make it writable again.
	client *cmdline = make_client("cmdline", 0);
	EXPECT_EQ(error(cmdline, "switch-client -c c -r"), "");
	EXPECT_FALSE(c->flags & CLIENT_READONLY);
}

TEST_F(SessionCommands, DetachClient)
{
	client *c1 = attached_client("c1", "a");
	client *c2 = attached_client("c2", "a");
	client *c3 = attached_client("c3", "b");
	client *cmdline = make_client("cmdline", 0);

	// -s naming no session detaches nobody.
	EXPECT_EQ(error(cmdline, "detach-client -s nosuch"), "");
	// The command printed no error either, so the flags are what show that it had no effect.
	for (client *c : {c1, c2, c3})
		EXPECT_FALSE(c->flags & CLIENT_DETACHING);

	// With -a the target is the client to keep, so c2 and c3 go although c3 is on another session.
	// With -P they get the hangup message in place of the plain one.
	run(cmdline, "detach-client -t c1 -a -P");
	EXPECT_FALSE(was_sent(c1, MSG_DETACH) || was_sent(c1,
	    MSG_DETACH_SIGHUP));
	EXPECT_TRUE(was_sent(c2, MSG_DETACH_SIGHUP));
	EXPECT_TRUE(was_sent(c3, MSG_DETACH_SIGHUP));

	// c1 was kept above and is still on a. Without -P it gets the plain message.
	run(cmdline, "detach-client -s a");
	EXPECT_TRUE(was_sent(c1, MSG_DETACH));
}

TEST_F(SessionCommands, DetachClientRunsACommandInstead)
{
	client *c = attached_client("c", "s");
	client *cmdline = make_client("cmdline", 0);
	run(cmdline, "detach-client -t c -E 'echo bye'");
	// The exec message takes the place of the detach message, so the client must not receive both.
	EXPECT_TRUE(was_sent(c, MSG_EXEC));
	EXPECT_FALSE(was_sent(c, MSG_DETACH));
}

TEST_F(SessionCommands, LockAndSuspend)
{
	client *c1 = attached_client("c1", "a");
	client *c2 = attached_client("c2", "b");
	client *c3 = attached_client("c3", "b");
	client *cmdline = make_client("cmdline", 0);

	run(cmdline, "lock-client -t c1");
	EXPECT_TRUE(was_sent(c1, MSG_LOCK));
	EXPECT_FALSE(was_sent(c2, MSG_LOCK));
	// Both clients on b are reached, while c1 was locked by the command before.
	run(cmdline, "lock-session -t b");
	EXPECT_TRUE(was_sent(c2, MSG_LOCK));
	EXPECT_TRUE(was_sent(c3, MSG_LOCK));
	EXPECT_EQ(error(cmdline, "lock-client -t nosuch"),
	    "can't find client: nosuch\n");

	// Locked clients are suspended; lock-server reaches the others.
	for (client *c : {c1, c2, c3})
		c->flags &= ~CLIENT_SUSPENDED;
	// Without this the lock messages recorded above would satisfy the checks below even if
	// lock-server sent nothing.
	sent.clear();
	run(cmdline, "lock-server");
	for (client *c : {c1, c2, c3})
		EXPECT_TRUE(was_sent(c, MSG_LOCK)) << c->name;
	// The client that gives the command has no session or terminal to lock.
	EXPECT_FALSE(was_sent(cmdline, MSG_LOCK));

	// lock-server has suspended c1 again, so the flag is cleared to let the next command act on
	// it.
	c1->flags &= ~CLIENT_SUSPENDED;
	run(cmdline, "suspend-client -t c1");
	EXPECT_TRUE(was_sent(c1, MSG_SUSPEND));
	EXPECT_TRUE(c1->flags & CLIENT_SUSPENDED);
}

TEST_F(SessionCommands, KillSession)
{
	session *a = make_session("a");
	make_session("b");
	make_session("c");
	winlink *wl = a->curw;
	// Alerts are kept both on the link and on the window, so one is set in each place to see that
	// -C clears both.
	wl->flags |= WINLINK_BELL | WINLINK_SILENCE;
	wl->window->flags |= WINDOW_ACTIVITY;

	run(nullptr, "kill-session -C -t a");
	EXPECT_TRUE(session_alive(a));
	// -C clears alerts instead of killing, so the session is still alive and its link can still be
	// read.
	EXPECT_EQ(wl->flags & WINLINK_ALERTFLAGS, 0);
	EXPECT_EQ(wl->window->flags & WINDOW_ALERTFLAGS, 0);

	// With -a the target is the session that stays, and the others are killed.
	run(nullptr, "kill-session -a -t b");
	EXPECT_EQ(session_list(), std::vector<session *>{session_find("b")});
	run(nullptr, "kill-session -t b");
	EXPECT_TRUE(sessions.empty());
	// The commands ran without a client, so a failure would have left its message here.
	EXPECT_TRUE(cfg_causes.empty());
}

TEST_F(SessionCommands, RenameSession)
{
	session *a = make_session("a");
	make_session("b");
	client *cmdline = make_client("cmdline", 0);

	// The rows run in order on one session, and name is what it is called after each. The
	// successful rename to z has to be last, since the rows find the session as a. Renaming to its
	// own name is accepted and not reported as a duplicate. The quoted empty name leaves nothing
	// after the colon and space in the error.
	struct {
		const char *line;
		const char *error;
		const char *name;
	} cases[] = {
		{ "rename-session -t a a", "", "a" },
		{ "rename-session -t a b", "duplicate session: b\n", "a" },
		{ "rename-session -t a x.y", "bad session name: x.y\n", "a" },
		{ "rename-session -t a ''", "bad session name: \n", "a" },
		{ "rename-session -t a z", "", "z" },
	};
	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.line);
		EXPECT_EQ(error(cmdline, tc.line), tc.error);
		EXPECT_EQ(a->name, tc.name);
	}
	// Lookup by name must follow the rename: the new name finds the same record and the old one
	// finds nothing.
	EXPECT_EQ(session_find("z"), a);
	EXPECT_EQ(session_find("a"), nullptr);
}

} // namespace
