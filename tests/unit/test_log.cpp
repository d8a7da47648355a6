#include "server/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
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
		if (log_get_level() > 0)
			log_toggle("test"); // closes and resets the level
		ASSERT_EQ(chdir(old), 0);
		std::string cmd = std::string("rm -rf ") + dir;
		ASSERT_EQ(system(cmd.c_str()), 0);
	}

	std::string
	name()
	{
		return "ferl-test-" + std::to_string(getpid()) + ".log";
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
	ASSERT_EQ(got.size(), 2u);
	EXPECT_NE(got[0].find(" log opened"), std::string::npos);
	EXPECT_NE(got[1].find(" log closed"), std::string::npos);
}

TEST_F(LogFile, SymbolicLinkAtTheNameIsNotFollowed)
{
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
	int full = open("/dev/full", O_WRONLY);
	ASSERT_NE(full, -1);
	bool swapped = false;
	for (int fd = 3; fd < 256 && !swapped; fd++) {
		char link[64], target[PATH_MAX];
		snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
		ssize_t n = readlink(link, target, sizeof target - 1);
		if (n <= 0)
			continue;
		target[n] = '\0';
		if (want == target) {
			ASSERT_EQ(dup2(full, fd), fd);
			swapped = true;
		}
	}
	close(full);
	ASSERT_TRUE(swapped);

	log_debug("lost");
	EXPECT_FALSE(log_enabled());
}

} // namespace
