// Window sizing from the attached clients: which clients count, the size
// of a new window, recomputing windows, and resizing one with its layout.
#include "layout_world.h"

#include "server/resize.h"
#include "server/server_client.h"
#include "server/xmalloc.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <list>

class WindowSizing : public LayoutWorld {
protected:
	std::list<client> test_clients;

	void
	TearDown() override
	{
		forget_clients();
		LayoutWorld::TearDown();
	}

	// A client on session cs with a terminal of sx by sy, on the
	// server's list.
	client *
	sized_client(session *cs, u_int sx, u_int sy, uint32_t flags = 0,
	    u_int xpixel = 0, u_int ypixel = 0)
	{
		client &c = test_clients.emplace_back();
		c.session = cs;
		c.flags = flags;
		tty_set_size(&c.tty, sx, sy, xpixel, ypixel);
		add_client(&c);
		return &c;
	}

	void
	forget_clients()
	{
		remove_clients();
		test_clients.clear();
	}

	// Links w into another session as its current window.
	void
	link(session *other, window *w)
	{
		std::string cause;
		winlink *wl = session_attach(other, w, -1, &cause);
		ASSERT_NE(wl, nullptr) << cause;
		session_set_current(other, wl);
	}

	static std::string
	size(window *w)
	{
		return std::to_string(w->sx) + "x" + std::to_string(w->sy);
	}
};

TEST_F(WindowSizing, DefaultSizeOption)
{
	struct {
		const char *value;
		u_int sx, sy;
	} cases[] = {
		{ "120x40", 120, 40 },
		{ "300x0", 300, 1 },
		{ "20000x50", 10000, 50 },
		{ "x", 80, 24 },
		{ "junk", 80, 24 },
		{ "100", 80, 24 },
	};
	for (const auto &c : cases) {
		options_set_string(s->options, "default-size", false, "%s",
		    c.value);
		u_int sx, sy, xpixel, ypixel;
		default_window_size(nullptr, s, nullptr, &sx, &sy, &xpixel,
		    &ypixel, WINDOW_SIZE_MANUAL);
		EXPECT_EQ(sx, c.sx) << c.value;
		EXPECT_EQ(sy, c.sy) << c.value;

		// Latest with no client to ask falls back to it too.
		default_window_size(nullptr, s, nullptr, &sx, &sy, &xpixel,
		    &ypixel, -1);
		EXPECT_EQ(sx, c.sx) << c.value;
	}
}

TEST_F(WindowSizing, DefaultSizeFromClients)
{
	session *other = new_session("other");
	client *a = sized_client(s, 100, 30, 0, 10, 20);
	client *b = sized_client(s, 120, 20, 0, 12, 18);
	sized_client(other, 300, 90);
	client *gone = sized_client(s, 200, 80, CLIENT_SUSPENDED);

	struct {
		int type;
		client *c;
		u_int sx, sy, xpixel, ypixel;
	} cases[] = {
		// Status lines take a row; pixels come from a client whose
		// cells are larger both ways.
		{ WINDOW_SIZE_LARGEST, nullptr, 120, 29, 10, 20 },
		{ WINDOW_SIZE_SMALLEST, nullptr, 100, 19, 10, 20 },
		{ WINDOW_SIZE_LATEST, b, 120, 19, 12, 18 },
		{ WINDOW_SIZE_LATEST, gone, 80, 24, 0, 0 },
		{ WINDOW_SIZE_MANUAL, a, 80, 24, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.type);
		u_int sx, sy, xpixel, ypixel;
		default_window_size(c.c, s, nullptr, &sx, &sy, &xpixel, &ypixel,
		    c.type);
		EXPECT_EQ(sx, c.sx);
		EXPECT_EQ(sy, c.sy);
		EXPECT_EQ(xpixel, c.xpixel);
		EXPECT_EQ(ypixel, c.ypixel);
	}
}

TEST_F(WindowSizing, WhichClientsCount)
{
	session *bare = new_session("bare");
	struct {
		uint32_t flags;
		bool ignored;
	} alone[] = {
		{ 0, false },
		{ CLIENT_DEAD, true },
		{ CLIENT_SUSPENDED, true },
		{ CLIENT_DETACHING, true },
		{ CLIENT_READONLY, false },	// the only one
		{ CLIENT_CONTROL, true },	// no size set yet
		{ CLIENT_CONTROL | CLIENT_SIZE_SET, false },
	};
	for (const auto &c : alone) {
		forget_clients();
		EXPECT_EQ(ignore_client_size(sized_client(bare, 80, 24, c.flags)),
		    c.ignored) << c.flags;
	}
	forget_clients();
	EXPECT_TRUE(ignore_client_size(sized_client(nullptr, 80, 24)));

	// A read-only client gives way to a normal one, but not to one that
	// is going.
	forget_clients();
	client *ro = sized_client(bare, 80, 24, CLIENT_READONLY);
	sized_client(bare, 80, 24, CLIENT_DETACHING);
	sized_client(nullptr, 80, 24);
	EXPECT_FALSE(ignore_client_size(ro));
	sized_client(bare, 80, 24);
	EXPECT_TRUE(ignore_client_size(ro));
}

TEST_F(WindowSizing, RecalculateByWindowSize)
{
	window *w = layout_window(80, 24, 2, layout_type::LEFTRIGHT);
	session *other = new_session("other");
	client *c1 = sized_client(s, 100, 30);
	client *c2 = sized_client(s, 70, 20);
	sized_client(other, 200, 60);

	struct {
		int type;
		client *latest;
		const char *size;
	} cases[] = {
		{ WINDOW_SIZE_LARGEST, nullptr, "100x29" },
		{ WINDOW_SIZE_SMALLEST, nullptr, "70x19" },
		// Two clients show it: the one that used it last decides.
		{ WINDOW_SIZE_LATEST, c1, "100x29" },
		{ WINDOW_SIZE_LATEST, c2, "70x19" },
		{ WINDOW_SIZE_MANUAL, c1, "70x19" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.type);
		options_set_number(w->options, "window-size", c.type);
		w->latest = c.latest;
		recalculate_sizes();
		EXPECT_EQ(size(w), c.size);
		EXPECT_EQ(w->layout_root->sx, w->sx);
		EXPECT_EQ(w->layout_root->sy, w->sy);
		EXPECT_TRUE(layout_valid(w));
	}

	// One client on it: its size, whatever the latest or other sessions.
	options_set_number(w->options, "window-size", WINDOW_SIZE_LATEST);
	c1->flags |= CLIENT_DEAD;
	w->latest = c1;
	recalculate_sizes();
	EXPECT_EQ(size(w), "70x19");
}

TEST_F(WindowSizing, ReadOnlyAndControlClients)
{
	window *w = layout_window(80, 24);
	options_set_number(w->options, "window-size", WINDOW_SIZE_LARGEST);
	client *ro = sized_client(s, 150, 50, CLIENT_READONLY);
	client *normal = sized_client(s, 90, 30);
	client *control = sized_client(s, 200, 70, CLIENT_CONTROL);

	recalculate_sizes();
	EXPECT_EQ(size(w), "90x29");

	control->flags |= CLIENT_SIZE_SET;
	recalculate_sizes();
	EXPECT_EQ(size(w), "200x70");	// control clients show no status

	control->flags |= CLIENT_DEAD;
	normal->flags |= CLIENT_DEAD;
	recalculate_sizes();
	EXPECT_EQ(size(w), "150x49");
	(void)ro;
}

TEST_F(WindowSizing, AggressiveResizeCountsOnlyCurrentWindows)
{
	window *first = layout_window(80, 24);
	window *w = layout_window(80, 24);
	ASSERT_NE(s->curw->window, w);
	session *other = new_session("other");
	link(other, w);
	options_set_number(w->options, "window-size", WINDOW_SIZE_LARGEST);
	sized_client(s, 150, 50);
	sized_client(other, 60, 20);

	recalculate_sizes();
	EXPECT_EQ(size(w), "150x49");
	options_set_number(w->options, "aggressive-resize", 1);
	recalculate_sizes();
	EXPECT_EQ(size(w), "60x19");
	(void)first;
}

TEST_F(WindowSizing, StatusOffAndAttachedCounts)
{
	session *other = new_session("other");
	options_set_number(s->options, "status", 2);	// two lines
	client *tiny = sized_client(s, 80, 2);
	client *normal = sized_client(s, 80, 24, CLIENT_STATUS_OFF);
	client *control = sized_client(s, 80, 24,
	    CLIENT_CONTROL | CLIENT_SIZE_SET);
	sized_client(s, 80, 24, CLIENT_SUSPENDED);
	sized_client(other, 80, 24, CLIENT_READONLY);

	recalculate_sizes();
	EXPECT_TRUE(tiny->flags & CLIENT_STATUS_OFF);
	EXPECT_FALSE(normal->flags & CLIENT_STATUS_OFF);
	EXPECT_TRUE(control->flags & CLIENT_STATUS_OFF);
	EXPECT_EQ(s->attached, 3u);
	EXPECT_EQ(other->attached, 1u);
}

TEST_F(WindowSizing, ResizeUnderAZoomedPane)
{
	window *w = layout_window(80, 24, 2, layout_type::LEFTRIGHT);
	window_pane *zoomed = w->panes[1];
	ASSERT_EQ(window_zoom(zoomed), 0);

	resize_window(w, 100, 30, -1, -1);
	EXPECT_TRUE(w->flags & WINDOW_ZOOMED);
	EXPECT_EQ(size(w), "100x30");
	EXPECT_EQ(zoomed->sx, 100u);
	EXPECT_EQ(zoomed->sy, 30u);

	window_unzoom(w);
	EXPECT_EQ(layout_geometry(w), "50x30@0,0 49x30@51,0");
	EXPECT_TRUE(layout_valid(w));
}

TEST_F(WindowSizing, WindowKeepsALayoutThatCannotShrink)
{
	// Five panes side by side need nine columns.
	window *w = layout_window(80, 24, 5, layout_type::LEFTRIGHT);
	options_set_number(w->options, "window-size", WINDOW_SIZE_LARGEST);
	sized_client(s, 6, 10);
	recalculate_sizes();
	EXPECT_EQ(size(w), "9x9");
	EXPECT_TRUE(layout_valid(w));

	// And the limits of any window.
	resize_window(w, 0, 20000, -1, -1);
	EXPECT_EQ(size(w), "9x10000");
}

// A client terminal's size is read from the terminal; an unreadable size or
// a zero dimension gives 80 x 24.
TEST(ClientTerminalSize, ReadFromTheTerminal)
{
	struct terminal_size_case {
		unsigned short col, row, xpixel, ypixel;
		const char *want;
	};
	const terminal_size_case cases[] = {
		{ 100, 30, 1000, 600, "100x30 10x20" },
		{ 120, 40, 0, 0, "120x40 0x0" },
		{ 100, 0, 1000, 600, "80x24 0x0" },
		{ 0, 30, 0, 0, "80x24 0x0" },
	};
	client c;
	tty *t = &c.tty;
	for (const terminal_size_case &tc : cases) {
		t->fd = posix_openpt(O_RDWR | O_NOCTTY);
		ASSERT_NE(t->fd, -1);
		winsize ws = { tc.row, tc.col, tc.xpixel, tc.ypixel };
		ASSERT_EQ(ioctl(t->fd, TIOCSWINSZ, &ws), 0);
		tty_resize(t);
		EXPECT_EQ(xstrformat("%ux%u %ux%u", t->sx, t->sy, t->xpixel,
		    t->ypixel), tc.want);
		close(t->fd);
	}

	t->fd = -1;
	tty_resize(t);
	EXPECT_EQ(xstrformat("%ux%u %ux%u", t->sx, t->sy, t->xpixel,
	    t->ypixel), "80x24 0x0");
}
