// The mode tree: list height, key column, tagging, search, item menus and
// holders that outlive the mode.
#include "mode_world.h"

#include "modes/mode_tree.h"

#include <string>
#include <vector>

namespace {

// A tree of n top-level items "i0".."i<n-1>"; item 0 has children "c0",
// "c1" when nested is set.
struct fake_mode {
	// Set by start(); a test that frees the tree itself must clear this or start another, or
	// TearDown frees it twice.
	mode_tree_data *mtd = nullptr;
	u_int n = 0;
	int skip = -1;	// an item left out
	bool nested = false;
	// Only the addresses matter, as item data. Top-level items use slots from 0 and the children
	// 40 and 41, so with nested set n must not exceed 40.
	int data[64] = {};
	std::vector<key_code> menu_keys;
};

const char *fake_sort[] = { "one", "two" };

void
fake_build(void *modedata, mode_tree_sort_criteria *, uint64_t *,
    const char *filter)
{
	auto *fm = static_cast<fake_mode *>(modedata);
	for (u_int i = 0; i < fm->n; i++) {
		std::string name = "i" + std::to_string(i);
		if (filter != nullptr && name.find(filter) == std::string::npos)
			continue;
		if ((int)i == fm->skip)
			continue;
		mode_tree_item *mti = mode_tree_add(fm->mtd, nullptr,
		    &fm->data[i], i, name.c_str(), "", -1);
		// The children hang under item 0 only, so they vanish with it when a filter or skip drops
		// it.
		if (i == 0 && fm->nested) {
			mode_tree_add(fm->mtd, mti, &fm->data[40], 100, "c0",
			    "", -1);
			mode_tree_add(fm->mtd, mti, &fm->data[41], 101, "c1",
			    "", -1);
		}
	}
}

void
fake_menu(void *modedata, client *, key_code key)
{
	static_cast<fake_mode *>(modedata)->menu_keys.push_back(key);
}

class ModeTreeTest : public ModeWorld {
protected:
	fake_mode fm;
	window_pane *wp = nullptr;
	screen *s = nullptr;

	// The order matters: fake_build adds items through fm.mtd, so that must be set before
	// mode_tree_build runs, and preview must be set before the build and draw that depend on it.
	mode_tree_data *
	start(u_int n, u_int sx, u_int sy, bool preview = true)
	{
		wp = make_pane(sx, sy);
		fm.n = n;
		fm.mtd = mode_tree_start(wp, nullptr, fake_build, nullptr,
		    nullptr, fake_menu, &fm, nullptr, fake_sort, 2, &s);
		fm.mtd->preview = preview;
		mode_tree_build(fm.mtd);
		mode_tree_draw(fm.mtd);
		return fm.mtd;
	}

	void
	TearDown() override
	{
		// The tree goes before the base class takes down the world holding its pane.
		if (fm.mtd != nullptr)
			mode_tree_free(fm.mtd);
		ModeWorld::TearDown();
	}
};

TEST_F(ModeTreeTest, ListHeightLeavesRoomForThePreview)
{
	struct {
		u_int rows, lines, preview, height;
	} cases[] = {
		{ 24, 9, 1, 12 },	// 16 > 9 lines: half the screen
		{ 12, 9, 1, 12 },	// 8 is below 10: no preview
		{ 24, 30, 1, 16 },	// two thirds
		{ 24, 9, 0, 24 },
	};
	for (auto &c : cases) {
		mode_tree_data *mtd = start(c.lines, 80, c.rows, c.preview);
		EXPECT_EQ(mtd->height, c.height) << c.rows << " " << c.lines;
		mode_tree_free(mtd);
		fm.mtd = nullptr;
	}
}

TEST_F(ModeTreeTest, QuickKeysAndKeyColumn)
{
	start(5, 80, 24);
	EXPECT_EQ(row(s, 0), "(0)  i0:");
	mode_tree_free(fm.mtd);

	start(40, 80, 50, false);
	EXPECT_EQ(row(s, 0), "(0)   i0:");
	EXPECT_EQ(row(s, 10), "(M-a) i10:");
	EXPECT_EQ(row(s, 35), "(M-z) i35:");
	EXPECT_EQ(row(s, 36), "      i36:");

	key_code key = 'b' | KEYCODE_META;
	EXPECT_EQ(mode_tree_key(fm.mtd, nullptr, &key, nullptr, nullptr,
	    nullptr), 0);
	EXPECT_EQ(key, (key_code)'\r');
	EXPECT_EQ(fm.mtd->current, 11u);
}

TEST_F(ModeTreeTest, ANumberPastTheLastLineIsConsumed)
{
	start(3, 80, 24);
	key_code key = '7';
	mode_tree_key(fm.mtd, nullptr, &key, nullptr, nullptr, nullptr);
	EXPECT_EQ(key, KEYCODE_NONE);
	EXPECT_EQ(fm.mtd->current, 0u);
}

TEST_F(ModeTreeTest, TaggingUntagsAncestorsAndDescendants)
{
	fm.nested = true;
	start(3, 80, 24);
	mode_tree_data *mtd = fm.mtd;
	ASSERT_EQ(mtd->line_list.size(), 5u);	// i0 c0 c1 i1 i2
	mode_tree_item *parent = mtd->line_list[0].item;
	mode_tree_item *child = mtd->line_list[1].item;

	auto tag_line = [&](u_int line) {
		mtd->current = line;
		key_code key = 't';
		mode_tree_key(mtd, nullptr, &key, nullptr, nullptr, nullptr);
	};
	tag_line(1);
	EXPECT_TRUE(child->tagged);
	tag_line(0);
	EXPECT_TRUE(parent->tagged);
	EXPECT_FALSE(child->tagged);
	tag_line(2);
	EXPECT_FALSE(parent->tagged);
	EXPECT_EQ(mode_tree_count_tagged(mtd), 1u);

	// Tagged states survive a rebuild through their tags.
	mode_tree_build(mtd);
	EXPECT_EQ(mode_tree_count_tagged(mtd), 1u);
	EXPECT_TRUE(mtd->line_list[2].item->tagged);
}

TEST_F(ModeTreeTest, SearchWrapsAndNeverMatchesWhereItStarted)
{
	fm.nested = true;
	start(4, 80, 24);
	mode_tree_data *mtd = fm.mtd;
	// Collapse i0 so its children are hidden: a match there expands it.
	mtd->current = 0;
	key_code key = KEYC_LEFT;
	mode_tree_key(mtd, nullptr, &key, nullptr, nullptr, nullptr);
	ASSERT_EQ(mtd->line_list.size(), 4u);

	mtd->current = 3;	// i3
	mode_tree_search_set(mtd, "c1");
	EXPECT_STREQ(mode_tree_get_current_name(mtd), "c1");
	// The four visible lines plus c0 and c1, shown again because the match lay under the collapsed
	// i0.
	EXPECT_EQ(mtd->line_list.size(), 6u);

	mtd->current = 5;	// i3, the last line
	mode_tree_search_set(mtd, "i");
	EXPECT_STREQ(mode_tree_get_current_name(mtd), "i0");	// wrapped
	mode_tree_search_set(mtd, "i");
	// The search moves past i0, where it began, and past c0 and c1, which hold no "i".
	EXPECT_STREQ(mode_tree_get_current_name(mtd), "i1");

	mode_tree_search_set(mtd, "i3");
	EXPECT_STREQ(mode_tree_get_current_name(mtd), "i3");
	key = 'n';
	mode_tree_key(mtd, nullptr, &key, nullptr, nullptr, nullptr);
	// Only i3 matches, so repeating the search finds nothing else and stays put.
	EXPECT_STREQ(mode_tree_get_current_name(mtd), "i3");
}

TEST_F(ModeTreeTest, AStaleMenuChoiceDoesNothing)
{
	start(3, 80, 24);
	mode_tree_data *mtd = fm.mtd;

	// Each menu holds its own reference to the tree, which mode_tree_menu_callback gives back; the
	// count of 1 at the end shows that stale choices release theirs too.
	auto make = [&](u_int line) {
		mode_tree_add_ref(mtd);
		return new mode_tree_menu{ mtd, nullptr, line,
		    mtd->line_list[line].item->itemdata };
	};
	mode_tree_menu_callback(nullptr, 0, 'x', make(1));
	EXPECT_EQ(fm.menu_keys, std::vector<key_code>{ 'x' });
	EXPECT_EQ(mtd->current, 1u);

	mode_tree_menu *stale = make(2);
	fm.n = 2;	// line 2 goes away
	mode_tree_build(mtd);
	mode_tree_menu_callback(nullptr, 0, 'y', stale);
	EXPECT_EQ(fm.menu_keys.size(), 1u);

	stale = make(1);
	fm.skip = 0;	// line 1 now shows another item
	mode_tree_build(mtd);
	mode_tree_menu_callback(nullptr, 0, 'z', stale);
	EXPECT_EQ(fm.menu_keys.size(), 1u);
	EXPECT_EQ(mtd->references, 1);
}

TEST_F(ModeTreeTest, HoldersOutliveTheMode)
{
	start(3, 80, 24);
	mode_tree_data *mtd = fm.mtd;
	// One reference is for the menu and one stands for the prompts; together they keep mtd valid
	// after mode_tree_free.
	mode_tree_add_ref(mtd);
	mode_tree_add_ref(mtd);
	auto *mtm = new mode_tree_menu{ mtd, nullptr, 0,
	    mtd->line_list[0].item->itemdata };
	mode_tree_free(mtd);
	fm.mtd = nullptr;

	// The mode is gone: the prompts' and the menu's answers do nothing.
	mode_tree_search_set(mtd, "i1");
	mode_tree_filter_set(mtd, "1");
	mode_tree_menu_callback(nullptr, 0, 'x', mtm);
	EXPECT_TRUE(fm.menu_keys.empty());
	// The menu callback gave back its own reference, so this is the last one.
	mode_tree_remove_ref(mtd);
}

TEST_F(ModeTreeTest, AFilterMatchingNothingShowsEverything)
{
	start(3, 80, 24);
	fm.mtd->filter = "zzz";
	mode_tree_build(fm.mtd);
	EXPECT_EQ(fm.mtd->no_matches, 1);
	// fake_build adds no item for this filter, so the three lines must come from a second build
	// without it.
	EXPECT_EQ(fm.mtd->line_list.size(), 3u);
	mode_tree_draw(fm.mtd);
	// With 3 items on 24 rows the list takes 12, so row 12 is the top border of the preview,
	// starting with the line-drawing corner "l".
	EXPECT_EQ(row(s, 12).substr(0, 38),
	    "l i0 (sort: one) (filter: no matches) ");
	fm.mtd->filter = "1";
	mode_tree_build(fm.mtd);
	EXPECT_EQ(fm.mtd->no_matches, 0);
	EXPECT_EQ(fm.mtd->line_list.size(), 1u);
}

}
