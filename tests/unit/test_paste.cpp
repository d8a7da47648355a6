/*
 * Exercises the paste buffer store: adding, naming, replacing, renaming, looking up and sampling
 * buffers. Automatic names are numbered by a counter that does not go back when buffers are freed,
 * so the tests can't expect fixed numbers. They first ask next_index() for the coming number n and
 * then state the expected names relative to it. Most results are checked through names(), which
 * shows both which buffers exist and their order.
 */
#include "server/paste.h"

#include "server/options.h"
#include "server/options_table.h"
#include "server/xmalloc.h"
#include "values_globals.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// The buffers are server-wide: each test starts and ends with none.
class PasteTest : public ValuesGlobalsTest {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
		ValuesGlobalsTest::SetUp();
		free_all();
	}

	void
	TearDown() override
	{
		// Mirrors SetUp: the buffers go before the base fixture is torn down.
		free_all();
		ValuesGlobalsTest::TearDown();
	}

	static void
	free_all()
	{
		// Starts again from the head each time, because a buffer just freed can't be used to step
		// to the next.
		while (paste_buffer *pb = paste_walk(nullptr))
			paste_free(pb);
	}

	// Buffer names, newest first.
	static std::vector<std::string>
	names()
	{
		std::vector<std::string> out;
		for (paste_buffer *pb = paste_walk(nullptr); pb != nullptr;
		    pb = paste_walk(pb))
			out.push_back(paste_buffer_name(pb));
		return out;
	}

	// The name the next automatic buffer will get.
	static u_int
	next_index()
	{
		// Adds a buffer, which is then the newest and so on top, and reads the number behind the
		// six letters of "buffer": "buffer7" gives 7 and the result is 8. Call it while the store
		// is empty, since the probe counts towards the limit and could push out another buffer.
		paste_add(nullptr, "probe");
		const char *name;
		paste_buffer *pb = paste_get_top(&name);
		u_int n = std::stoul(name + 6);
		paste_free(pb);
		return n + 1;
	}

	static std::string
	automatic(u_int n)
	{
		return xstrformat("buffer%u", n);
	}
};

TEST_F(PasteTest, LimitDropsOnlyTheOldestAutomaticBuffers)
{
	options_set_number(global_options, "buffer-limit", 2);
	u_int n = next_index();

	// "one" gets n, "two" n + 1 and "three" n + 2. With a limit of 2 the third automatic buffer
	// drops n, while "mine" is not counted.
	paste_add(nullptr, "one");
	ASSERT_EQ(paste_set("kept", "mine", nullptr), 0);
	paste_add(nullptr, "two");
	paste_add(nullptr, "three");
	EXPECT_EQ(names(), (std::vector<std::string>{ automatic(n + 2),
	    automatic(n + 1), "mine" }));

	// A renamed buffer stops counting and is never dropped.
	ASSERT_EQ(paste_rename(automatic(n + 1).c_str(), "renamed", nullptr), 0);
	// After the rename only n + 2 is still automatic. "four" becomes n + 3 and fits; "five"
	// becomes n + 4 and pushes out n + 2.
	paste_add(nullptr, "four");
	paste_add(nullptr, "five");
	EXPECT_EQ(names(), (std::vector<std::string>{ automatic(n + 4),
	    automatic(n + 3), "renamed", "mine" }));
	size_t size;
	EXPECT_STREQ(paste_buffer_data(paste_get_name("renamed"), &size), "two");
	EXPECT_EQ(size, 3u);

	// Empty data stores nothing.
	paste_add(nullptr, "");
	// Setting empty data counts as success, yet an existing buffer keeps its old contents.
	EXPECT_EQ(paste_set("", "mine", nullptr), 0);
	EXPECT_EQ(paste_set("", nullptr, nullptr), 0);
	EXPECT_EQ(names().size(), 4u);
	EXPECT_STREQ(paste_buffer_data(paste_get_name("mine"), nullptr), "kept");
}

TEST_F(PasteTest, AutomaticNamesSkipNamesInUse)
{
	u_int n = next_index();
	// Occupies n + 1 in advance. "a" then gets n, "b" passes over n + 1 to n + 2, and "c" gets n +
	// 3, because the prefix "other" draws on the same counter.
	ASSERT_EQ(paste_set("x", automatic(n + 1).c_str(), nullptr), 0);
	paste_add(nullptr, "a");
	paste_add(nullptr, "b");
	paste_add("other", "c");
	EXPECT_EQ(names(), (std::vector<std::string>{
	    xstrformat("other%u", n + 3), automatic(n + 2), automatic(n),
	    automatic(n + 1) }));
	EXPECT_NE(paste_get_name(automatic(n).c_str()), nullptr);
	EXPECT_EQ(paste_get_name(""), nullptr);
	EXPECT_EQ(paste_get_name(nullptr), nullptr);
	EXPECT_EQ(paste_get_name("nosuch"), nullptr);
}

TEST_F(PasteTest, SetReplacesAndRenameChecks)
{
	ASSERT_EQ(paste_set("first", "a", nullptr), 0);
	ASSERT_EQ(paste_set("second", "b", nullptr), 0);
	u_int order = paste_buffer_order(paste_get_name("b"));
	ASSERT_EQ(paste_set("third", "a", nullptr), 0);
	EXPECT_EQ(names(), (std::vector<std::string>{ "a", "b" }));
	// Replacing a buffer gives it a new, higher order, which moves "a" ahead of "b".
	EXPECT_GT(paste_buffer_order(paste_get_name("a")), order);
	EXPECT_STREQ(paste_buffer_data(paste_get_name("a"), nullptr), "third");
	const char *top;
	EXPECT_EQ(paste_get_top(&top), paste_get_name("a"));
	EXPECT_STREQ(top, "a");

	std::string cause;
	EXPECT_EQ(paste_set("data", "", &cause), -1);
	EXPECT_EQ(cause, "empty buffer name");

	struct {
		const char *from;
		const char *to;
		const char *cause;
	} errors[] = {
		{ nullptr, "x", "no buffer" },
		{ "", "x", "no buffer" },
		{ "a", nullptr, "new name is empty" },
		{ "a", "", "new name is empty" },
		{ "nosuch", "x", "no buffer nosuch" },
		{ "a", "b", "buffer b already exists" },
	};
	for (const auto &e : errors) {
		// Cleared so that a message left by the previous row can't satisfy this one; the first two
		// rows expect the same text.
		cause.clear();
		EXPECT_EQ(paste_rename(e.from, e.to, &cause), -1);
		EXPECT_EQ(cause, e.cause);
		// The cause is optional: a null pointer still gives the error result.
		EXPECT_EQ(paste_rename(e.from, e.to, nullptr), -1);
	}

	// Renaming keeps the buffer's place.
	ASSERT_EQ(paste_rename("b", "c", &cause), 0);
	EXPECT_EQ(names(), (std::vector<std::string>{ "a", "c" }));
	EXPECT_EQ(paste_buffer_order(paste_get_name("c")), order);
	EXPECT_EQ(paste_get_name("b"), nullptr);
}

TEST_F(PasteTest, SamplesArePrintableAndShort)
{
	// A sample holds at most 200 characters of encoded text, and the dots come on top of that. 300
	// letters are cut and marked, exactly 200 are not. Control characters become octal escapes,
	// while a valid UTF-8 character stays as it is.
	struct {
		std::string data;
		std::string sample;
	} cases[] = {
		{ "plain", "plain" },
		{ "a\tb\nc\x01", "a\\011b\\012c\\001" },
		{ "caf\xc3\xa9", "caf\xc3\xa9" },
		{ std::string(300, 'x'), std::string(200, 'x') + "..." },
		{ std::string(200, 'y'), std::string(200, 'y') },
		// Short data whose encoding runs past the width.
		{ std::string(60, '\n'),
		    [] {
			// Each newline takes four characters as \012, so 60 of them need 240 and only 50 fit
			// into 200.
			std::string s;
			for (int i = 0; i < 50; i++)
				s += "\\012";
			return s + "...";
		    }() },
	};
	for (const auto &c : cases) {
		ASSERT_EQ(paste_set(c.data, "sample", nullptr), 0);
		EXPECT_EQ(paste_make_sample(paste_get_name("sample")), c.sample)
		    << c.data;
	}
}

} // namespace
