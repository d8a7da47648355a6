/*
 * Pins what the formatting wrappers return on success, and that a zero-size allocation or a result
 * too long for its buffer ends the process with status 1.
 */
#include "server/xmalloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(Xmalloc, FormatsIntoStrings)
{
	EXPECT_EQ(xstrformat("%s-%d", "a", 7), "a-7");
	char *s;
	EXPECT_EQ(xasprintf(&s, "%05d", 42), 5);
	EXPECT_STREQ(s, "00042");
	free(s);
}

TEST(XmallocDeathTest, FatalPaths)
{
	EXPECT_EXIT(xmalloc(0), testing::ExitedWithCode(1), "");
	char buf[4];
	// The terminating NUL does not fit.
	EXPECT_EXIT(xsnprintf(buf, sizeof buf, "%s", "abcd"),
	    testing::ExitedWithCode(1), "");
	EXPECT_EQ(xsnprintf(buf, sizeof buf, "%s", "abc"), 3);
}
