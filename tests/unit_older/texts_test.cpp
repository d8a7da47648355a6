// Older texts that leave out an argument both builds pass: the option text
// of a failed array item, the buffer name's prefix, the dead pane's status.
#include "server/build_texts.h"
#include "server/xmalloc.h"

#include <gtest/gtest.h>

TEST(OlderTexts, ArgumentsLeftOut)
{
	EXPECT_EQ(xstrformat(build_text.option_item_failed, "empty command",
	    "command-alias[3]"), "invalid index: command-alias[3]");
	EXPECT_EQ(xstrformat(build_text.paste_name, "prefix", 2u),
	    "buffer0002");
	EXPECT_EQ(xstrformat(build_text.paste_name, "prefix", 12345u),
	    "buffer12345");
	EXPECT_EQ(xstrformat(build_text.pane_dead_status, 3, "now"),
	    "Pane is dead");
	EXPECT_EQ(xstrformat(build_text.pane_dead_signal, 9, "now"),
	    "Pane is dead");
}
