// Sessions: naming, the current window and last-window stack, unlinking,
// renumbering, groups kept in step, and the deferred free.
#include "object_world.h"

namespace {

using SessionModel = ObjectWorld;

TEST_F(SessionModel, UnnamedSessionsTakeIdsAndSkipTakenNames)
{
	session *named = new_session("1");
	EXPECT_EQ(named->id, 0u);
	// Id 1 gives a taken name and is used up; id 2 names the session.
	session *s = new_session(nullptr);
	EXPECT_EQ(s->name, "2");
	EXPECT_EQ(s->id, 2u);
	EXPECT_EQ(new_session(nullptr)->name, "3");
	// Ids keep counting whatever the name is: 0 to 3 are used by now, so the prefix p gives p-4.
	EXPECT_EQ(new_session(nullptr, "p")->name, "p-4");
}

TEST_F(SessionModel, FindByIdStringAndNameChecks)
{
	session *s = new_session("abc");
	std::string id = "$" + std::to_string(s->id);
	EXPECT_EQ(session_find_by_id_str(id.c_str()), s);
	// The cases are a missing sign, no digits, a non-digit, a negative number, an overflow and a
	// wrong sign. 4294967296 is 2 to the 32nd, which would wrap to id 0 in 32 bits if the range
	// were not checked.
	for (const char *bad : {"abc", "$", "$x", "$-1", "$4294967296", "@0"})
		EXPECT_EQ(session_find_by_id_str(bad), nullptr) << bad;

	EXPECT_TRUE(session_check_name("a b"));
	// The colon and the period separate session, window and pane in a target such as s:1.1, so a
	// name may not contain them.
	for (const char *bad : {"", "a:b", "a.b"})
		EXPECT_FALSE(session_check_name(bad)) << bad;
}

TEST_F(SessionModel, DestroyedSessionStaysValidUntilNextTurn)
{
	session *s = new_session("gone");
	new_window(s);
	// This extra reference keeps the record readable after the destroy has let go of its own.
	session_add_ref(s, "test");
	session_destroy(s, 1, "test");
	EXPECT_FALSE(session_alive(s));
	notified();
	EXPECT_TRUE(windows.empty());
	test_loop_turns();
	// Still held: the record is there to read.
	EXPECT_EQ(s->name, "gone");
	EXPECT_EQ(s->references, 1);
	// This drops the last reference, so s must not be read from here on. The loop turns let the
	// deferred free run.
	session_remove_ref(s, "test");
	test_loop_turns();
}

TEST_F(SessionModel, NextAndPreviousWrapAndSkipWithoutAlerts)
{
	session *s = new_session("s");
	winlink *w0 = new_window(s, 0);
	new_window(s, 1);
	winlink *w5 = new_window(s, 5);

	// Starting on the highest index makes the next step wrap from 5 to 0, and the previous step
	// wrap back.
	session_set_current(s, w5);
	EXPECT_EQ(session_next(s, 0), 0);
	EXPECT_EQ(s->curw, w0);
	EXPECT_EQ(session_previous(s, 0), 0);
	EXPECT_EQ(s->curw, w5);

	// With alert set and nothing flagged: no move.
	EXPECT_EQ(session_next(s, 1), -1);
	EXPECT_EQ(s->curw, w5);

	winlink_find_by_index(&s->windows, 1)->flags |= WINLINK_BELL;
	// From 5 the search wraps, passes 0, which has no alert, and stops at 1.
	EXPECT_EQ(session_next(s, 1), 0);
	EXPECT_EQ(s->curw->idx, 1);
	// Selecting clears the flags.
	EXPECT_EQ(s->curw->flags, 0);

	session *one = new_session("one");
	new_window(one);
	// The only window is already current, which returns 1. A move returns 0, and finding nothing
	// to move to returns -1.
	EXPECT_EQ(session_next(one, 0), 1);
}

TEST_F(SessionModel, LastWindowStackNeverHoldsTheCurrentWindow)
{
	session *s = new_session("s");
	for (int i = 0; i < 4; i++)
		new_window(s, i);

	session_select(s, 1);
	session_select(s, 2);
	session_select(s, 3);
	// The front is the window left most recently. Window 0 was current at the start, so leaving 0,
	// 1 and 2 in turn gives 2, 1, 0.
	EXPECT_EQ(stack(s), (std::vector<int>{2, 1, 0}));
	session_select(s, 1);
	// Window 1 is taken out of the middle as it becomes current, and 3, just left, goes to the
	// front.
	EXPECT_EQ(stack(s), (std::vector<int>{3, 2, 0}));
	EXPECT_EQ(session_last(s), 0);
	EXPECT_EQ(s->curw->idx, 3);
	EXPECT_EQ(stack(s), (std::vector<int>{1, 2, 0}));
	EXPECT_EQ(session_select(s, 3), 1);
	EXPECT_EQ(session_select(s, 9), -1);
}

TEST_F(SessionModel, DetachingCurrentWindowFallsBack)
{
	session *s = new_session("s");
	for (int i = 0; i < 4; i++)
		new_window(s, i);

	// Last window first.
	session_select(s, 2);
	session_select(s, 1);
	// The stack is 2, 0 at this point. The front entry becomes current and leaves the stack, so 0
	// remains.
	EXPECT_EQ(session_detach(s, s->curw), 0);
	EXPECT_EQ(s->curw->idx, 2);
	EXPECT_EQ(stack(s), (std::vector<int>{0}));

	// Then the previous one.
	s->lastw.clear();
	// Windows 0, 2 and 3 are left with 2 current. With the stack empty, the lower neighbour 0 is
	// taken.
	EXPECT_EQ(session_detach(s, s->curw), 0);
	EXPECT_EQ(s->curw->idx, 0);

	// Then the next one.
	s->lastw.clear();
	// Nothing lies below 0, so the choice falls on 3.
	EXPECT_EQ(session_detach(s, s->curw), 0);
	EXPECT_EQ(s->curw->idx, 3);
	EXPECT_TRUE(stack(s).empty());

	// The only window: the session goes.
	EXPECT_EQ(session_detach(s, s->curw), 1);
	EXPECT_FALSE(session_alive(s));
}

TEST_F(SessionModel, RenumberingFromBaseIndexKeepsCurrentAndLast)
{
	session *s = new_session("s");
	winlink *a = new_window(s, 0);
	winlink *b = new_window(s, 3);
	winlink *c = new_window(s, 7);
	// The windows are remembered by pointer because their indexes change. The checks below look
	// the links up again instead of using the old ones.
	window *wa = a->window, *wb = b->window, *wc = c->window;
	c->flags |= WINLINK_ACTIVITY;
	session_select(s, 3);
	(void)a;

	options_set_number(s->options, "base-index", 1);
	session_renumber_windows(s);
	// Indexes 0, 3, 7 become 1, 2, 3. Index 3 belonged to b before and belongs to c now, so
	// keeping the current window by index alone would pick the wrong one.
	EXPECT_EQ(indexes(s), (std::vector<int>{1, 2, 3}));
	EXPECT_EQ(s->curw->window, wb);
	ASSERT_EQ(s->lastw.size(), 1u);
	EXPECT_EQ(s->lastw.front()->window, wa);
	EXPECT_EQ(winlink_find_by_index(&s->windows, 3)->window, wc);
	EXPECT_EQ(winlink_find_by_index(&s->windows, 3)->flags,
	    WINLINK_ACTIVITY);
	notified();
	// One link per window must remain: a reference left over from the old link would show here as
	// 2.
	EXPECT_EQ(wa->references, 1u);
}

TEST_F(SessionModel, AttachToIndexInUseFails)
{
	session *s = new_session("s");
	winlink *wl = new_window(s, 0);
	window *w = window_create(80, 24, 0, 0);
	window_add_pane(w, nullptr, 0, 0);
	std::string cause;
	// A refused attach must leave both the session and w usable, since the same window is attached
	// at index 1 below.
	EXPECT_EQ(session_attach(s, w, 0, &cause), nullptr);
	EXPECT_EQ(cause, "index in use: 0");
	EXPECT_EQ(winlink_count(&s->windows), 1u);
	EXPECT_NE(session_attach(s, w, 1, &cause), nullptr);
	EXPECT_TRUE(session_has(s, wl->window));
}

TEST_F(SessionModel, GroupsShareWindowsAtTheSameIndexes)
{
	session *a = new_session("a");
	new_window(a, 0);
	new_window(a, 2);
	session_select(a, 2);

	session *b = new_session("b");
	session_group *sg = session_group_new("g");
	EXPECT_EQ(session_group_new("g"), sg);
	session_group_add(sg, a);
	session_group_add(sg, b);
	// Joining the group is a separate step from copying. This call gives the still empty b the
	// group's links, and its current index 2 matches that of a.
	session_group_synchronize_to(b);
	EXPECT_EQ(indexes(b), (std::vector<int>{0, 2}));
	EXPECT_EQ(b->curw->idx, 2);

	// A window linked into one member appears in the other.
	new_window(a, 5);
	EXPECT_EQ(indexes(b), (std::vector<int>{0, 2, 5}));
	window *w5 = winlink_find_by_index(&a->windows, 5)->window;
	EXPECT_EQ(winlink_find_by_index(&b->windows, 5)->window, w5);
	notified();
	// One reference for each member's link, counted after the pending notifications have released
	// theirs.
	EXPECT_EQ(w5->references, 2u);

	// Shown only by group members: not linked elsewhere.
	session *c = new_session("c");
	session_group_add(sg, c);
	session_group_synchronize_to(c);
	EXPECT_EQ(session_group_count(sg), 3u);
	// w5 now has three links, but all of them are inside one group, which counts as a single
	// place.
	EXPECT_FALSE(session_is_linked(a, w5));

	// The current window of b moves away when a unlinks it.
	session_select(b, 5);
	session_detach(a, winlink_find_by_index(&a->windows, 5));
	EXPECT_EQ(indexes(b), (std::vector<int>{0, 2}));
	EXPECT_NE(b->curw, nullptr);
	EXPECT_NE(b->curw->idx, 5);

	for (session *s : {a, b, c})
		session_destroy(s, 1, "test");
	// The group goes away with its last member.
	EXPECT_EQ(session_group_find("g"), nullptr);
}

TEST_F(SessionModel, GroupMemberKeepsACurrentWindowWhenIndexesMove)
{
	session *a = new_session("a");
	for (int idx : {0, 4, 5})
		new_window(a, idx);
	session *b = new_session("b");
	session_group *sg = session_group_new("g");
	session_group_add(sg, a);
	session_group_add(sg, b);
	session_group_synchronize_to(b);
	// This leaves b with 5 as its current window and 4 as its last one.
	session_select(b, 4);
	session_select(b, 5);

	// Both b's current and last indexes go at once.
	options_set_number(a->options, "base-index", 1);
	// Indexes 0, 4, 5 become 1, 2, 3, so neither 5 nor 4 exists any more. b then falls back to the
	// current index of a.
	session_renumber_windows(a);
	session_group_synchronize_from(a);
	EXPECT_EQ(indexes(b), (std::vector<int>{1, 2, 3}));
	ASSERT_NE(b->curw, nullptr);
	EXPECT_EQ(b->curw->idx, a->curw->idx);
}

TEST_F(SessionModel, IsLinkedCountsLinksNotReferences)
{
	session *s = new_session("s");
	window *w = new_window(s)->window;
	EXPECT_FALSE(session_is_linked(s, w));

	// A pending notification or alert holds a reference: still one link.
	window_add_ref(w, "test");
	EXPECT_FALSE(session_is_linked(s, w));
	window_remove_ref(w, "test");

	session *t = new_session("t");
	std::string cause;
	ASSERT_NE(session_attach(t, w, 3, &cause), nullptr);
	EXPECT_TRUE(session_is_linked(s, w));
}

TEST_F(SessionModel, NextAndPreviousSessionInNameOrder)
{
	session *a = new_session("a");
	// A lone session has no neighbour, so the result is null and not the session itself.
	EXPECT_EQ(session_next_session(a), nullptr);
	session *b = new_session("b");
	session *c = new_session("c");
	EXPECT_EQ(session_next_session(a), b);
	EXPECT_EQ(session_next_session(c), a);
	EXPECT_EQ(session_previous_session(a), c);
	// The order is now b, c, d. The renamed session follows c directly, where before it was
	// reached from c by wrapping.
	session_set_name(a, "d");
	EXPECT_EQ(session_find("d"), a);
	EXPECT_EQ(session_next_session(c), a);
}

} // namespace
