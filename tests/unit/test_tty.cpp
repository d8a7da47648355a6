// Terminal output: starting and stopping, cursor motion, colours reduced by
// what the description allows, the output buffer's blocking, clipping to a
// view and the drawing commands' choices; against the fixture descriptions
// on a pseudo-terminal whose master is read as the user's terminal.
#include "command_world.h"
#include "tty_fixture.h"

#include "server/server_client.h"
#include "terminal/screen_write.h"
#include "terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

class TtyOutput : public ObjectWorld {
protected:
	std::unique_ptr<tty_fixture_pty> pty;
	client *c = nullptr;
	tty *t = nullptr;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		tty_fixture_install();
		setlocale(LC_CTYPE, "C.UTF-8");
	}

	void
	TearDown() override
	{
		close_tty();
		ObjectWorld::TearDown();
	}

	void
	close_tty()
	{
		if (c == nullptr)
			return;
		tty_free(&c->tty);
		delete c;
		c = nullptr;
		pty.reset();
	}

	// Puts a 4096-byte non-blocking pipe (pipefd) in place of the terminal
	// and opens it again as a 10x10 terminal: a pipe takes exactly its
	// size in one write, so that what is left after one is known. With
	// full, the pipe is filled first, so that it takes nothing.
	void
	open_on_pipe(int pipefd[2], bool full = false)
	{
		ASSERT_EQ(pipe(pipefd), 0);
		ASSERT_EQ(fcntl(pipefd[1], F_SETPIPE_SZ, 4096), 4096);
		fcntl(pipefd[1], F_SETFL, O_NONBLOCK);
		if (full) {
			std::string fill(4096, 'f');
			ASSERT_EQ(write(pipefd[1], fill.data(), fill.size()),
			    4096);
		}
		// The write event is made for the terminal's descriptor: the
		// pipe takes its place before the terminal is opened again.
		tty_close(t);
		pty.reset();
		t->fd = pipefd[1];
		std::string cause;
		ASSERT_EQ(tty_open(t, &cause), 0) << cause;
		take();
		tty_set_size(t, 10, 10, 0, 0);
	}

	// Opens a terminal of the type on a new pseudo-terminal; what starting
	// it sent is dropped.
	void
	open(const char *type, u_short cols = 80, u_short rows = 24,
	    bool utf8 = true)
	{
		close_tty();
		pty = std::make_unique<tty_fixture_pty>(cols, rows);
		c = new client;
		c->name = "test";
		t = &c->tty;
		ASSERT_EQ(tty_init(t, c, pty->slave, type), 0);
		if (utf8)
			t->flags |= TTY_UTF8;
		tty_resize(t);
		std::string cause;
		ASSERT_EQ(tty_open(t, &cause), 0) << cause;
		take();
	}

	// What the output buffer holds, taken out of it.
	std::string
	take()
	{
		evbuffer *b = t->out.get();
		std::string out(evbuffer_get_length(b), '\0');
		evbuffer_remove(b, out.data(), out.size());
		return out;
	}
};

TEST_F(TtyOutput, StartAndStopPutTheTerminalInAndOutOfItsModes)
{
	open("fx-base");
	tty_stop_tty(t);
	open("fx-base");
	// Raw mode is on while started.
	termios tio;
	ASSERT_EQ(tcgetattr(pty->slave, &tio), 0);
	EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);

	tty_stop_tty(t);
	tty_stop_tty(t);	// a second stop does nothing
	std::string out = pty->read_all();
	// Reset in order, alternate screen left last.
	EXPECT_EQ(out, "\033[1;24r\033[m\033[?1l\033[H\033[2J"
	    "\033[?25h\033[?1049l");
	ASSERT_EQ(tcgetattr(pty->slave, &tio), 0);
	EXPECT_NE(tio.c_lflag & ICANON, 0u);

	// Started again: the modes come back, and only a terminal that says
	// it is an xterm is asked what it is.
	tty_start_tty(t);
	std::string start = take();
	EXPECT_EQ(start.rfind("\033[?1049h\033[?1h\033[H\033[2J", 0), 0u)
	    << start;
	EXPECT_EQ(start.find("\033[c"), std::string::npos);
	open("fx-ax");
	tty_stop_tty(t);
	t->flags &= ~(TTY_HAVEDA | TTY_HAVEDSR);
	tty_start_tty(t);
	start = take();
	EXPECT_NE(start.find("\033[?1000l\033[?1002l\033[?1003l"
	    "\033[?1006l\033[?1005l\033[c\033[1337n"), std::string::npos)
	    << start;
}

TEST_F(TtyOutput, CursorMovesAreTheShortestTheTerminalHas)
{
	struct move_case {
		u_int fx, fy, tx, ty;
		const char *out;
	} cases[] = {
		{ 5, 3, 0, 4, "\r\n" },
		{ 10, 3, 8, 3, "\b\b" },
		{ 10, 3, 9, 3, "\b" },
		{ 10, 3, 11, 3, "\033[C" },
		{ 5, 3, 0, 0, "\033[H" },
		{ 5, 3, 0, 3, "\r" },
		{ 30, 3, 2, 3, "\033[3G" },
		{ 10, 3, 14, 3, "\033[4C" },
		{ 10, 3, 5, 3, "\033[5D" },
		{ 5, 10, 5, 9, "\033[A" },
		{ 5, 10, 5, 11, "\n" },
		{ 5, 10, 5, 7, "\033[3A" },
		{ 5, 10, 5, 2, "\033[3d" },
		{ 5, 3, 20, 9, "\033[10;21H" },
		{ 5, 3, 5, 3, "" },
		{ 5, 3, 200, 3, "\033[74C" },
		// A pending wrap is left by absolute movement.
		{ 80, 3, 0, 4, "\033[5;1H" },
	};
	open("fx-base");
	for (const auto &tc : cases) {
		t->cx = tc.fx;
		t->cy = tc.fy;
		tty_cursor(t, tc.tx, tc.ty);
		EXPECT_EQ(take(), tc.out) << tc.fx << "," << tc.fy << " -> " <<
		    tc.tx << "," << tc.ty;
	}

	// The region is set with the cursor out of a pending wrap first.
	t->cx = 80;
	t->cy = 5;
	tty_region(t, 2, 10);
	EXPECT_EQ(take(), "\033[6;1H\033[3;11r");
	EXPECT_EQ(t->cx, UINT_MAX);
}

TEST_F(TtyOutput, ColoursAreReducedToWhatTheDescriptionAllows)
{
	struct colour_case {
		const char *type;
		int term_flags;	// what the client said it has
		int fg, bg, attr;
		const char *out;
	} cases[] = {
		{ "fx-base", 0, 196 | COLOUR_FLAG_256, 8, 0, "\033[31m" },
		{ "fx-16", 0, 196 | COLOUR_FLAG_256, 8, 0, "\033[91m" },
		{ "fx-base", 0, 94, 8, 0, "\033[34m\033[1m" },
		{ "fx-16", 0, 94, 8, 0, "\033[94m" },
		{ "fx-base", 0, 8, 92, 0, "\033[42m" },
		{ "fx-256", 0, 196 | COLOUR_FLAG_256, 8, 0, "\033[38;5;196m" },
		{ "fx-base", TERM_256COLOURS, 8, 21 | COLOUR_FLAG_256, 0,
		    "\033[48;5;21m" },
		{ "fx-256", 0, 0xff0000 | COLOUR_FLAG_RGB, 8, 0,
		    "\033[38;5;196m" },
		{ "fx-base", 0, 0xff0000 | COLOUR_FLAG_RGB, 8, 0, "\033[31m" },
		{ "fx-rgb", 0, 0x010203 | COLOUR_FLAG_RGB, 8, 0,
		    "\033[38;2;1;2;3m" },
		{ "fx-nosetab", 0, 8, 1, 0, "\033[7m" },
		{ "fx-nosetab", 0, 3, 8, GRID_ATTR_REVERSE, "\033[33m" },
		{ "fx-base", 0, 8, 8, GRID_ATTR_ITALICS | GRID_ATTR_UNDERSCORE,
		    "\033[7m\033[4m" },
	};
	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.type);
		open(tc.type);
		t->term_flags = tc.term_flags;
		grid_cell gc = grid_default_cell;
		gc.fg = tc.fg;
		gc.bg = tc.bg;
		gc.attr = tc.attr;
		tty_attributes(t, &gc, nullptr);
		EXPECT_EQ(take(), tc.out) << std::hex << tc.fg << " " << tc.bg;
	}

	// With default-terminal not "screen", italics are italics.
	open("fx-base");
	options_set_string(global_options, "default-terminal", false,
	    "xterm-256color");
	grid_cell gc = grid_default_cell;
	gc.attr = GRID_ATTR_ITALICS;
	tty_attributes(t, &gc, nullptr);
	EXPECT_EQ(take(), "\033[3m");
}

TEST_F(TtyOutput, OnlyDifferencesAreSent)
{
	open("fx-base");
	grid_cell gc = grid_default_cell;
	gc.fg = 1;
	gc.attr = GRID_ATTR_BRIGHT;
	tty_attributes(t, &gc, nullptr);
	EXPECT_EQ(take(), "\033[31m\033[1m");
	tty_attributes(t, &gc, nullptr);
	EXPECT_EQ(take(), "");
	// Dropping bold needs a reset, then the colour again.
	gc.attr = 0;
	tty_attributes(t, &gc, nullptr);
	EXPECT_EQ(take(), "\033[m\033[31m");
	// Back to the default colour: a reset, since AX is missing.
	tty_attributes(t, &grid_default_cell, nullptr);
	EXPECT_EQ(take(), "\033[m");
	open("fx-ax");
	tty_attributes(t, &gc, nullptr);
	take();
	tty_attributes(t, &grid_default_cell, nullptr);
	EXPECT_EQ(take(), "\033[39m");
}

TEST_F(TtyOutput, EarlyWrapTerminalsSkipTheLastCell)
{
	open("fx-early");
	t->cx = 79;
	t->cy = 23;
	tty_putc(t, 'x');
	EXPECT_EQ(take(), "");
	t->cx = 70;
	tty_putn(t, "0123456789", 10, 10);
	EXPECT_EQ(take(), "012345678");
	open("fx-base");
	t->cx = 79;
	t->cy = 23;
	tty_putc(t, 'x');
	EXPECT_EQ(take(), "x");
	EXPECT_EQ(t->cx, 80u);
}

TEST_F(TtyOutput, ATerminalThatCannotKeepUpIsBlockedThenRedrawn)
{
	// A 10x10 terminal blocks when 801 bytes or more are left after a
	// write.
	int pipefd[2] = { -1, -1 };
	for (size_t over : { 800, 801 }) {
		open("fx-base");
		open_on_pipe(pipefd);

		std::string big(4096 + over, 'x');
		tty_add(t, big.data(), big.size());
		for (int i = 0; i < 5; i++)
			event_base_loop(test_event_base(), EVLOOP_NONBLOCK);
		EXPECT_EQ((t->flags & TTY_BLOCK) != 0, over == 801) << over;
		if (over == 800)
			close(pipefd[0]);
	}
	EXPECT_EQ(evbuffer_get_length(t->out.get()), 0u);
	EXPECT_EQ(c->discarded, 801u);
	// While blocked output is only counted.
	tty_add(t, "twelve bytes", 12);
	EXPECT_EQ(t->discarded, 12u);
	EXPECT_EQ(evbuffer_get_length(t->out.get()), 0u);
	// Fewer than 10 * 10 / 8 + 1 bytes in 100 milliseconds: unblocked
	// when the timer fires, to be redrawn whole.
	ASSERT_TRUE(test_loop_until([&] {
		return (c->flags & CLIENT_REDRAW_ALL) != 0;
	}));
	EXPECT_FALSE(t->flags & TTY_BLOCK);
	EXPECT_EQ(c->discarded, 813u);
	close(pipefd[0]);
}

// A terminal that takes nothing at all is never written to, so never found
// behind after a write: output piling up for it blocks it all the same
// (at sixteen times the size that blocks a slow one), instead of growing
// without bound.
TEST_F(TtyOutput, AStalledTerminalIsBlockedToo)
{
	int pipefd[2] = { -1, -1 };
	open("fx-base");
	open_on_pipe(pipefd, true);

	// Below sixteen times 801 bytes the output waits for the terminal.
	std::string line(100, 'x');
	size_t added = 0;
	while (added + line.size() < 16 * 801) {
		tty_add(t, line.data(), line.size());
		added += line.size();
		event_base_loop(test_event_base(), EVLOOP_NONBLOCK);
	}
	EXPECT_FALSE(t->flags & TTY_BLOCK);
	EXPECT_EQ(evbuffer_get_length(t->out.get()), added);
	tty_add(t, line.data(), line.size());
	EXPECT_TRUE(t->flags & TTY_BLOCK);
	EXPECT_EQ(evbuffer_get_length(t->out.get()), 0u);
	EXPECT_EQ(c->discarded, added + line.size());
	close(pipefd[0]);
}

TEST_F(TtyOutput, AFullTerminalIsWrittenWhenItHasRoomAgain)
{
	open("fx-base");
	pty->read_all();
	// Fill the terminal's side until it takes no more for a while.
	int fd = pty->slave;
	char buf[4096] = {};
	for (int i = 0; i < 20; i++) {
		while (write(fd, buf, sizeof buf) > 0)
			;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	tty_add(t, "hello", 5);
	event_base_loop(test_event_base(), EVLOOP_NONBLOCK);
	std::string seen;
	ASSERT_TRUE(test_loop_until([&] {
		seen += pty->read_all();
		return seen.size() >= 5 && seen.substr(seen.size() - 5) ==
		    "hello";
	}));
}

TEST_F(TtyOutput, PaneRowsAreClippedToTheView)
{
	struct clip_case {
		u_int pane_x, pane_w, ox, sx;
		bool visible;
		u_int i, x, rx;
	} cases[] = {
		{ 10, 20, 15, 15, true, 5, 0, 15 },
		{ 10, 20, 12, 5, true, 2, 0, 5 },
		{ 10, 20, 15, 14, true, 5, 0, 14 },
		{ 10, 20, 15, 15, true, 5, 0, 15 },
		{ 10, 20, 0, 40, true, 0, 10, 20 },
		{ 10, 20, 0, 15, true, 0, 10, 5 },
		{ 10, 20, 30, 10, false, 0, 0, 0 },
		{ 10, 20, 0, 10, false, 0, 0, 0 },
	};
	open("fx-base");
	session *s = new_session("s");
	winlink *wl = new_window(s, 0, 1, 100, 24);
	window_pane *wp = wl->window->active;
	for (const auto &tc : cases) {
		wp->xoff = tc.pane_x;
		window_pane_resize(wp, tc.pane_w, 10);
		tty_ctx ctx = {};
		ctx.wp = wp;
		ctx.xoff = wp->xoff;
		ctx.yoff = 0;
		ctx.bigger = 1;
		ctx.ox = tc.ox;
		ctx.sx = tc.sx;
		ctx.sy = 24;
		u_int i = 0, x = 0, rx = 0, ry = 0;
		bool visible = tty_clamp_line(t, &ctx, 0, 3, tc.pane_w, &i, &x,
		    &rx, &ry);
		SCOPED_TRACE(std::to_string(tc.ox) + "+" + std::to_string(tc.sx));
		EXPECT_EQ(visible, tc.visible);
		if (!visible)
			continue;
		EXPECT_EQ(i, tc.i);
		EXPECT_EQ(x, tc.x);
		EXPECT_EQ(rx, tc.rx);
		EXPECT_EQ(ry, 3u);
	}

	// An area is clipped on both axes: a pane 20x10 at 10,5 seen
	// through a view of 5x4 at 12,7 shows columns 2-6 of rows 2-5.
	wp->yoff = 5;
	window_pane_resize(wp, 20, 10);
	tty_ctx ctx = {};
	ctx.wp = wp;
	ctx.xoff = 10;
	ctx.yoff = 5;
	ctx.bigger = 1;
	ctx.ox = 12;
	ctx.oy = 7;
	ctx.sx = 5;
	ctx.sy = 4;
	u_int i, j, x, y, rx, ry;
	ASSERT_TRUE(tty_clamp_area(t, &ctx, 0, 0, 20, 10, &i, &j, &x, &y, &rx,
	    &ry));
	EXPECT_EQ(std::vector<u_int>({ i, j, x, y, rx, ry }),
	    std::vector<u_int>({ 2, 2, 0, 0, 5, 4 }));
	ctx.ox = 0;
	ctx.oy = 0;
	ctx.sx = 80;
	ctx.sy = 24;
	ASSERT_TRUE(tty_clamp_area(t, &ctx, 3, 1, 4, 2, &i, &j, &x, &y, &rx,
	    &ry));
	EXPECT_EQ(std::vector<u_int>({ i, j, x, y, rx, ry }),
	    std::vector<u_int>({ 0, 0, 13, 6, 4, 2 }));
	ctx.oy = 15;
	EXPECT_FALSE(tty_clamp_area(t, &ctx, 0, 0, 20, 10, &i, &j, &x, &y,
	    &rx, &ry));
}

TEST_F(TtyOutput, TheViewOfALargerWindowFollowsTheCursor)
{
	session *s = new_session("s");
	winlink *wl = new_window(s, 0, 1, 200, 60);
	window_pane *wp = wl->window->active;
	window_pane_resize(wp, 200, 60);
	client cl;
	cl.flags = CLIENT_TERMINAL;
	cl.session = s;
	cl.tty.c = &cl;
	tty_set_size(&cl.tty, 80, 24, 0, 0);
	u_int ox, oy, sx, sy;

	struct view_case {
		u_int cx, cy, ox, oy;
	} cases[] = {
		{ 30, 5, 0, 0 }, { 100, 30, 60, 19 }, { 150, 59, 120, 37 },
	};
	for (const auto &tc : cases) {
		wp->screen->cx = tc.cx;
		wp->screen->cy = tc.cy;
		cl.flags &= ~CLIENT_REDRAW_WINDOW;
		tty_update_client_offset(&cl);
		EXPECT_TRUE(tty_window_offset(&cl.tty, &ox, &oy, &sx, &sy));
		EXPECT_EQ(ox, tc.ox) << tc.cx;
		EXPECT_EQ(oy, tc.oy) << tc.cy;
		EXPECT_EQ(sx, 80u);
		EXPECT_EQ(sy, 23u);	// less the status line
		EXPECT_TRUE(cl.flags & CLIENT_REDRAW_WINDOW);
	}
	// A hidden cursor is not followed; a window that fits is not larger.
	wp->screen->mode &= ~MODE_CURSOR;
	tty_update_client_offset(&cl);
	tty_window_offset(&cl.tty, &ox, &oy, &sx, &sy);
	EXPECT_EQ(ox + oy, 0u);
	tty_set_size(&cl.tty, 200, 61, 0, 0);
	tty_update_client_offset(&cl);
	EXPECT_FALSE(tty_window_offset(&cl.tty, &ox, &oy, &sx, &sy));
	EXPECT_EQ(sx, 200u);
}

// The commands' choices between the terminal's editing capabilities and
// redrawing.
class TtyCommands : public TtyOutput {
protected:
	window_pane *wp = nullptr;
	tty_ctx ctx = {};
	int sessions_made = 0;

	void
	pane(u_int xoff, u_int sx, u_int sy, const char *type = "fx-base")
	{
		open(type);
		std::string name = "s" + std::to_string(sessions_made++);
		session *s = new_session(name.c_str());
		winlink *wl = new_window(s, 0, 1, 80, 24);
		wp = wl->window->active;
		wp->xoff = xoff;
		window_pane_resize(wp, sx, sy);
		ctx = {};
		ctx.wp = wp;
		ctx.xoff = xoff;
		ctx.orlower = sy - 1;
		ctx.sx = 80;
		ctx.sy = 24;
		ctx.bg = 8;
		t->cx = t->cy = UINT_MAX;
	}
};

TEST_F(TtyCommands, EditingCapabilitiesOrRedraw)
{
	// A full-width pane inserts lines with il.
	pane(0, 80, 24);
	ctx.num = 2;
	ctx.ocy = 5;
	tty_cmd_run(tty_cmd::insertline, t, &ctx);
	EXPECT_EQ(take(), "\033[6;1H\033[2L");

	// With the cursor below the region, the lines move to the bottom of
	// the pane: the terminal is given the whole pane as its region.
	pane(0, 80, 20);
	ctx.num = 1;
	ctx.ocy = 15;
	ctx.orupper = 5;
	ctx.orlower = 10;
	tty_cmd_run(tty_cmd::deleteline, t, &ctx);
	EXPECT_EQ(take(), "\033[1;1H\033[1;20r\033[16;1H\033[1M");

	// One that is not full width redraws the rows of its region.
	pane(0, 40, 24);
	ctx.num = 1;
	ctx.ocy = 5;
	ctx.orupper = 5;
	ctx.orlower = 10;
	tty_cmd_run(tty_cmd::insertline, t, &ctx);
	std::string out = take();
	EXPECT_EQ(out.find("\033[1L"), std::string::npos);
	EXPECT_NE(out.find("\033[6;40H\033[1K"), std::string::npos) << out;
	EXPECT_FALSE(wp->flags & PANE_REDRAW);

	// A scroll of half the pane or more is left to a whole redraw.
	pane(0, 40, 24);
	ctx.num = 1;
	ctx.orupper = 0;
	ctx.orlower = 12;
	tty_cmd_run(tty_cmd::scrollup, t, &ctx);
	EXPECT_TRUE(wp->flags & PANE_REDRAW);
	EXPECT_EQ(take(), "");
	pane(0, 40, 24);
	ctx.num = 1;
	ctx.orupper = 0;
	ctx.orlower = 11;
	tty_cmd_run(tty_cmd::scrollup, t, &ctx);
	EXPECT_FALSE(wp->flags & PANE_REDRAW);
	EXPECT_NE(take(), "");

	// A full-width pane scrolls by line feeds at the region's bottom.
	pane(0, 80, 24);
	ctx.num = 1;
	tty_cmd_run(tty_cmd::scrollup, t, &ctx);
	EXPECT_EQ(take(), "\033[24;1H\n");
	ctx.num = 3;
	tty_cmd_run(tty_cmd::scrollup, t, &ctx);
	EXPECT_EQ(take(), "\033[3S");

	// A reverse index off the region's top row sends nothing.
	pane(0, 80, 24);
	ctx.ocy = 4;
	tty_cmd_run(tty_cmd::reverseindex, t, &ctx);
	EXPECT_EQ(take(), "");
	ctx.ocy = 0;
	tty_cmd_run(tty_cmd::reverseindex, t, &ctx);
	EXPECT_EQ(take(), "\033[1;1H\033M");
}

TEST_F(TtyCommands, APaneAskingForTheSameLookCostsNothing)
{
	pane(0, 80, 24);
	grid_cell gc = grid_default_cell;
	gc.fg = 3;
	tty_attributes(t, &gc, wp);
	EXPECT_EQ(take(), "\033[33m");
	// (Setting it reset the terminal, which forgets the last request.)
	tty_attributes(t, &gc, wp);
	EXPECT_EQ(take(), "");
	// The terminal was changed behind the pane's back: the same request
	// from the same pane is still skipped.
	t->cell.fg = 8;
	tty_attributes(t, &gc, wp);
	EXPECT_EQ(take(), "");
	for (int *field : { &gc.fg, &gc.bg }) {
		*field = 4;
		tty_attributes(t, &gc, wp);
		EXPECT_NE(take(), "");
	}
	gc.attr = GRID_ATTR_BLINK;
	tty_attributes(t, &gc, wp);
	EXPECT_EQ(take(), "\033[5m");
	// Another pane asks afresh.
	tty_attributes(t, &gc, nullptr);
	EXPECT_EQ(take(), "");
}

TEST_F(TtyCommands, ErasesUseTheCheapestWay)
{
	pane(0, 80, 24);
	tty_cmd_run(tty_cmd::clearscreen, t, &ctx);
	EXPECT_EQ(take(), "\033[1;1H\033[J");

	// A rectangle fill for a coloured erase that does not reach the
	// bottom, where the terminal has it.
	pane(0, 80, 24);
	tty_set_type(t, TERM_DECFRA);
	take();
	ctx.bg = 1;
	ctx.ocy = 5;
	ctx.ocx = 10;
	tty_cmd_run(tty_cmd::clearstartofscreen, t, &ctx);
	EXPECT_EQ(take(), "\033[41m\033[32;1;1;5;80$x\033[6;11H\033[1K");

	// Without bce a coloured erase is written as spaces.
	pane(0, 80, 24, "fx-nobce");
	ctx.bg = 2;
	ctx.ocx = 75;
	tty_cmd_run(tty_cmd::clearendofline, t, &ctx);
	EXPECT_EQ(take(), "\033[42m\033[1;76H     ");

	// Part of a line in a pane to the right: erase characters.
	pane(41, 39, 24);
	ctx.ocy = 2;
	tty_cmd_run(tty_cmd::clearline, t, &ctx);
	EXPECT_EQ(take(), "\033[3;42H\033[K");
	pane(10, 39, 24);
	ctx.ocy = 2;
	tty_cmd_run(tty_cmd::clearline, t, &ctx);
	EXPECT_EQ(take(), "\033[3;11H\033[39X");
}

TEST_F(TtyCommands, TextAndWraps)
{
	pane(0, 80, 24);
	grid_cell gc = grid_default_cell;
	gc.fg = 2;
	ctx.cell = &gc;
	ctx.ptr = "hello";
	ctx.num = 5;
	ctx.ocx = 3;
	ctx.ocy = 1;
	tty_cmd_run(tty_cmd::cells, t, &ctx);
	EXPECT_EQ(take(), "\033[2;4H\033[32mhello");

	// A run that continues the line the terminal just wrapped onto is
	// written where the cursor already is.
	t->cx = 80;
	t->cy = 1;
	ctx.ocx = 0;
	ctx.ocy = 2;
	ctx.wrapped = 1;
	tty_cmd_run(tty_cmd::cells, t, &ctx);
	EXPECT_EQ(take(), "hello");

	// Wide characters count their columns.
	ctx.wrapped = 0;
	ctx.ptr = "a\346\274\242b";
	ctx.num = 5;
	tty_cmd_run(tty_cmd::cells, t, &ctx);
	EXPECT_EQ(take(), "\ra\346\274\242b");
	EXPECT_EQ(t->cx, 4u);

	// The clipboard goes base64-encoded through Ms.
	pane(0, 80, 24, "fx-ax");
	tty_cmd_run(tty_cmd::setselection, t, &ctx);
	EXPECT_EQ(take(), "");
	options_entry *o = options_get_only(global_options,
	    "terminal-overrides");
	options_array_clear(o);
	std::string cause;
	options_array_set(o, 0, "fx-*:Ms=\\E]52;%p1%s;%p2%s\\007", false,
	    &cause);
	pane(0, 80, 24, "fx-ax");
	ctx.ptr = "hi!";
	ctx.num = 3;
	tty_cmd_run(tty_cmd::setselection, t, &ctx);
	EXPECT_EQ(take(), "\033]52;;aGkh\007");
}

// A write error other than a full terminal ends the client.
using TtyClient = CommandWorld;

TEST_F(TtyClient, ALostTerminalEndsTheClient)
{
	make_session("s");
	client *c = attached_client("/dev/pts/9", "s");
	ASSERT_NE(c->tty.term, nullptr);
	test_loop_turns();
	c->references++;	// kept to look at once the server lets it go
	ptys.front().reset();	// the user's side goes away
	tty_add(&c->tty, "x", 1);
	EXPECT_TRUE(test_loop_until([c] {
		return (c->flags & CLIENT_DEAD) != 0;
	}));
	EXPECT_EQ(c->tty.fd, -1);
	// The server has lost it: the world forgets it the same way.
	added.erase(std::find(added.begin(), added.end(), c));
	delete fars[c];
	fars.erase(c);
	server_client_unref(c);
}

}

namespace {

// The copy of everything drawn is readable by its owner only and never
// written through a link.
TEST(TtyLog, OutputLogIsPrivateAndFollowsNoLink)
{
	char dir[] = "/tmp/ferl-ttylog-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	char old[4096];
	ASSERT_NE(getcwd(old, sizeof old), nullptr);
	ASSERT_EQ(chdir(dir), 0);
	std::string name = "ferl-out-" + std::to_string(getpid()) + ".log";

	tty_create_log();
	ASSERT_NE(tty_log_fd, -1);
	struct stat sb;
	ASSERT_EQ(fstat(tty_log_fd, &sb), 0);
	EXPECT_EQ(sb.st_mode & 0777, 0600u);
	close(tty_log_fd);
	tty_log_fd = -1;

	unlink(name.c_str());
	ASSERT_EQ(symlink("elsewhere", name.c_str()), 0);
	tty_create_log();
	EXPECT_EQ(tty_log_fd, -1);
	EXPECT_NE(access("elsewhere", F_OK), 0);

	unlink(name.c_str());
	EXPECT_EQ(chdir(old), 0);
	rmdir(dir);
}

}
