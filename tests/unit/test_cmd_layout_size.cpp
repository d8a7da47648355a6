// Choosing layouts and resizing panes and windows through the command
// queue: preset and custom layouts with their undo, rotation, pane sizes in
// cells and percent, dragging a border with the mouse, window sizes.
#include "arrange_world.h"

#include "commands/cmd_parse.h"
#include "commands/cmd_resize_pane.h"
#include "server/resize.h"

#include <algorithm>

namespace {

constexpr auto LR = layout_type::LEFTRIGHT;
constexpr auto TB = layout_type::TOPBOTTOM;

class LayoutCommands : public ArrangeWorld {
protected:
	// Runs a command line for cl as if a mouse event had made it run.
	void
	run_with_mouse(client *cl, const char *line, const mouse_event &m)
	{
		cmd_parse_result pr = cmd_parse_from_string(line, nullptr);
		ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		cmdq_append(cl, cmdq_get_command(pr.cmdlist, nullptr, &m, 0));
		cmd_list_free(pr.cmdlist);
		while (cmdq_next(cl) + cmdq_next(nullptr) != 0)
			;
	}

	// A drag from row ly to row y (column 10) over window w of s.
	mouse_event
	drag(window *w, int statusat, u_int statuslines, u_int ly, u_int y)
	{
		mouse_event m;
		m.valid = 1;
		m.s = (int)s->id;
		m.w = (int)w->id;
		m.statusat = statusat;
		m.statuslines = statuslines;
		m.x = m.lx = 10;
		m.ly = ly;
		m.y = y;
		return m;
	}
};

TEST_F(LayoutCommands, PresetsNextPreviousAndUndo)
{
	window *w = laid_window(s, 0, 3, LR);
	std::string start = layout_dump(w->layout_root);

	ok("select-layout even-v");
	EXPECT_EQ(w->lastlayout, 1);
	EXPECT_EQ(w->layout_root->type, TB);
	EXPECT_EQ(w->old_layout, start);
	EXPECT_TRUE(layout_valid(w));
	std::string vertical = layout_dump(w->layout_root);

	struct {
		const char *line;
		int lastlayout;
	} cases[] = {
		{ "next-layout", 2 },
		{ "previous-layout", 1 },
		{ "select-layout -n -p", 2 },
		{ "select-layout -p", 1 },
		{ "previous-layout", 0 },
		{ "previous-layout", 4 },
		{ "next-layout", 0 },
		{ "select-layout -t :0.1 tiled", 4 },
	};
	for (const auto &tc : cases) {
		ok(tc.line);
		EXPECT_EQ(w->lastlayout, tc.lastlayout) << tc.line;
		EXPECT_TRUE(layout_valid(w)) << tc.line;
	}

	// -o goes back to the layout before the last command; twice comes
	// back again.
	ok("select-layout even-vertical");
	ok("select-layout -o");
	std::string tiled = layout_dump(w->layout_root);
	EXPECT_EQ(w->old_layout, vertical);
	ok("select-layout -o");
	EXPECT_EQ(layout_dump(w->layout_root), vertical);
	ok("select-layout -o");
	EXPECT_EQ(layout_dump(w->layout_root), tiled);

	// A custom layout string, and one that does not fit: the undo stays.
	ok(("select-layout '" + start + "'").c_str());
	EXPECT_EQ(layout_dump(w->layout_root), start);
	std::string undo = w->old_layout;
	EXPECT_EQ(fails("select-layout bogus"), "can't set layout: bogus");
	EXPECT_EQ(fails("select-layout 'abcd,80x24,0,0,1'"),
	    "can't set layout: abcd,80x24,0,0,1");
	EXPECT_EQ(w->old_layout, undo);
	EXPECT_EQ(layout_dump(w->layout_root), start);
}

TEST_F(LayoutCommands, NoPresetOnlyKeepsTheUndo)
{
	window *w = laid_window(s, 0, 2, LR);
	ok("resize-pane -t :.0 -x 10");
	std::string now = layout_dump(w->layout_root);
	ok("select-layout");
	EXPECT_EQ(layout_dump(w->layout_root), now);
	EXPECT_EQ(w->old_layout, now);
	EXPECT_EQ(w->lastlayout, -1);

	// -E spreads the panes evenly again.
	ok("select-layout -E");
	EXPECT_EQ(layout_geometry(w), "39x24@0,0 40x24@40,0");
}

TEST_F(LayoutCommands, SelectLayoutUnzooms)
{
	window *w = laid_window(s, 0, 2, LR);
	ASSERT_EQ(window_zoom(w->panes[0]), 0);
	ok("select-layout even-vertical");
	EXPECT_FALSE(w->flags & WINDOW_ZOOMED);
	EXPECT_EQ(layout_geometry(w), "80x11@0,0 80x12@0,12");
}

TEST_F(LayoutCommands, RotateMovesPanesThroughTheCells)
{
	window *w = laid_window(s, 0, 3, LR);
	std::string start = layout_dump(w->layout_root);
	std::string p[3];
	for (int i = 0; i < 3; i++)
		p[i] = "%" + std::to_string(w->panes[i]->id);
	struct {
		const char *line;
		int active;		// before, by index
		std::string places;	// left to right after
		int now;		// active after, by index of p
	} cases[] = {
		{ "rotate-window", 0, p[1] + " " + p[2] + " " + p[0], 1 },
		{ "rotate-window -U", 2, p[1] + " " + p[2] + " " + p[0], 0 },
		{ "rotate-window -D", 0, p[2] + " " + p[0] + " " + p[1], 2 },
		{ "rotate-window -D", 1, p[2] + " " + p[0] + " " + p[1], 0 },
	};
	for (const auto &tc : cases) {
		std::sort(w->panes.begin(), w->panes.end(),
		    [](auto *x, auto *y) { return x->id < y->id; });
		ASSERT_EQ(layout_parse(w, start.c_str()), 0);
		window_pane *want = w->panes[tc.now];
		window_set_active_pane(w, w->panes[tc.active], 0);

		ok(tc.line);
		EXPECT_EQ(pane_ids_by_place(w), tc.places) << tc.line;
		EXPECT_EQ(pane_ids(w), tc.places) << tc.line;
		EXPECT_EQ(w->active, want) << tc.line;
		EXPECT_TRUE(layout_valid(w)) << tc.line;
	}

	// The zoom is kept only with -Z, on the pane that is active now.
	ASSERT_EQ(window_zoom(w->active), 0);
	ok("rotate-window -Z");
	EXPECT_TRUE(w->flags & WINDOW_ZOOMED);
	EXPECT_EQ(w->layout_root->wp, w->active);
	ok("rotate-window");
	EXPECT_FALSE(w->flags & WINDOW_ZOOMED);
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(LayoutCommands, ResizePaneInCellsAndPercent)
{
	struct {
		const char *args;
		layout_type type;	// the window's two panes
		u_int size;		// of the first pane along type
	} cases[] = {
		{ "-x 1%", LR, 1 },
		{ "-x 50%", LR, 40 },
		{ "-x 0%", LR, 1 },
		{ "-x 100%", LR, 78 },
		// 53687092 * 80 wraps round to 64 in 32 bits.
		{ "-x 53687092%", LR, 78 },
		{ "-x 2147483647%", LR, 78 },
		{ "-x 30", LR, 30 },
		{ "-y 50%", TB, 12 },
		{ "-y 5", TB, 5 },
		{ "-L 5", LR, 35 },
		{ "-R 5", LR, 45 },
		{ "-L -R 5", LR, 35 },
		{ "-D 3", TB, 15 },
		{ "-U", TB, 11 },
		{ "-x 10 -R 2", LR, 12 },
	};
	int idx = 0;
	for (const auto &tc : cases) {
		window *w = laid_window(s, idx, 2, tc.type);
		std::string line = "resize-pane -t :" + std::to_string(idx) +
		    ".0 " + tc.args;
		ok(line.c_str());
		window_pane *wp = w->panes[0];
		EXPECT_EQ(tc.type == LR ? wp->sx : wp->sy, tc.size) << line;
		EXPECT_TRUE(layout_valid(w)) << line;
		idx++;
	}

	// The last pane moves the border before it.
	window *w = laid_window(s, idx, 2, LR);
	ok(("resize-pane -t :" + std::to_string(idx) + ".1 -L 5").c_str());
	EXPECT_EQ(w->panes[0]->sx, 35u);
}

TEST_F(LayoutCommands, ResizePaneErrorsAndZoom)
{
	window *w = laid_window(s, 0, 2, LR);
	struct {
		const char *line;
		const char *error;
	} cases[] = {
		{ "resize-pane -x 0", "width too small" },
		{ "resize-pane -x abc%", "width invalid" },
		{ "resize-pane -x -1%", "width too small" },
		{ "resize-pane -x 2147483648", "width too large" },
		{ "resize-pane -y 0", "height too small" },
		{ "resize-pane 0", "adjustment too small" },
		{ "resize-pane -L x", "adjustment invalid" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(fails(tc.line), tc.error) << tc.line;
	EXPECT_EQ(layout_geometry(w), "40x24@0,0 39x24@41,0");

	ok("resize-pane -Z -t :.1");
	EXPECT_TRUE(w->flags & WINDOW_ZOOMED);
	EXPECT_EQ(w->active, w->panes[1]);
	ok("resize-pane -Z");
	EXPECT_FALSE(w->flags & WINDOW_ZOOMED);
	// Any other resize unzooms first.
	ok("resize-pane -Z");
	ok("resize-pane -L 2");
	EXPECT_FALSE(w->flags & WINDOW_ZOOMED);
	EXPECT_EQ(w->panes[0]->sx, 38u);
}

TEST_F(LayoutCommands, DragRowsWithTheStatusLineAtTopOrBottom)
{
	// 23 rows, as a 24-row terminal with one status line gives.
	struct {
		int statusat;
		u_int statuslines, ly, y;
		u_int top;	// height of the upper pane after the drag
	} cases[] = {
		// Status at the top: terminal rows are one below window rows.
		{ 0, 1, 12, 14, 13 },
		{ 0, 1, 12, 10, 9 },
		// A row above or below the border still takes it.
		{ 0, 1, 11, 13, 13 },
		{ 0, 1, 13, 15, 13 },
		// On the status line itself the row is not converted.
		{ 0, 1, 12, 0, 1 },
		// Status at the bottom: rows are the window's; on or past the
		// status line is the last row.
		{ 23, 1, 11, 13, 13 },
		{ 23, 1, 11, 23, 21 },
		{ 22, 2, 11, 22, 21 },
		// A terminal shorter than the window: on its status line is
		// the row above it.
		{ 15, 1, 11, 15, 14 },
		{ 15, 1, 11, 16, 14 },
		// No status line.
		{ -1, 0, 11, 9, 9 },
		// No border near the last position: nothing moves.
		{ 0, 1, 4, 8, 11 },
		{ 23, 1, 0, 5, 11 },
	};
	int idx = 0;
	for (const auto &tc : cases) {
		window *w = laid_window(s, idx++, 2, TB, 80, 23);
		ASSERT_EQ(layout_geometry(w), "80x11@0,0 80x11@0,12");
		mouse_event m = drag(w, tc.statusat, tc.statuslines, tc.ly,
		    tc.y);
		cmd_resize_pane_mouse_update(c, &m);
		EXPECT_EQ(w->panes[0]->sy, tc.top) << tc.statusat << " " <<
		    tc.ly << "->" << tc.y;
		EXPECT_TRUE(layout_valid(w));
	}
}

TEST_F(LayoutCommands, DragColumnsAndViewOffset)
{
	window *w = laid_window(s, 0, 2, LR);
	mouse_event m = drag(w, 0, 1, 5, 5);
	m.lx = 40;
	m.x = 30;
	cmd_resize_pane_mouse_update(c, &m);
	EXPECT_EQ(w->panes[0]->sx, 30u);

	// The view of a window larger than the terminal is offset.
	m.ox = 10;
	m.lx = 20;
	m.x = 25;
	cmd_resize_pane_mouse_update(c, &m);
	EXPECT_EQ(w->panes[0]->sx, 35u);

	// Over no window (the session's window is gone): nothing.
	m.w = 9999;
	cmd_resize_pane_mouse_update(c, &m);
	EXPECT_EQ(w->panes[0]->sx, 35u);
}

TEST_F(LayoutCommands, ResizePaneMouseStartsADragForTheClientSession)
{
	window *w = laid_window(s, 0, 2, LR);
	client *here = attached_client("here", "s");
	client *elsewhere = attached_client("elsewhere", "o");

	mouse_event m = drag(w, 0, 1, 5, 5);
	m.lx = 40;
	m.x = 30;
	run_with_mouse(elsewhere, "resize-pane -M", m);
	EXPECT_EQ(w->panes[0]->sx, 40u);
	run_with_mouse(here, "resize-pane -M", m);
	EXPECT_EQ(w->panes[0]->sx, 30u);

	// Without a mouse event nothing happens.
	run(here, "resize-pane -M");
	EXPECT_EQ(w->panes[0]->sx, 30u);
}

TEST_F(LayoutCommands, ResizeWindow)
{
	struct {
		const char *args;
		u_int sx, sy;
	} cases[] = {
		{ "-x 100 -y 30", 100, 30 },
		{ "-L 100", 80, 24 },
		{ "-L 10", 70, 24 },
		{ "-R 10", 90, 24 },
		{ "-U 4", 80, 20 },
		{ "-D", 80, 25 },
		{ "-L -D 5", 75, 24 },
		{ "-x 10000 -R 5", 10000, 24 },
	};
	int idx = 0;
	for (const auto &tc : cases) {
		window *w = laid_window(s, idx, 1, LR);
		std::string line = "resize-window -t :" + std::to_string(idx) +
		    " " + tc.args;
		ok(line.c_str());
		EXPECT_EQ(w->sx, tc.sx) << line;
		EXPECT_EQ(w->sy, tc.sy) << line;
		EXPECT_EQ(options_get_number(w->options, "window-size"),
		    WINDOW_SIZE_MANUAL);
		EXPECT_TRUE(layout_valid(w)) << line;
		idx++;
	}

	EXPECT_EQ(fails("resize-window -x 0"), "width too small");
	EXPECT_EQ(fails("resize-window -y 10001"), "height too large");
	EXPECT_EQ(fails("resize-window 0"), "adjustment too small");
}

TEST_F(LayoutCommands, ResizeWindowToTheLargestOrSmallestClient)
{
	window *w = laid_window(s, 0, 2, LR);
	client *big = attached_client("big", "s");
	client *small = attached_client("small", "s");
	tty_set_size(&big->tty, 120, 41, 0, 0);
	tty_set_size(&small->tty, 60, 21, 0, 0);

	ok("resize-window -A -t s:0");
	EXPECT_EQ(w->sx, 120u);
	EXPECT_EQ(w->sy, 40u);
	ok("resize-window -a -t s:0");
	EXPECT_EQ(w->sx, 60u);
	EXPECT_EQ(w->sy, 20u);
	// Manual from now on: the clients no longer decide.
	recalculate_sizes();
	EXPECT_EQ(w->sx, 60u);
	EXPECT_TRUE(layout_valid(w));
}

} // namespace
