// The older build's colour and attribute options kept in step with their
// style options, and the size of an array option. The rows are the test's
// own, shaped as the older table's.
#include "older/options.h"

#include "server/options_table.h"
#include "terminal/colour.h"

#include <gtest/gtest.h>

namespace {

const char *const test_array_default[] = { "one", "two", nullptr };

const options_table_row test_rows[] = {
	{ .name = "status-attr", .type = OPTIONS_TABLE_ATTRIBUTES,
	  .scope = OPTIONS_TABLE_SESSION, .default_num = 0,
	  .style = "status-style" },
	{ .name = "status-bg", .type = OPTIONS_TABLE_COLOUR,
	  .scope = OPTIONS_TABLE_SESSION, .default_num = 2,
	  .style = "status-style" },
	{ .name = "status-fg", .type = OPTIONS_TABLE_COLOUR,
	  .scope = OPTIONS_TABLE_SESSION, .default_num = 0,
	  .style = "status-style" },
	{ .name = "status-style", .type = OPTIONS_TABLE_STYLE,
	  .scope = OPTIONS_TABLE_SESSION, .default_str = "bg=green,fg=black" },
	{ .name = "message-command-fg", .type = OPTIONS_TABLE_COLOUR,
	  .scope = OPTIONS_TABLE_SESSION, .default_num = 8,
	  .style = "message-command-style" },
	{ .name = "message-command-style", .type = OPTIONS_TABLE_STYLE,
	  .scope = OPTIONS_TABLE_SESSION, .default_str = "default" },
	{ .name = "test-array", .type = OPTIONS_TABLE_STRING,
	  .scope = OPTIONS_TABLE_SESSION, .flags = OPTIONS_TABLE_IS_ARRAY,
	  .default_arr = test_array_default },
};

class OlderOptionsStyle : public testing::Test {
protected:
	options *global = nullptr;

	void
	SetUp() override
	{
		global = options_create(nullptr);
		for (const options_table_row &row : test_rows)
			options_default(global, &row);
	}

	void
	TearDown() override
	{
		options_free(global);
	}

	// Sets a number option in oo as set-option does, then syncs.
	static void
	set_number(options *oo, const char *name, long long value)
	{
		options_style_sync(oo, options_set_number(oo, name, value));
	}

	static void
	set_style(options *oo, const char *name, const char *text)
	{
		options_entry *o = options_set_style(oo, name, false, text);
		ASSERT_NE(o, nullptr) << text;
		options_style_sync(oo, o);
	}
};

TEST_F(OlderOptionsStyle, ColourAndAttributeOptionsFeedTheirStyle)
{
	const style *sy = options_get_style(global, "status-style");

	set_number(global, "status-fg", 1);
	EXPECT_EQ(sy->gc.fg, 1);
	EXPECT_EQ(sy->gc.bg, 2);	// the rest of the style stays

	set_number(global, "status-bg", 4 | COLOUR_FLAG_256);
	EXPECT_EQ(sy->gc.bg, 4 | COLOUR_FLAG_256);
	EXPECT_EQ(sy->gc.fg, 1);

	set_number(global, "status-attr", GRID_ATTR_BRIGHT | GRID_ATTR_REVERSE);
	EXPECT_EQ(sy->gc.attr, GRID_ATTR_BRIGHT | GRID_ATTR_REVERSE);

	// A longer prefix finds its own style.
	set_number(global, "message-command-fg", 3);
	EXPECT_EQ(options_get_style(global, "message-command-style")->gc.fg, 3);
	EXPECT_EQ(sy->gc.fg, 1);
}

TEST_F(OlderOptionsStyle, StyleFeedsItsColourAndAttributeOptions)
{
	set_style(global, "status-style", "fg=blue,bg=yellow,bold");
	EXPECT_EQ(options_get_number(global, "status-fg"), 4);
	EXPECT_EQ(options_get_number(global, "status-bg"), 3);
	EXPECT_EQ(options_get_number(global, "status-attr"), GRID_ATTR_BRIGHT);

	set_style(global, "message-command-style", "fg=red");
	EXPECT_EQ(options_get_number(global, "message-command-fg"), 1);
	EXPECT_EQ(options_get_number(global, "status-fg"), 4);
}

// In a set below the global one, each side changes only that set: a style
// the set lacks is made there from "default".
TEST_F(OlderOptionsStyle, OnlyTheSameSet)
{
	options *oo = options_create(global);

	set_number(oo, "status-bg", 5);
	options_entry *so = options_get_only(oo, "status-style");
	ASSERT_NE(so, nullptr);
	EXPECT_EQ(so->value.style.gc.bg, 5);
	EXPECT_EQ(so->value.style.gc.fg, 8);
	EXPECT_EQ(options_get_style(global, "status-style")->gc.bg, 2);

	// The set holds status-bg but not status-fg: only status-bg follows.
	set_style(oo, "status-style", "fg=red,bg=cyan");
	EXPECT_EQ(options_get_number(oo, "status-bg"), 6);
	EXPECT_EQ(options_get_only(oo, "status-fg"), nullptr);
	EXPECT_EQ(options_get_number(global, "status-fg"), 0);
	options_free(oo);
}

TEST_F(OlderOptionsStyle, ArraySize)
{
	u_int size = 99;
	options_entry *o = options_get_only(global, "test-array");
	ASSERT_EQ(options_array_size(o, &size), 0);
	EXPECT_EQ(size, 2u);

	ASSERT_EQ(options_array_set(o, 7, "eight", false, nullptr), 0);
	ASSERT_EQ(options_array_size(o, &size), 0);
	EXPECT_EQ(size, 3u);

	size = 99;
	EXPECT_EQ(options_array_size(options_get_only(global, "status-fg"),
	    &size), -1);
	options_entry *user = options_set_string(global, "@mine", false, "x");
	EXPECT_EQ(options_array_size(user, &size), -1);
	EXPECT_EQ(size, 99u);
}

} // namespace
