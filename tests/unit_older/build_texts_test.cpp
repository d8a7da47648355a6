#include "server/build_texts.h"
#include "server/client.h"

#include <gtest/gtest.h>

// The older build links its own texts: a lost server reads as it did.
TEST(OlderTexts, ClientExitReasons)
{
	EXPECT_STREQ(build_text.exit_lost_server, "lost server");
}
