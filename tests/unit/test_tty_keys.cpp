// Terminal input: bytes from a client's terminal to keys, fed in every
// chunking (so a sequence split anywhere still makes the same keys), with
// the escape delay, replies and mouse reports; and the classification of
// mouse reports into mouse keys as one table.
#include "log_capture.h"
#include "object_world.h"
#include "tty_fixture.h"

#include "commands/cmd_queue.h"
#include "commands/key_string.h"
#include "server/options.h"
#include "server/paste.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "terminal/tty.h"
#include "terminal/tty_keys.h"

#include <event2/event.h>

#include <string>
#include <vector>

namespace {

// A description with keys of its own, compiled beside the fixture ones.
const char *tty_keys_fixture_source = R"(
fx-keys|fixture terminal with keys,
	kf1=\EOP, kf5=\E[15~, kLFT5=\E[1;5D, kcbt=\E[Z, use=fx-base,
)";

class TtyKeys : public ObjectWorld {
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
		std::string src = tty_fixture_dir + "/keys.src";
		FILE *f = fopen(src.c_str(), "w");
		ASSERT_NE(f, nullptr);
		fputs(tty_keys_fixture_source, f);
		fclose(f);
		std::string cmd = "TERMINFO=" + tty_fixture_dir + " tic -x -o " +
		    tty_fixture_dir + " " + src + " 2>/dev/null";
		ASSERT_EQ(system(cmd.c_str()), 0);
		// No real delay: the tests fire the escape timer themselves.
		options_set_number(global_options, "escape-time", 10000);
		open_tty();
	}

	void
	TearDown() override
	{
		if (c != nullptr) {
			cmdq_flush(c->queue);
			tty_free(&c->tty);
			delete c;
		}
		pty.reset();
		ObjectWorld::TearDown();
	}

	void
	open_tty(const char *type = "fx-keys")
	{
		pty = std::make_unique<tty_fixture_pty>();
		c = new client;
		c->name = "test";
		c->queue = cmdq_new();
		c->session = new_session("keys");
		t = &c->tty;
		ASSERT_EQ(tty_init(t, c, pty->slave, type), 0);
		std::string cause;
		ASSERT_EQ(tty_open(t, &cause), 0) << cause;
		// Replies are looked for until the start timer says otherwise.
		t->flags &= ~(TTY_HAVEDA | TTY_HAVEDSR);
		t->tio.c_cc[VERASE] = 0x7f;
	}

	void
	feed(std::string_view bytes)
	{
		evbuffer_add(t->in.get(), bytes.data(), bytes.size());
		while (tty_keys_next(t))
			;
	}

	// The escape delay runs out.
	void
	expire()
	{
		if (!(t->flags & TTY_KEYTIMER))
			return;
		evtimer_del(t->key_timer.get());
		event_active(t->key_timer.get(), EV_TIMEOUT, 0);
		event_base_loop(proc_event_base(), EVLOOP_NONBLOCK);
	}

	// The keys delivered so far, by name, taken.
	std::vector<std::string>
	keys(std::vector<mouse_event> *mice = nullptr)
	{
		std::vector<std::string> out;
		for (auto &ev : c->pending_keys) {
			out.push_back(key_string_lookup_key(ev->key));
			if (mice != nullptr)
				mice->push_back(ev->m);
		}
		cmdq_flush(c->queue);
		c->pending_keys.clear();
		return out;
	}
};

struct key_case {
	const char *bytes;
	std::vector<std::string> keys;
	bool expire;	// the escape delay runs out at the end
};

TEST_F(TtyKeys, BytesToKeysInEveryChunking)
{
	const key_case cases[] = {
		{ "\033[1;5A", { "C-Up" }, false },
		{ "\033\033[1;3A", { "Escape", "M-Up" }, false },
		{ "\033", { "Escape" }, true },
		{ "\033x", { "M-x" }, false },
		{ "ab", { "a", "b" }, false },
		{ "\303\251", { "é" }, false },
		{ "\033OP", { "F1" }, false },		// from the description
		{ "\033[1;5D", { "C-Left" }, false },
		{ "\033[Z", { "BTab" }, false },
		{ "\033[15~", { "F5" }, false },
		{ "\033[5^", { "C-PPage" }, false },
		{ "\033[200~x\033[201~", { "PasteStart", "x", "PasteEnd" },
		    false },
		{ "\033[<0;10;5M", { "Mouse" }, false },
		{ "\033[<64;10;5m", {}, false },	// wheel release: dropped
		{ "\033[M !!", { "Mouse" }, false },
		{ "\033[?64;1;2c", {}, false },		// device attributes
		{ "\033[?1;2cz", { "z" }, false },
		{ "\033]52;c;YWJj\007", {}, false },	// clipboard
		{ "\x7f", { "BSpace" }, false },		// VERASE
		{ "\033\x7f", { "M-BSpace" }, false },
		{ "\033[", { "M-[" }, true },
	};
	for (const auto &kc : cases) {
		std::string all = kc.bytes;
		// Every way of cutting the bytes into up to three chunks.
		for (size_t i = 0; i <= all.size(); i++) {
			for (size_t j = i; j <= all.size(); j++) {
				t->flags &= ~(TTY_HAVEDA | TTY_HAVEDSR);
				feed(all.substr(0, i));
				feed(all.substr(i, j - i));
				feed(all.substr(j));
				if (kc.expire)
					expire();
				EXPECT_EQ(keys(), kc.keys) << kc.bytes << " cut at "
				    << i << "," << j;
				EXPECT_EQ(evbuffer_get_length(t->in.get()), 0u)
				    << kc.bytes;
			}
		}
	}
}

TEST_F(TtyKeys, MouseReportsRepliesAndUserKeys)
{
	std::vector<mouse_event> mice;
	feed("\033[<0;10;5M");
	ASSERT_EQ(keys(&mice), std::vector<std::string>{ "Mouse" });
	EXPECT_EQ(mice[0].x, 9u);
	EXPECT_EQ(mice[0].y, 4u);
	EXPECT_EQ(mice[0].b, 0u);
	EXPECT_EQ(mice[0].sgr_type, (u_int)'M');

	// A release keeps the position and sets the low button bits; the last
	// values are the report before.
	mice.clear();
	feed("\033[<0;12;6m");
	ASSERT_EQ(keys(&mice).size(), 1u);
	EXPECT_EQ(mice[0].b, 3u);
	EXPECT_EQ(mice[0].lx, 9u);
	EXPECT_EQ(mice[0].ly, 4u);

	// X10: byte 32 is button 0, 33 is position 0.
	mice.clear();
	feed("\033[M !!");
	ASSERT_EQ(keys(&mice).size(), 1u);
	EXPECT_EQ(mice[0].x, 0u);
	EXPECT_EQ(mice[0].y, 0u);
	EXPECT_EQ(mice[0].sgr_type, (u_int)' ');

	// A position of 0 is not a mouse report: it falls apart into keys.
	feed("\033[<0;0;5M");
	EXPECT_NE(keys(), std::vector<std::string>{ "Mouse" });

	// Device attributes: 64 brings margins and rectangle fill.
	t->flags &= ~TTY_HAVEDA;
	t->term_flags = 0;
	feed("\033[?1;2c");
	EXPECT_EQ(t->term_flags & (TERM_DECSLRM | TERM_DECFRA), 0);
	EXPECT_TRUE(t->flags & TTY_HAVEDA);
	t->flags &= ~TTY_HAVEDA;
	feed("\033[?64;1;2c");
	EXPECT_EQ(t->term_flags & (TERM_DECSLRM | TERM_DECFRA),
	    TERM_DECSLRM | TERM_DECFRA);
	// The terminal model each reply names.
	const std::pair<const char *, tty_model> models[] = {
		{ "\033[?1;2c", tty_model::vt100 },
		{ "\033[?1;0c", tty_model::vt101 },
		{ "\033[?1;7c", tty_model::unknown },
		{ "\033[?6c", tty_model::vt102 },
		{ "\033[?62;1;6c", tty_model::vt220 },
		{ "\033[?63;1c", tty_model::vt320 },
		{ "\033[?64;1;2c", tty_model::vt420 },
		{ "\033[?65;1c", tty_model::unknown },
	};
	for (const auto &[reply, model] : models) {
		t->flags &= ~TTY_HAVEDA;
		feed(reply);
		EXPECT_EQ(t->model, model) << reply + 1;
	}
	// Once answered, the same bytes are keys.
	feed("\033[?1c");
	EXPECT_FALSE(keys().empty());

	// Clipboard replies become buffers, ended by BEL or ESC backslash;
	// what follows stays input.
	feed("\033]52;c;YWJj\007");
	ASSERT_NE(paste_get_top(nullptr), nullptr);
	EXPECT_EQ(paste_get_top(nullptr)->data, "abc");
	feed("\033]52;c;ZGVm\033\\q");
	EXPECT_EQ(paste_get_top(nullptr)->data, "def");
	EXPECT_EQ(keys(), std::vector<std::string>{ "q" });

	// user-keys items are User keys by index.
	options_array_set(options_get(global_options, "user-keys"), 3,
	    "\033[99~", false, nullptr);
	tty_keys_build(t);
	feed("\033[99~");
	EXPECT_EQ(keys(), std::vector<std::string>{ "User3" });
}

TEST_F(TtyKeys, AnEscapeDelayTakenOnceDoesNotCutTheNextSequence)
{
	// An escape wait ended by a reply must not leave the next split
	// sequence to be taken as expired.
	feed("\033");
	feed("[?1c");
	expire();
	feed("\033[1;");
	EXPECT_TRUE(keys().empty());
	feed("5A");
	EXPECT_EQ(keys(), std::vector<std::string>{ "C-Up" });
}

TEST_F(TtyKeys, TypedTextAndClipboardStayOutOfTheLog)
{
	std::string text = log_capture("server", [&] {
		feed("hunter2\033[15~\033[200~qz\033[201~\033x");
		feed("\033]52;c;czNjcjN0\007");	// "s3cr3t"
		EXPECT_EQ(keys().size(), 13u);
	});
	ASSERT_NE(text, "");
	EXPECT_NE(text.find("complete key F5\n"), std::string::npos) << text;
	EXPECT_NE(text.find("complete key key (2 bytes)\n"),
	    std::string::npos) << text;
	EXPECT_NE(text.find("tty_keys_clipboard: 6 bytes"), std::string::npos);
	// Neither the text nor its codes.
	for (const char *secret : { "hunter", "qz", "s3cr3t", "czNj", "0x68\n",
	    "0x71\n", "0x200000000078\n" })
		EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

// Mouse classification.
struct mouse_case {
	const char *what;
	u_int b, lb, x, y, lx, ly;
	u_int sgr_type, sgr_b;
	uint32_t click_flags;
	u_int click_button;
	int drag_flag;
	bool drag_update;
	key_mouse_place where;
	const char *key;	// null: no key
	int drag_flag_after;
	uint32_t click_flags_after;
};

TEST(MouseClassify, ReportsToKeys)
{
	using P = key_mouse_place;
	const uint32_t DBL = CLIENT_DOUBLE_CLICK, TRP = CLIENT_TRIPLE_CLICK;
	const mouse_case cases[] = {
		{ "down", 0, 3, 5, 5, 5, 5, 'M', 0, 0, 0, 0, false, P::pane,
		    "MouseDown1Pane", 0, DBL },
		{ "second down: double", 0, 3, 5, 5, 5, 5, 'M', 0, DBL, 0, 0,
		    false, P::pane, "DoubleClick1Pane", 0, TRP },
		{ "third down: triple", 0, 3, 5, 5, 5, 5, 'M', 0, TRP, 0, 0,
		    false, P::pane, "TripleClick1Pane", 0, 0 },
		{ "other button: plain down", 2, 3, 5, 5, 5, 5, 'M', 2, DBL, 0,
		    0, false, P::pane, "MouseDown3Pane", 0, DBL },
		{ "up takes the pressed button", 3, 1, 5, 5, 5, 5, 'm', 1, 0,
		    0, 0, false, P::status_default, "MouseUp2StatusDefault", 0,
		    0 },
		{ "up with Meta from the press", 3, 8, 5, 5, 5, 5, 'm', 8, 0, 0,
		    0, false, P::pane, "M-MouseUp1Pane", 0, 0 },
		{ "drag start", 32, 0, 6, 5, 5, 5, 'M', 32, 0, 0, 0, false,
		    P::border, "MouseDrag1Border", 1, 0 },
		{ "drag to a follower", 32, 0, 6, 5, 5, 5, 'M', 32, 0, 0, 0,
		    true, P::pane, "Dragging", 1, 0 },
		{ "drag step in place", 32, 32, 5, 5, 5, 5, 'M', 32, 0, 0, 1,
		    false, P::pane, nullptr, 1, 0 },
		{ "drag end", 3, 32, 5, 5, 5, 5, 'm', 32, 0, 0, 1, false,
		    P::border, "MouseDragEnd1Border", 0, 0 },
		{ "drag end of button 3", 3, 34, 5, 5, 5, 5, 'm', 34, 0, 0, 3,
		    false, P::pane, "MouseDragEnd3Pane", 0, 0 },
		{ "wheel keeps the drag", 64, 32, 5, 5, 5, 5, 'M', 64, 0, 0, 1,
		    false, P::pane, "WheelUpPane", 1, 0 },
		{ "wheel down", 65, 0, 5, 5, 5, 5, 'M', 65, 0, 0, 0, false,
		    P::status, "WheelDownStatus", 0, 0 },
		{ "SGR move", 35, 0, 5, 5, 5, 5, 'M', 35, 0, 0, 0, false,
		    P::pane, "MouseMovePane", 0, 0 },
		{ "X10 move", 35, 3, 5, 5, 5, 5, ' ', 0, 0, 0, 0, false,
		    P::status_left, "MouseMoveStatusLeft", 0, 0 },
		{ "Ctrl and Shift", 20, 3, 5, 5, 5, 5, 'M', 20, 0, 0, 0, false,
		    P::pane, "C-S-MouseDown1Pane", 0, DBL },
	};
	for (const auto &mc : cases) {
		mouse_event m;
		m.b = mc.b;
		m.lb = mc.lb;
		m.x = mc.x;
		m.y = mc.y;
		m.lx = mc.lx;
		m.ly = mc.ly;
		m.sgr_type = mc.sgr_type;
		m.sgr_b = mc.sgr_b;
		mouse_classify_state st;
		st.click_flags = mc.click_flags;
		st.click_button = mc.click_button;
		st.drag_flag = mc.drag_flag;
		st.drag_update = mc.drag_update;

		u_int x, y, b;
		mouse_type type = server_client_mouse_type(m, &st, &x, &y, &b);
		key_code key = server_client_mouse_key(type, mc.where, b, &st);
		if (mc.key == nullptr)
			EXPECT_EQ(key, KEYCODE_UNKNOWN) << mc.what;
		else
			EXPECT_EQ(key_string_lookup_key(key), mc.key) << mc.what;
		EXPECT_EQ(st.drag_flag, mc.drag_flag_after) << mc.what;
		EXPECT_EQ(st.click_flags, mc.click_flags_after) << mc.what;
	}
}

} // namespace
