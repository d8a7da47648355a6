/*
 * Checks the NAME=value sets from which child processes get their variables, first as bare sets,
 * then layered over global_environ and the options, and last pushed into a real process
 * environment. Most checks flatten a set into one string with dump and compare it whole, so a
 * stray or lost entry fails as surely as a wrong value. A cleared entry differs from an absent
 * one: it stays in the set and masks or overrides a value from another layer.
 */
#include "server/environ.h"

#include "server/ferl.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/xmalloc.h"
#include "values_globals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using EnvironTest = ValuesGlobalsTest;

// The set as NAME=value lines, "-NAME" for a cleared entry.
std::string
dump(environment *env)
{
	// Entries come out in the order environ_next gives, and the expected strings below count on
	// that being by name, with the empty name first.
	std::string out;
	for (environ_entry *e = environ_first(env); e != nullptr;
	    e = environ_next(e)) {
		if (!out.empty())
			out += " ";
		if (e->value)
			out += e->name + "=" + *e->value;
		else
			out += "-" + e->name;
	}
	return out;
}

TEST(Environ, PutSetClearUnset)
{
	environment *env = environ_create();
	// The name ends at the first equals sign, so A gets "b=c". A string without one adds nothing,
	// while an empty name or an empty value is kept.
	environ_put(env, "A=b=c");
	environ_put(env, "E=");
	environ_put(env, "NOEQUALS");
	environ_put(env, "=value");
	EXPECT_EQ(dump(env), "=value A=b=c E=");

	environ_set(env, "N", "%d-%s", 3, "x");
	environ_clear(env, "A");
	// Clearing a name that was not there still adds a cleared entry, hence "-C" below.
	environ_clear(env, "C");
	EXPECT_EQ(dump(env), "=value -A -C E= N=3-x");

	// A cleared entry is still found, and can be set again.
	environ_entry *e = environ_find(env, "C");
	ASSERT_NE(e, nullptr);
	EXPECT_FALSE(e->value);
	environ_set(env, "C", "%s", "back");
	EXPECT_EQ(*environ_find(env, "C")->value, "back");

	// Unlike a clear, an unset takes the entry out altogether; for an unknown name it changes
	// nothing.
	environ_unset(env, "A");
	environ_unset(env, "missing");
	EXPECT_EQ(environ_find(env, "A"), nullptr);
	EXPECT_EQ(dump(env), "=value C=back E= N=3-x");

	environment *copy = environ_create();
	environ_set(copy, "C", "%s", "old");
	environ_set(copy, "Z", "%s", "kept");
	environ_clear(env, "N");
	// The copy merges into the target: C is overwritten, N arrives as cleared, and Z, which the
	// source lacks, stays.
	environ_copy(env, copy);
	EXPECT_EQ(dump(copy), "=value C=back E= -N Z=kept");

	environ_free(copy);
	environ_free(env);
}

TEST_F(EnvironTest, ChildEnvironmentLayersSessionOverGlobal)
{
	// This global becomes the first part of FERL, followed by the process id and the number passed
	// in, here 4. It is emptied again at the end of the test.
	socket_path = "/tmp/ferl-test/default";
	environ_set(global_environ, "HOME", "%s", "/home/u");
	environ_set(global_environ, "SECRET", "%s", "global");
	environ_set(global_environ, "TERM", "%s", "xterm");

	environment *session = environ_create();
	environ_clear(session, "SECRET");
	environ_set(session, "ONLY", "%s", "session");

	environment *env = environ_for_child(session, 4, false);
	std::string ferl = xstrformat("/tmp/ferl-test/default,%ld,4",
	    (long)getpid());
	EXPECT_EQ(dump(env), "FERL=" + ferl +
	    " HOME=/home/u ONLY=session -SECRET TERM=screen");
	environ_free(env);

	// Without TERM from default-terminal the global one stays.
	options_set_string(global_options, "default-terminal", false, "%s",
	    "screen-256color");
	// With no session layer nothing masks SECRET, so the global value shows again.
	env = environ_for_child(nullptr, -1, true);
	EXPECT_EQ(*environ_find(env, "TERM")->value, "xterm");
	EXPECT_EQ(*environ_find(env, "SECRET")->value, "global");
	environ_free(env);

	env = environ_for_session(nullptr, false);
	EXPECT_EQ(*environ_find(env, "TERM")->value, "screen-256color");
	std::string value = *environ_find(env, "FERL")->value;
	EXPECT_EQ(value.substr(value.size() - 3), ",-1");
	environ_free(env);
	environ_free(session);
	socket_path.clear();
}

TEST_F(EnvironTest, UpdateCopiesOrClearsTheNamedVariables)
{
	options *oo = options_create(global_s_options);
	// An entry of its own in oo hides the parent's list, so just the two names assigned next are
	// considered.
	options_entry *o = options_empty(oo,
	    options_table_find("update-environment"));
	ASSERT_EQ(options_array_assign(o, "DISPLAY SSH_AUTH_SOCK", nullptr), 0);

	environment *client = environ_create();
	environment *session = environ_create();
	environ_set(session, "DISPLAY", "%s", ":1");
	environ_set(session, "OTHER", "%s", "x");
	environ_set(client, "SSH_AUTH_SOCK", "%s", "/tmp/agent");
	environ_set(client, "UNNAMED", "%s", "y");
	// DISPLAY is named but the client lacks it, so the session's ":1" is cleared. OTHER and
	// UNNAMED are not named: one stays, the other is not copied.
	environ_update(oo, client, session);
	EXPECT_EQ(dump(session), "-DISPLAY OTHER=x SSH_AUTH_SOCK=/tmp/agent");

	environ_set(client, "DISPLAY", "%s", ":0");
	environ_update(oo, client, session);
	EXPECT_EQ(*environ_find(session, "DISPLAY")->value, ":0");

	// The default list, through the parent.
	environment *fresh = environ_create();
	environ_update(global_s_options, client, fresh);
	EXPECT_EQ(dump(fresh), "DISPLAY=:0 -KRB5CCNAME -SSH_AGENT_PID "
	    "-SSH_ASKPASS SSH_AUTH_SOCK=/tmp/agent -SSH_CONNECTION -WINDOWID "
	    "-XAUTHORITY");

	environ_free(fresh);
	environ_free(session);
	environ_free(client);
	options_free(oo);
}

TEST(EnvironDeathTest, PushReplacesTheProcessEnvironment)
{
	// Runs in a child: the test process keeps its own environment.
	auto child = [] {
		setenv("STALE", "1", 1);
		environment *env = environ_create();
		environ_set(env, "KEPT", "%s", "yes");
		environ_clear(env, "GONE");
		environ_put(env, "=noname");
		// STALE must vanish because the push replaces what was there; the cleared and the nameless
		// entry must not be exported.
		environ_push(env);

		std::vector<std::string> vars;
		for (char **var = environ; *var != nullptr; var++)
			vars.push_back(*var);
		bool ok = vars == std::vector<std::string>{ "KEPT=yes" };
		// _exit skips the exit handlers and stream flushing inherited from the test process.
		_exit(ok ? 0 : 1);
	};
	EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

} // namespace
