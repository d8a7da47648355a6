#include "commands/cmd_mouse.h"
#include "commands/key_string.h"
#include "server/window_pane.h"
#include "terminal/input_pane.h"
#include "terminal/input_keys.h"
#include "terminal/mouse_event.h"
#include "terminal/screen.h"
#include "terminal/xterm_keys.h"

#include <gtest/gtest.h>

#include <clocale>

class InputKeys : public testing::Test {
protected:
	static void SetUpTestSuite() { setlocale(LC_CTYPE, "C.UTF-8"); }
};

// What each key writes under each pane mode: the table the encoder must
// honour. A null result means the key cannot be encoded.
TEST_F(InputKeys, KeysPerPaneMode)
{
	constexpr int NONE = 0, CURSOR = MODE_KEYPAD_CURSOR, KEYPAD = MODE_KEYPAD;
	auto K = [](const char *name) {
		key_code key = key_string_lookup_string(name);
		EXPECT_NE(key, KEYCODE_UNKNOWN) << name;
		return key;
	};
	struct {
		key_code key;
		int mode;
		bool xterm_keys;
		const char *bytes;
	} cases[] = {
		{ K("a"), NONE, false, "a" },
		{ K("M-a"), NONE, false, "\033a" },
		{ K("C-a"), NONE, false, "\001" },
		{ K("é"), NONE, false, "\xc3\xa9" },
		{ K("M-é"), NONE, false, "\033\xc3\xa9" },
		{ K("Enter"), NONE, false, "\r" },
		{ K("Escape"), NONE, false, "\033" },

		// Cursor keys: application mode swaps plain and control forms.
		{ K("Up"), NONE, false, "\033[A" },
		{ K("Up"), CURSOR, false, "\033OA" },
		{ K("C-Up"), NONE, false, "\033OA" },
		{ K("C-Up"), CURSOR, false, "\033[A" },
		{ K("M-Left"), NONE, false, "\033\033[D" },
		{ K("M-Left"), CURSOR, false, "\033\033OD" },

		// The keypad sends its characters unless in application mode.
		{ K("KP5"), NONE, false, "5" },
		{ K("KP5"), KEYPAD, false, "\033Ou" },
		{ K("KPEnter"), NONE, false, "\n" },
		{ K("KPEnter"), KEYPAD, false, "\033OM" },
		{ K("KP/"), CURSOR, false, "/" },

		{ K("F1"), NONE, false, "\033OP" },
		{ K("F12"), NONE, false, "\033[24~" },
		{ K("S-F8"), NONE, false, "\033[34~" },
		{ K("S-F9"), NONE, false, nullptr },
		{ K("Home"), NONE, false, "\033[1~" },
		{ K("PgUp"), NONE, false, "\033[5~" },
		{ K("BTab"), NONE, false, "\033[Z" },
		{ K("IC"), NONE, false, "\033[2~" },

		// Bracketed paste markers.
		{ KEYC_PASTE_START, NONE, false, "\033[200~" },
		{ KEYC_PASTE_END, NONE, false, "\033[201~" },

		// Modified keys in xterm's form when the window asks for it.
		{ K("C-Up"), NONE, true, "\033[1;5A" },
		{ K("S-Up"), NONE, false, nullptr },
		{ K("S-Up"), NONE, true, "\033[1;2A" },
		{ K("C-S-F5"), NONE, true, "\033[15;6~" },
		{ K("C-1"), NONE, true, "\033[27;5;49~" },
		{ K("C-1"), NONE, false, nullptr },
		{ K("C-Enter"), NONE, true, "\033[27;5;13~" },
		// Meta alone stays an ESC in front.
		{ K("M-Up"), NONE, true, "\033\033[A" },

		// A key with no row and no xterm form.
		{ K("C-F1"), NONE, false, nullptr },
		{ K("User3"), NONE, false, nullptr },
	};

	for (const auto &c : cases) {
		key_code key = c.key;
		input_key_modes modes;
		modes.mode = c.mode;
		modes.xterm_keys = c.xterm_keys;
		std::string out;
		int r = input_key_encode(key, modes, &out);
		if (c.bytes == nullptr) {
			EXPECT_EQ(r, -1) << key_string_lookup_key(key);
			EXPECT_EQ(out, "") << key_string_lookup_key(key);
		} else {
			EXPECT_EQ(r, 0) << key_string_lookup_key(key);
			EXPECT_EQ(out, c.bytes) << key_string_lookup_key(key) << " mode " << c.mode;
		}
	}
}

TEST_F(InputKeys, LiteralAndBackspace)
{
	input_key_modes modes;
	std::string out;

	EXPECT_EQ(input_key_encode(0xe9 | KEYCODE_LITERAL, modes, &out), 0);
	EXPECT_EQ(out, "\xe9");

	// Backspace is what the backspace option names, keeping Meta.
	EXPECT_EQ(input_key_encode(KEYC_BSPACE, modes, &out), 0);
	EXPECT_EQ(out, "\177");
	modes.backspace = 8;	// C-h
	EXPECT_EQ(input_key_encode(KEYC_BSPACE, modes, &out), 0);
	EXPECT_EQ(out, "\b");
	EXPECT_EQ(input_key_encode(KEYC_BSPACE | KEYCODE_META, modes, &out), 0);
	EXPECT_EQ(out, "\033\b");
	modes.backspace = KEYC_F1;	// a named key counts as 127
	EXPECT_EQ(input_key_encode(KEYC_BSPACE, modes, &out), 0);
	EXPECT_EQ(out, "\177");

	// A code point that is no character cannot be written.
	EXPECT_EQ(input_key_encode(0xd800, modes, &out), -1);
}

// Mouse reports in each form the program can ask for.
TEST_F(InputKeys, MouseReports)
{
	auto press = [](u_int b, char sgr_type = ' ') {
		mouse_event m;
		m.valid = 1;
		m.b = b;
		m.sgr_type = (u_char)sgr_type;
		m.sgr_b = b;
		m.lb = MOUSE_MASK_BUTTONS;	// no button held before
		return m;
	};
	constexpr int STD = MODE_MOUSE_STANDARD, BTN = MODE_MOUSE_BUTTON;
	constexpr int ALL = MODE_MOUSE_ALL, SGR = MODE_MOUSE_SGR;
	constexpr int UTF8 = MODE_MOUSE_UTF8;
	struct {
		int mode;
		mouse_event m;
		u_int x, y;
		const char *report;	// null: nothing sent
	} cases[] = {
		{ STD, press(0), 10, 5, "\033[M +&" },
		{ STD | SGR, press(0, 'M'), 10, 5, "\033[<0;11;6M" },
		{ STD | SGR, press(3, 'm'), 10, 5, "\033[<3;11;6m" },
		// SGR only when the terminal reported in that form.
		{ STD | SGR, press(0), 10, 5, "\033[M +&" },
		{ STD, press(0, 'M'), 10, 5, "\033[M +&" },

		// The single-byte form ends at column 222.
		{ STD, press(0), 222, 0, "\033[M \377!" },
		{ STD, press(0), 223, 0, nullptr },
		{ STD, press(224), 0, 0, nullptr },
		// The UTF-8 form writes large values in two bytes.
		{ STD | UTF8, press(0), 223, 0, "\033[M \xc4\x80!" },
		{ STD | UTF8, press(0), 2015, 0, nullptr },

		// Motion needs button or all-motion mode; motion with no button
		// needs all-motion mode.
		{ STD, press(32), 1, 1, nullptr },
		{ BTN, press(32), 1, 1, "\033[M@\"\"" },
		{ BTN, press(35), 1, 1, nullptr },
		{ ALL, press(35), 1, 1, "\033[MC\"\"" },
		{ BTN | SGR, press(35, 'M'), 1, 1, nullptr },
		{ ALL | SGR, press(35, 'M'), 1, 1, "\033[<35;2;2M" },
	};
	// A motion report in the X10 form with no button now but one held
	// before is a drag, which button mode reports.
	mouse_event held = press(35);
	held.lb = 0;

	for (const auto &c : cases) {
		std::string out;
		bool sent = input_key_mouse_encode(c.mode, c.m, c.x, c.y, &out);
		EXPECT_EQ(sent, c.report != nullptr) << out;
		if (c.report != nullptr) {
			EXPECT_EQ(out, c.report);
		}
	}
	std::string out;
	EXPECT_TRUE(input_key_mouse_encode(BTN, held, 0, 0, &out));
}

TEST_F(InputKeys, XtermSequencesBothWays)
{
	struct {
		const char *bytes;
		int result;
		key_code key;
		size_t size;
	} cases[] = {
		{ "\033[1;5A", 0, KEYC_UP | KEYCODE_CTRL, 6 },
		{ "\033[1;3Ax", 0, KEYC_UP | KEYCODE_META, 6 },
		{ "\033[15;6~", 0, KEYC_F5 | KEYCODE_CTRL | KEYCODE_SHIFT, 7 },
		{ "\033[27;5;44~", 0, ',' | KEYCODE_CTRL, 10 },
		{ "\033O5P", 0, KEYC_F1 | KEYCODE_CTRL, 4 },
		{ "\033[1;10A", 0, KEYC_UP | KEYCODE_SHIFT | KEYCODE_META, 7 },
		{ "\033[1;", 1, 0, 0 },
		{ "\033[1;5", 1, 0, 0 },
		{ "\033[1;xA", -1, 0, 0 },
		{ "abc", -1, 0, 0 },
	};
	for (const auto &c : cases) {
		size_t size = 0;
		key_code key = 0;
		std::string_view b = c.bytes;
		EXPECT_EQ(xterm_keys_find(b.data(), b.size(), &size, &key),
		    c.result) << b.substr(1);
		if (c.result == 0) {
			EXPECT_EQ(key, c.key | KEYCODE_XTERM) << b.substr(1);
			EXPECT_EQ(size, c.size) << b.substr(1);
		}
	}

	EXPECT_EQ(xterm_keys_lookup(KEYC_UP), "");
	EXPECT_EQ(xterm_keys_lookup(KEYC_F1 | KEYCODE_SHIFT | KEYCODE_CTRL),
	    "\033[1;6P");
	EXPECT_EQ(xterm_keys_lookup(KEYC_DC | KEYCODE_META), "");
	EXPECT_EQ(xterm_keys_lookup(KEYC_DC | KEYCODE_META | KEYCODE_XTERM),
	    "\033[3;3~");
	EXPECT_EQ(xterm_keys_lookup(KEYC_DC | KEYCODE_META | KEYCODE_CTRL |
	    KEYCODE_SHIFT | KEYCODE_XTERM), "\033[3;8~");
	EXPECT_EQ(xterm_keys_lookup(KEYC_BTAB | KEYCODE_CTRL), "");
}

// Where a mouse event falls relative to a pane, counting the client's view
// offset and a status line at the top.
TEST_F(InputKeys, MousePositionInPane)
{
	window_pane wp;
	wp.xoff = 10;
	wp.yoff = 2;
	wp.sx = 20;
	wp.sy = 5;

	struct {
		u_int x, y, ox, oy;
		int statusat;
		bool last;
		int result;
		u_int px, py;
	} cases[] = {
		{ 10, 2, 0, 0, -1, false, 0, 0, 0 },
		{ 29, 6, 0, 0, -1, false, 0, 19, 4 },
		{ 30, 6, 0, 0, -1, false, -1, 0, 0 },
		{ 9, 2, 0, 0, -1, false, -1, 0, 0 },
		{ 10, 7, 0, 0, -1, false, -1, 0, 0 },
		// A status line at the top moves the panes down a row.
		{ 10, 3, 0, 0, 0, false, 0, 0, 0 },
		{ 10, 2, 0, 0, 0, false, -1, 0, 0 },
		// A status line at the bottom changes nothing.
		{ 10, 2, 0, 0, 1, false, 0, 0, 0 },
		// The view offset of a client smaller than the window.
		{ 0, 0, 12, 3, -1, false, 0, 2, 1 },
		// The last position, not the current one.
		{ 0, 0, 0, 0, -1, true, 0, 1, 1 },
	};
	for (const auto &c : cases) {
		mouse_event m;
		m.x = c.x;
		m.y = c.y;
		m.lx = 11;
		m.ly = 3;
		if (c.last) {
			m.x = m.y = 0;
		}
		m.ox = c.ox;
		m.oy = c.oy;
		m.statusat = c.statusat;
		m.statuslines = c.statusat == -1 ? 0 : 1;
		u_int x = 99, y = 99;
		EXPECT_EQ(cmd_mouse_at(&wp, &m, &x, &y, c.last), c.result) <<
		    c.x << "," << c.y;
		if (c.result == 0) {
			EXPECT_EQ(x, c.px) << c.x << "," << c.y;
			EXPECT_EQ(y, c.py) << c.x << "," << c.y;
		}
	}
}
