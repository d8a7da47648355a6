/*
 * Checks the helpers used at startup: choosing the socket path, judging shells, finding the
 * working directory, switching a descriptor's blocking mode, and building and freeing the global
 * sets and options. Much of their input is process-wide, such as environment variables and the
 * current directory, so the tests set that up just before each call. Socket tests work under a
 * temporary directory made afresh by their fixture.
 */
#include "server/ferl.h"

#include "server/environ.h"
#include "server/options.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Points FERL_TMPDIR at a new directory for each test. The path in dir is only computed here, not
// created, so that a test can let make_socket_path create it or put something unsuitable there
// first.
struct SocketDir : testing::Test {
	char base[PATH_MAX];
	std::string dir;

	void
	SetUp() override
	{
		// mkdtemp overwrites the X's in place, so the template needs a writable array and must be
		// filled in again for each test.
		snprintf(base, sizeof base, "/tmp/ferl-sock-test.XXXXXX");
		ASSERT_NE(mkdtemp(base), nullptr);
		setenv("FERL_TMPDIR", base, 1);
		dir = std::string(base) + "/ferl-" + std::to_string(getuid());
	}
	void
	TearDown() override
	{
		unsetenv("FERL_TMPDIR");
		std::string cmd = std::string("rm -rf ") + base;
		ASSERT_EQ(system(cmd.c_str()), 0);
	}

	// The message expected in cause when dir is turned down with the given errno value.
	std::string
	refused(int error)
	{
		return "error creating " + dir + " (" + strerror(error) + ")";
	}
};

TEST_F(SocketDir, MadePrivateAndLabelled)
{
	std::string cause;
	EXPECT_EQ(make_socket_path(nullptr, &cause), dir + "/default");
	// The second call finds the directory left by the first and must accept it.
	EXPECT_EQ(make_socket_path("work", &cause), dir + "/work");
	struct stat sb;
	ASSERT_EQ(stat(dir.c_str(), &sb), 0);
	EXPECT_EQ(sb.st_mode & 0777, 0700u);
}

TEST_F(SocketDir, UnsafeDirectoriesAreRefused)
{
	// Open to others: refused, and left as it was.
	ASSERT_EQ(mkdir(dir.c_str(), 0701), 0);
	// mkdir's mode is cut down by the umask, which could drop the last bit; chmod makes sure that
	// the directory really is 0701.
	ASSERT_EQ(chmod(dir.c_str(), 0701), 0);
	std::string cause;
	EXPECT_EQ(make_socket_path(nullptr, &cause), "");
	EXPECT_EQ(cause, refused(EACCES));

	// Not a directory at all.
	ASSERT_EQ(rmdir(dir.c_str()), 0);
	// Mode 0600 gives others no access, so what is refused here is the file type and not the
	// permissions.
	ASSERT_EQ(close(open(dir.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
	EXPECT_EQ(make_socket_path(nullptr, &cause), "");
	EXPECT_EQ(cause, refused(ENOTDIR));
}

TEST(FerlShell, Checks)
{
	// The program's own name is never a shell for it.
	EXPECT_TRUE(areshell("/usr/bin/ferl"));
	EXPECT_TRUE(areshell("ferl"));
	EXPECT_FALSE(areshell("/bin/sh"));

	EXPECT_FALSE(checkshell(nullptr));
	EXPECT_FALSE(checkshell("sh"));
	EXPECT_FALSE(checkshell("/nonexistent/shell"));
	// Refused whether or not such a program is installed, since the name alone rules it out.
	EXPECT_FALSE(checkshell("/usr/local/bin/ferl"));
	EXPECT_TRUE(checkshell("/bin/sh"));
}

TEST(FerlCwd, PwdKeptOnlyWhenItIsHere)
{
	char base[] = "/tmp/ferl-cwd-test.XXXXXX";
	ASSERT_NE(mkdtemp(base), nullptr);
	char old[PATH_MAX];
	ASSERT_NE(getcwd(old, sizeof old), nullptr);
	std::string real = std::string(base) + "/real";
	std::string link = std::string(base) + "/link";
	ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
	ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
	ASSERT_EQ(chdir(real.c_str()), 0);

	setenv("PWD", link.c_str(), 1);
	// The link and the current directory are the same place, so the spelling in PWD is kept,
	// though getcwd would give the real path.
	EXPECT_EQ(std::string(find_cwd()), link);
	setenv("PWD", "/nonexistent", 1);
	EXPECT_EQ(std::string(find_cwd()), real);
	// This directory exists but is not the current one, so existing is not enough.
	setenv("PWD", "/", 1);
	EXPECT_EQ(std::string(find_cwd()), real);

	// Step out before the tree is removed, so that the process is not left in a deleted directory.
	ASSERT_EQ(chdir(old), 0);
	std::string cmd = std::string("rm -rf ") + base;
	ASSERT_EQ(system(cmd.c_str()), 0);
}

TEST(FerlBlocking, SetAndClear)
{
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	// The second argument is the blocking state wanted, so 0 turns O_NONBLOCK on and 1 turns it
	// off.
	setblocking(fds[0], 0);
	EXPECT_TRUE(fcntl(fds[0], F_GETFL) & O_NONBLOCK);
	setblocking(fds[0], 1);
	EXPECT_FALSE(fcntl(fds[0], F_GETFL) & O_NONBLOCK);
	close(fds[0]);
	close(fds[1]);
}

} // namespace

namespace {

TEST(FerlStartup, EditorChoosesKeys)
{
	// The result is -1 with neither variable set, 1 for a vi-like editor and 0 for another. In the
	// last row an empty VISUAL still counts as set, so EDITOR is not consulted.
	struct {
		const char *visual, *editor;
		int keys;
	} cases[] = {
		{nullptr, nullptr, -1},
		{"nvim", nullptr, 1},
		{"/usr/bin/vi", "emacs", 1},
		{"emacs", "vi", 0},         // EDITOR only counts without VISUAL
		{nullptr, "/opt/vim/bin/nano", 0}, // the last component only
		{nullptr, "/usr/bin/vim", 1},
		{"", "vi", 0},
	};
	// Both variables are set or unset for every row, so nothing carries over from the row before
	// or from the caller's environment.
	for (auto &t : cases) {
		if (t.visual != nullptr)
			setenv("VISUAL", t.visual, 1);
		else
			unsetenv("VISUAL");
		if (t.editor != nullptr)
			setenv("EDITOR", t.editor, 1);
		else
			unsetenv("EDITOR");
		EXPECT_EQ(ferl_editor_keys(), t.keys)
		    << (t.visual ? t.visual : "-") << " "
		    << (t.editor ? t.editor : "-");
	}
	unsetenv("VISUAL");
	unsetenv("EDITOR");
}

TEST(FerlStartup, DefaultShell)
{
	setenv("SHELL", "/bin/sh", 1);
	EXPECT_STREQ(ferl_default_shell(), "/bin/sh");

	// Not usable: relative, missing, or ferl itself. The login shell (or
	// /bin/sh) takes over.
	for (const char *bad : {"sh", "/nonexistent/sh", "/usr/bin/ferl"}) {
		setenv("SHELL", bad, 1);
		std::string got = ferl_default_shell();
		EXPECT_NE(got, bad);
		// The second half allows for the last resort, which is accepted by name even if checkshell
		// would turn it down.
		EXPECT_TRUE(checkshell(got.c_str()) || got == "/bin/sh") << got;
	}
	unsetenv("SHELL");
}

TEST(FerlStartup, BuildsAndFreesTheGlobals)
{
	// Must be set before the build, which copies the process environment. The value holds an
	// equals sign to show that it survives the split.
	setenv("FERL_TEST_VARIABLE", "a=b", 1);
	ferl_build_globals("/some/where", "/bin/zsh", 1);
	environ_entry *e = environ_find(global_environ, "FERL_TEST_VARIABLE");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(*e->value, "a=b");
	EXPECT_EQ(*environ_find(global_environ, "PWD")->value, "/some/where");

	EXPECT_STREQ(options_get_string(global_s_options, "default-shell"),
	    "/bin/zsh");
	// The one number passed to the build sets both key options, though they live in different
	// option sets.
	EXPECT_EQ(options_get_number(global_s_options, "status-keys"), 1);
	EXPECT_EQ(options_get_number(global_w_options, "mode-keys"), 1);

	ferl_free_globals();
	EXPECT_EQ(global_environ, nullptr);
	EXPECT_EQ(global_options, nullptr);
	unsetenv("FERL_TEST_VARIABLE");
}

} // namespace
