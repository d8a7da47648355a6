// The option, environment, hook and listing commands, run through the queue
// for a client whose output the test reads, in a small world of sessions.
#include "client_peer.h"
#include "object_world.h"

#include "commands/args.h"
#include "commands/cfg.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/environ.h"
#include "server/msg.h"
#include "server/options.h"
#include "server/paste.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <string>

namespace {

// Drives option, environment, hook and listing commands from text to printed result. The text is
// parsed, queued on a client whose far end is a peer held by the fixture, and run until the queues
// are empty; the output is then read back from that peer as one string. Tables of command and
// expected text go through one helper, which runs their rows in order against the same client and
// world. Rows therefore build on each other: an option or variable set in one row is still set in
// the next, and reordering them changes results.
struct CmdOptions : ObjectWorld {
	proc *p = nullptr;
	client *c = nullptr;
	raw_peer *far = nullptr;

	void
	SetUp() override
	{
		setlocale(LC_CTYPE, "C.UTF-8");
		ObjectWorld::SetUp();
		cfg_causes.clear();
		p = proc_start("server");
		c = client_peer_new(p, &far);
		ASSERT_NE(c, nullptr);
		c->queue = cmdq_new();
	}

	void
	TearDown() override
	{
		// Order matters from here on: the queues are run down and the loop turned while the client
		// still exists, then the queue is freed and its pointer cleared before the client goes.
		// The proc is deleted after the client that was made on it.
		cmdq_next(nullptr);
		c->flags |= CLIENT_DEAD;
		cmdq_flush(c->queue);
		test_loop_turns();
		cmdq_free(c->queue);
		c->queue = nullptr;
		client_peer_free(c, far);
		delete p;
		ObjectWorld::TearDown();
	}

	// What a command line printed: standard output, then "!" and
	// standard error when there is any.
	std::string
	run(const char *text)
	{
		cmd_parse_input pi;
		cmd_parse_result pr = cmd_parse_from_string(text, &pi);
		// This has to be EXPECT, not ASSERT, because ASSERT returns from the function without a
		// value and this one returns a string. The test below does the early return instead.
		EXPECT_EQ(pr.status, CMD_PARSE_SUCCESS) << text << pr.error;
		if (pr.status != CMD_PARSE_SUCCESS)
			return "";
		cmdq_append(c, cmdq_get_command(pr.cmdlist, nullptr, nullptr,
		    0));
		// The list is released before the queue has run, so the queued items must hold what they
		// need of it themselves.
		cmd_list_free(pr.cmdlist);
		// The global queue gets a turn only when the client's queue has nothing to do, and after
		// it has worked the client's queue is tried again. The loop ends when both return 0 in the
		// same pass, so commands that one queue leaves for the other are also run.
		while (cmdq_next(c) != 0 || cmdq_next(nullptr) != 0)
			;
		return output();
	}

	std::string
	output()
	{
		// Indexing the map creates an empty string for a stream that sent nothing, so neither key
		// needs a check. Key 1 is standard output and key 2 standard error.
		std::map<int, std::string> streams = client_peer_output(far);
		if (streams[2].empty())
			return streams[1];
		return streams[1] + "!" + streams[2];
	}
};

// The expected text is in the form that output() builds: a leading "!" means that nothing came on
// standard output and the rest is the error.
struct command_case {
	const char *command;
	const char *expected;
};

void
check(CmdOptions *t, const std::vector<command_case> &cases)
{
	// A failed row does not stop the loop, so one wrong result can make later rows that rely on
	// its state fail as well.
	for (const command_case &tc : cases)
		EXPECT_EQ(t->run(tc.command), tc.expected) << tc.command;
}

// No session is made here, which is why setw finds no current window. With -g the missing target
// does not matter: "-t nosuch -g base-index 1" still sets the option and the show after it prints
// 1. The -q rows turn the same refusals into no output at all.
TEST_F(CmdOptions, SetOptionRefusesBadNamesAndValues)
{
	check(this, {
		{ "set -g nosuch x", "!invalid option: nosuch\n" },
		{ "set -g status-l x", "!ambiguous option: status-l\n" },
		{ "set -q -g nosuch x", "" },
		{ "set -g base-index", "!empty value\n" },
		{ "set -g base-index abc", "!value is invalid: abc\n" },
		{ "set -g base-index -1", "!value is too small: -1\n" },
		{ "set -g prefix NoSuchKey", "!bad key: NoSuchKey\n" },
		{ "set -g display-panes-colour nocolour",
		    "!bad colour: nocolour\n" },
		{ "set -g mouse maybe", "!bad value: maybe\n" },
		{ "set -g status-position middle", "!unknown value: middle\n" },
		{ "set -g status-style bg=nocolour", "!bad style: bg=nocolour\n" },
		{ "set -g default-size big", "!value is invalid: big\n" },
		{ "set -g @user[1] x", "!not an array: @user[1]\n" },
		{ "set -g base-index[0] 1", "!not an array: base-index[0]\n" },
		{ "set -g @user", "!empty value\n" },
		{ "set -o -g base-index 1", "!already set: base-index\n" },
		{ "set -q -o -g base-index 1", "" },
		{ "setw mode-keys vi", "!no current window\n" },
		{ "set -t nosuch -g base-index 1 ; show -gv base-index",
		    "1\n" },
	});

	// A string that fails its pattern leaves the set as it was.
	check(this, {
		{ "set -g default-size 100x50", "" },
		{ "set -g default-size big", "!value is invalid: big\n" },
		{ "show -gv default-size", "100x50\n" },
	});
}

// Values carry over from row to row. A flag without a value flips, so mouse goes from off to on
// and back; status flips between on and off too, but stays at 3 once it is 3. The @fmt row expands
// to 3 only because the first row left base-index at 3, and status-bg green changes just the bg
// half of the style set one row earlier.
TEST_F(CmdOptions, SetOptionByType)
{
	check(this, {
		{ "set -g base-index 3 ; show -gv base-index", "3\n" },
		{ "set -g mouse ; show -gv mouse", "on\n" },
		{ "set -g mouse ; show -gv mouse", "off\n" },
		{ "set -g mouse YES ; show -gv mouse", "on\n" },
		{ "set -g mouse '' ; show -gv mouse", "off\n" },
		// Every word for on and off, each from the other state.
		{ "set -g mouse 1 ; show -gv mouse", "on\n" },
		{ "set -g mouse no ; show -gv mouse", "off\n" },
		{ "set -g mouse On ; show -gv mouse", "on\n" },
		{ "set -g mouse 0 ; show -gv mouse", "off\n" },
		{ "set -g mouse yes ; show -gv mouse", "on\n" },
		{ "set -g mouse OFF ; show -gv mouse", "off\n" },
		{ "set -g mouse on ; set -g mouse NO ; show -gv mouse",
		    "off\n" },
		{ "set -g status ; show -gv status", "off\n" },
		{ "set -g status ; show -gv status", "on\n" },
		{ "set -g status 3 ; set -g status ; show -gv status", "3\n" },
		{ "set -g prefix C-b ; show -gv prefix", "C-b\n" },
		{ "set -g display-panes-colour red ; "
		    "show -gv display-panes-colour", "red\n" },
		{ "set -g status-left x ; set -ag status-left y ; "
		    "show -gv status-left", "xy\n" },
		{ "set -g @user 'a b' ; show -g @user", "@user \"a b\"\n" },
		{ "set -Fg @fmt '#{base-index}' ; show -gv @fmt", "3\n" },
		{ "set -g status-style fg=red,bg=blue ; "
		    "show -gv status-fg ; show -gv status-bg", "red\nblue\n" },
		{ "set -g status-bg green ; show -gv status-style",
		    "fg=red,bg=green\n" },
	});
}

// Unsetting a global option brings back its default, 0 for base-index, while unsetting a session
// option removes it, so a plain show prints nothing. With -A the inherited value is shown and
// marked with "*". Unsetting what is already unset is no error.
TEST_F(CmdOptions, UnsetRestoresDefaultsOrParents)
{
	session *s = new_session("main");
	new_window(s);
	check(this, {
		{ "set -g base-index 5 ; set -u -g base-index ; "
		    "show -gv base-index", "0\n" },
		{ "set -t main base-index 3 ; show -t main base-index",
		    "base-index 3\n" },
		{ "set -u -t main base-index ; show -t main base-index", "" },
		{ "show -A -t main base-index", "base-index* 0\n" },
		{ "set -g @gone x ; set -u -g @gone ; show -g @gone", "" },
		{ "set -u -t main base-index", "" },
	});
}

// A value without an index is split into elements, so 'A B' fills 0 and 1 and -a puts C at 2.
// Unsetting element 1 leaves A and C.
TEST_F(CmdOptions, ArraysAndHooks)
{
	session *s = new_session("main");
	new_window(s);
	check(this, {
		{ "set -g update-environment 'A B' ; "
		    "show -g update-environment",
		    "update-environment[0] A\nupdate-environment[1] B\n" },
		{ "set -ag update-environment C ; "
		    "show -gv update-environment", "A\nB\nC\n" },
		{ "set -g update-environment[1] X ; "
		    "show -g update-environment[1]", "update-environment[1] X\n" },
		{ "set -u -g update-environment[1] ; "
		    "show -gv update-environment", "A\nC\n" },
		{ "set -g update-environment", "!empty value\n" },
	});

	// Every hook is listed, by its bare name while it has no commands.
	std::string hooks = run("set-hook -g after-set-environment "
	    "'setenv -g HOOKED yes' ; show-hooks -g");
	EXPECT_NE(hooks.find("after-new-window\nafter-paste-buffer\n"),
	    std::string::npos);
	// The leading newline ties the match to the start of a line. The stored command is printed
	// under its full name, set-environment, although it was given as setenv.
	EXPECT_NE(hooks.find("\nafter-set-environment[0] "
	    "set-environment -g HOOKED yes\n"), std::string::npos);

	// The hook runs after its command; without an index a hook is
	// replaced, with -a added to.
	check(this, {
		{ "setenv -g X 1 ; showenv -g HOOKED", "HOOKED=yes\n" },
		{ "set-hook -ag after-set-environment 'setenv -g TWO 2' ; "
		    "show -gH after-set-environment",
		    "after-set-environment[0] set-environment -g HOOKED yes\n"
		    "after-set-environment[1] set-environment -g TWO 2\n" },
		{ "set-hook -g after-set-environment 'setenv -g ONE 1' ; "
		    "show -gH after-set-environment",
		    "after-set-environment[0] set-environment -g ONE 1\n" },
		{ "set-hook -u -g after-set-environment ; "
		    "show -gH after-set-environment", "after-set-environment\n" },
	});
}

TEST_F(CmdOptions, ShowOptionsListsAndSelects)
{
	std::string out = run("show -g");
	EXPECT_NE(out.find("base-index 0\n"), std::string::npos);
	// The default ends in a space, so the listing quotes it; args_escape builds the same quoting
	// for the expected text.
	EXPECT_NE(out.find("status-left " + args_escape("[#S] ") + "\n"),
	    std::string::npos);
	EXPECT_EQ(out.find("\nafter-"), std::string::npos);
	EXPECT_EQ(out.find("pane-border-status"), std::string::npos);

	out = run("show -gH");
	EXPECT_NE(out.find("after-new-window\n"), std::string::npos);

	out = run("show -gw");
	EXPECT_NE(out.find("pane-border-status off\n"), std::string::npos);
	// The newline is needed: pane-base-index is a window option and contains "base-index" itself.
	EXPECT_EQ(out.find("\nbase-index"), std::string::npos);

	out = run("show -s");
	EXPECT_NE(out.find("escape-time 500\n"), std::string::npos);

	// User options come first, in the hook listing too.
	run("set -g @first x");
	// "@first x" and its newline take nine characters; the tenth is the first letter of the option
	// that follows.
	EXPECT_EQ(run("show -g").substr(0, 10), "@first x\na");
	session *s = new_session("main");
	new_window(s);
	EXPECT_EQ(run("show-hooks -g").substr(0, 24),
	    "@first x\nafter-bind-key\n");

	check(this, {
		{ "show -g nosuch", "!invalid option: nosuch\n" },
		{ "show -g status-l", "!ambiguous option: status-l\n" },
		{ "show -q -g nosuch", "" },
		{ "show -g @unset", "" },
		{ "show -gv '@fi#{l:rst}'", "x\n" },
		{ "show -p", "" },
		{ "show -p -t nosuch", "!no such pane: nosuch\n" },
	});
}

// The rows show the two ways to drop a variable. After -r it is still listed, as "-A" or as an
// unset command for the shell, while after -u it is unknown. The -s form escapes the quote and the
// dollar sign in B so that a shell reads the value back unchanged.
TEST_F(CmdOptions, Environment)
{
	session *s = new_session("main");
	new_window(s);
	check(this, {
		{ "setenv -g A 1 ; showenv -g A", "A=1\n" },
		{ "setenv -g B 'x\"$y' ; showenv -gs B",
		    "B=\"x\\\"\\$y\"; export B;\n" },
		{ "setenv -gr A ; showenv -g A ; showenv -gs A",
		    "-A\nunset A;\n" },
		{ "setenv -gu A ; showenv -g A", "!unknown variable: A\n" },
		{ "setenv -t main S 1 ; showenv -t main", "S=1\n" },
		{ "setenv -g '' x", "!empty variable name\n" },
		{ "setenv -g A=B x", "!variable name contains =\n" },
		{ "setenv -gu A x", "!can't specify a value with -u\n" },
		{ "setenv -gr A x", "!can't specify a value with -r\n" },
		{ "setenv -g A", "!no value specified\n" },
		{ "setenv -t nosuch A 1", "!no such session: nosuch\n" },
		{ "showenv -t nosuch", "!no such session: nosuch\n" },
	});
}

// Sessions are listed by name, so alpha comes first although beta is made first. The line number
// starts again at 0 for each session in lsw -a, and for each window in lsp -a.
TEST_F(CmdOptions, Listings)
{
	session *beta = new_session("beta");
	new_window(beta, 0, 2);
	new_window(beta, 3);
	session *alpha = new_session("alpha");
	new_window(alpha, 1);
	// Window 0 of beta thereby becomes the last window, which gives it the "-" flag in the default
	// listing below.
	session_select(beta, 3);

	check(this, {
		{ "ls -F '#{line}:#{session_name}:#{session_windows}'",
		    "0:alpha:1\n1:beta:2\n" },
		{ "lsw -a -F '#{line}:#{session_name}:#{window_index}"
		    "#{?window_active,*,}'",
		    "0:alpha:1*\n0:beta:0\n1:beta:3*\n" },
		{ "lsw -t beta -F '#{window_index}:#{window_panes}'",
		    "0:2\n3:1\n" },
		{ "lsp -a -F '#{line}:#{session_name}:#{window_index}."
		    "#{pane_index}'",
		    "0:alpha:1.0\n0:beta:0.0\n1:beta:0.1\n0:beta:3.0\n" },
		{ "lsp -s -t beta -F '#{window_index}.#{pane_index}'",
		    "0.0\n0.1\n3.0\n" },
		{ "lsp -t beta:0 -F '#{pane_index}#{?pane_active, (active),}'",
		    "0 (active)\n1\n" },
		{ "lsc", "" },
	});

	// The default formats.
	time_t t = beta->creation_time.tv_sec;
	char created[64];
	ctime_r(&t, created);
	// ctime_r ends its text with a newline, which the listing does not have inside the brackets.
	created[strcspn(created, "\n")] = '\0';
	EXPECT_EQ(run("ls"), std::string("alpha: 1 windows (created ") +
	    created + ")\nbeta: 2 windows (created " + created + ")\n");
	EXPECT_EQ(run("lsw -a"),
	    "alpha:1: " + alpha->windows[1]->window->name +
	    "* (1 panes) [80x24] \n"
	    "beta:0: " + beta->windows[0]->window->name +
	    "- (2 panes) [80x24] \n"
	    "beta:3: " + beta->windows[3]->window->name +
	    "* (1 panes) [80x24] \n");
	// The pane's id is read from the pane rather than written into the expected text, since it
	// depends on how many panes were made before.
	window_pane *wp = beta->windows[3]->window->active;
	EXPECT_EQ(run("lsp -t beta:3"), "0: [80x24] [history 0/100, 0 bytes] %" +
	    std::to_string(wp->id) + " (active) (dead)\n");

	paste_set("one", "first", nullptr);
	paste_set("two\nlines", "second", nullptr);
	// The newest buffer comes first. The size counts the raw bytes, 3 + 1 + 5 = 9, even though the
	// newline is printed as four characters.
	EXPECT_EQ(run("lsb"), "second: 9 bytes: \"two\\012lines\"\n"
	    "first: 3 bytes: \"one\"\n");
	paste_free(paste_get_name("first"));
	paste_free(paste_get_name("second"));
}

TEST_F(CmdOptions, ListClientsOnlyThoseWithASession)
{
	session *s = new_session("main");
	new_window(s);
	client *attached = new client, *detached = new client;
	attached->name = "one";
	attached->session = s;
	attached->flags = CLIENT_UTF8;
	detached->name = "two";
	// The client without a session goes into the list first, so the 0 expected for "one" shows
	// that skipped clients do not use up a line number.
	detached->entry = clients.insert(clients.end(), detached);
	attached->entry = clients.insert(clients.end(), attached);

	EXPECT_EQ(run("lsc -F '#{line}:#{client_name}:#{session_name}'"),
	    "0:one:main\n");
	EXPECT_EQ(run("lsc"), "one: main [80x24 ] (utf8) \n");
	EXPECT_EQ(run("lsc -t main -F '#{client_name}'"), "one\n");

	// Both must leave the global list before they are deleted, or it would keep pointers to freed
	// clients.
	clients.remove(attached);
	clients.remove(detached);
	delete attached;
	delete detached;
}

} // namespace
