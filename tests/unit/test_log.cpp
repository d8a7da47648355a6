/*
 * Exercises the server log against the real file system: when it opens, what its lines look like,
 * and when it refuses or gives up a file. The fixture moves the process into a new directory, so
 * the relative log name, built from the process id, lands there; teardown closes the log, moves
 * back and removes the directory. The log functions take no handle, so their level carries over
 * from one test to the next unless teardown or a test's own toggle brings it back to 0.
 */
#include "server/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// Each test runs in a fresh directory of its own, where the log is written.
struct LogFile : testing::Test {
	char dir[PATH_MAX];
	char old[PATH_MAX];

	void
	SetUp() override
	{
		ASSERT_NE(getcwd(old, sizeof old), nullptr);
		snprintf(dir, sizeof dir, "/tmp/ferl-log-test.XXXXXX");
		ASSERT_NE(mkdtemp(dir), nullptr);
		ASSERT_EQ(chdir(dir), 0);
	}
	void
	TearDown() override
	{
		// The level can be above 0 with no log open, as after a refused open, so the level decides
		// here and not log_enabled().
		if (log_get_level() > 0)
			log_toggle("test"); // closes and resets the level
		// Step out first: the directory about to be removed must not be the current one.
		ASSERT_EQ(chdir(old), 0);
		std::string cmd = std::string("rm -rf ") + dir;
		ASSERT_EQ(system(cmd.c_str()), 0);
	}

	std::string
	name()
	{
		return "ferl-test-" + std::to_string(getpid()) + ".log";
	}

	std::string
	contents()
	{
		std::ifstream in(name(), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	std::vector<std::string>
	lines()
	{
		std::vector<std::string> out;
		std::ifstream in(name());
		for (std::string line; std::getline(in, line);)
			out.push_back(line);
		return out;
	}
};

TEST_F(LogFile, OffWithoutLevel)
{
	log_open("test");
	log_debug("nothing");
	EXPECT_FALSE(log_enabled());
	EXPECT_NE(access(name().c_str(), F_OK), 0);
}

TEST_F(LogFile, OneEscapedLinePerMessage)
{
	log_add_level();
	log_open("test");
	ASSERT_TRUE(log_enabled());
	// The backslash passed through %s comes out doubled as well, so escaping covers the formatted
	// text and not just the format.
	log_debug("a\nb\tc\033d%s", "\\");
	log_debug("second");

	auto got = lines();
	ASSERT_EQ(got.size(), 2u);
	std::regex stamp(R"(^[0-9]+\.[0-9]{6} (.*)$)");
	std::smatch m;
	ASSERT_TRUE(std::regex_match(got[0], m, stamp)) << got[0];
	EXPECT_EQ(m[1], "a\\nb\\tc\\033d\\\\");
	ASSERT_TRUE(std::regex_match(got[1], m, stamp));
	EXPECT_EQ(m[1], "second");

	struct stat sb;
	ASSERT_EQ(stat(name().c_str(), &sb), 0);
	EXPECT_EQ(sb.st_mode & 0777, 0600u);
}

TEST_F(LogFile, ToggleOpensAndCloses)
{
	log_toggle("test");
	EXPECT_EQ(log_get_level(), 1);
	log_toggle("test");
	EXPECT_EQ(log_get_level(), 0);
	EXPECT_FALSE(log_enabled());
	log_debug("not written");

	auto got = lines();
	// Just the opening and closing notes; a third line would be the message sent after closing.
	ASSERT_EQ(got.size(), 2u);
	EXPECT_NE(got[0].find(" log opened"), std::string::npos);
	EXPECT_NE(got[1].find(" log closed"), std::string::npos);
}

TEST_F(LogFile, SymbolicLinkAtTheNameIsNotFollowed)
{
	// The link dangles, so an open that followed it would create the file "target".
	ASSERT_EQ(symlink("target", name().c_str()), 0);
	log_add_level();
	log_open("test");
	log_debug("secret");
	EXPECT_FALSE(log_enabled());
	EXPECT_NE(access("target", F_OK), 0);
}

TEST_F(LogFile, FailedWriteClosesTheLogAndCarriesOn)
{
	log_add_level();
	log_open("test");
	ASSERT_TRUE(log_enabled());

	// Swap the log's descriptor for a full device.
	std::string want = std::string(dir) + "/" + name();
	// Writes to /dev/full fail with ENOSPC.
	int full = open("/dev/full", O_WRONLY);
	ASSERT_NE(full, -1);
	bool swapped = false;
	// The log does not reveal its descriptor, so look above the standard three for the one whose
	// /proc link names the log file.
	for (int fd = 3; fd < 256 && !swapped; fd++) {
		char link[64], target[PATH_MAX];
		snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
		ssize_t n = readlink(link, target, sizeof target - 1);
		if (n <= 0)
			continue;
		// readlink adds no terminator; the size passed to it kept one byte free.
		target[n] = '\0';
		if (want == target) {
			// dup2 keeps the number, so the log goes on using fd, now the full device.
			ASSERT_EQ(dup2(full, fd), fd);
			swapped = true;
		}
	}
	close(full);
	ASSERT_TRUE(swapped);

	log_debug("lost");
	EXPECT_FALSE(log_enabled());
}

// Nothing planted at the log's name is written to.
TEST_F(LogFile, SomethingPlantedAtTheNameIsNotWritten)
{
	struct planted {
		const char *what;
		std::function<bool(const std::string &)> plant;
	};
	const planted cases[] = {
		{"hard link", [](const std::string &n) {
			int fd = open("other", O_WRONLY | O_CREAT, 0666);
			close(fd);
			return link("other", n.c_str()) == 0;
		}},
		{"another user's file", [](const std::string &n) {
			int fd = open("other", O_WRONLY | O_CREAT, 0666);
			close(fd);
			// The umask may have trimmed the mode given to open, so set it again.
			fchmodat(AT_FDCWD, "other", 0666, 0);
			if (rename("other", n.c_str()) != 0)
				return false;
			return chown(n.c_str(), 65534, 65534) == 0;
		}},
		{"fifo", [](const std::string &n) {
			return mkfifo(n.c_str(), 0666) == 0;
		}},
		{"directory", [](const std::string &n) {
			return mkdir(n.c_str(), 0777) == 0;
		}},
	};
	for (const auto &pc : cases) {
		// Clear what the previous case left; unlink does not remove a directory and rmdir removes
		// nothing else, so calls that do not apply just fail.
		unlink("other");
		unlink(name().c_str());
		rmdir(name().c_str());
		if (!pc.plant(name())) {
			// Only root can give a file away.
			EXPECT_NE(getuid(), 0u) << pc.what;
			continue;
		}
		log_add_level();
		log_open("test");
		log_debug("secret");
		EXPECT_FALSE(log_enabled()) << pc.what;
		log_toggle("test"); // back to level 0
		struct stat sb;
		// Only a regular file is read back: opening a fifo with no writer would block.
		if (lstat(name().c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) {
			EXPECT_EQ(contents(), "") << pc.what;
		}
		EXPECT_EQ(log_get_level(), 0) << pc.what;
	}
}

TEST_F(LogFile, OwnLogIsReopenedPrivate)
{
	int fd = open(name().c_str(), O_WRONLY | O_CREAT, 0644);
	ASSERT_NE(fd, -1);
	// A strict umask could have made the file 0600 already, which would hide whether the log
	// tightens the mode.
	ASSERT_EQ(fchmod(fd, 0644), 0);
	close(fd);

	log_add_level();
	log_open("test");
	ASSERT_TRUE(log_enabled());
	log_debug("mine");
	struct stat sb;
	ASSERT_EQ(stat(name().c_str(), &sb), 0);
	EXPECT_EQ(sb.st_mode & 0777, 0600u);
	EXPECT_NE(contents().find(" mine\n"), std::string::npos);
}

TEST_F(LogFile, EveryByteOutsidePrintableAsciiIsEscaped)
{
	std::string saved = setlocale(LC_CTYPE, nullptr);
	// In a UTF-8 locale the last character of the message is printable, yet its two bytes must
	// still come out as \303\251.
	setlocale(LC_CTYPE, "C.UTF-8");
	log_add_level();
	log_open("test");
	ASSERT_TRUE(log_enabled());
	// Escape, a C1 control in UTF-8, a lone high byte, a direction
	// override, DEL and a backslash.
	log_debug("%s", "a\033[31m \xc2\x9b|\xe9|\xe2\x80\xae|\x7f|\\|\xc3\xa9");
	setlocale(LC_CTYPE, saved.c_str());

	std::string text = contents();
	// The time stamp holds no space, so the first one ends it.
	size_t sp = text.find(' ');
	ASSERT_NE(sp, std::string::npos);
	EXPECT_EQ(text.substr(sp + 1),
	    "a\\033[31m \\302\\233|\\351|\\342\\200\\256|\\177|\\\\|"
	    "\\303\\251\n");
}

} // namespace
