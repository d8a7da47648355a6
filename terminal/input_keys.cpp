/*
 * Turns key codes and mouse events into the bytes a pane's program reads, and queues them on the
 * pane's bufferevent. The two encoders work only from their arguments and fill a string, while
 * input_key and input_key_mouse gather the screen modes and options, call them and write the
 * result. A key is tried as a literal byte, then as a plain character, then in the xterm form if
 * that is on, and last against a table whose rows can depend on the keypad and cursor modes. A
 * mouse event takes one of three report forms, chosen by the screen's modes.
 */
#include "terminal/input_keys.h"

#include "commands/cmd_mouse.h"
#include "commands/key_string.h"
#include "server/log.h"
#include "server/options.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/mouse_event.h"
#include "terminal/screen.h"
#include "terminal/utf8.h"
#include "terminal/xterm_keys.h"

#include <event2/bufferevent.h>

#include <cstdio>

// A row applies only while the pane's screen has these modes.
constexpr int INPUTKEY_KEYPAD = 0x1;	// MODE_KEYPAD
constexpr int INPUTKEY_CURSOR = 0x2;	// MODE_KEYPAD_CURSOR

// key includes the Shift or Ctrl it needs and is compared exactly. No row has Meta;
// input_key_encode handles it by putting an ESC in front of data.
struct input_key_entry {
	key_code key;
	const char *data;
	int flags;
};

// The first row that applies wins, so rows for a mode come before the
// plain rows of the same key.
static const input_key_entry input_keys[] = {
	{ KEYC_PASTE_START, "\033[200~", 0 },
	{ KEYC_PASTE_END, "\033[201~", 0 },

	{ KEYC_F1, "\033OP", 0 },
	{ KEYC_F2, "\033OQ", 0 },
	{ KEYC_F3, "\033OR", 0 },
	{ KEYC_F4, "\033OS", 0 },
	{ KEYC_F5, "\033[15~", 0 },
	{ KEYC_F6, "\033[17~", 0 },
	{ KEYC_F7, "\033[18~", 0 },
	{ KEYC_F8, "\033[19~", 0 },
	{ KEYC_F9, "\033[20~", 0 },
	{ KEYC_F10, "\033[21~", 0 },
	{ KEYC_F11, "\033[23~", 0 },
	{ KEYC_F12, "\033[24~", 0 },
	{ KEYC_F1 | KEYCODE_SHIFT, "\033[25~", 0 },
	{ KEYC_F2 | KEYCODE_SHIFT, "\033[26~", 0 },
	{ KEYC_F3 | KEYCODE_SHIFT, "\033[28~", 0 },
	{ KEYC_F4 | KEYCODE_SHIFT, "\033[29~", 0 },
	{ KEYC_F5 | KEYCODE_SHIFT, "\033[31~", 0 },
	{ KEYC_F6 | KEYCODE_SHIFT, "\033[32~", 0 },
	{ KEYC_F7 | KEYCODE_SHIFT, "\033[33~", 0 },
	{ KEYC_F8 | KEYCODE_SHIFT, "\033[34~", 0 },
	{ KEYC_IC, "\033[2~", 0 },
	{ KEYC_DC, "\033[3~", 0 },
	{ KEYC_HOME, "\033[1~", 0 },
	{ KEYC_END, "\033[4~", 0 },
	{ KEYC_NPAGE, "\033[6~", 0 },
	{ KEYC_PPAGE, "\033[5~", 0 },
	{ KEYC_BTAB, "\033[Z", 0 },

	// Control-arrows send the opposite form to plain arrows.
	{ KEYC_UP | KEYCODE_CTRL, "\033[A", INPUTKEY_CURSOR },
	{ KEYC_DOWN | KEYCODE_CTRL, "\033[B", INPUTKEY_CURSOR },
	{ KEYC_RIGHT | KEYCODE_CTRL, "\033[C", INPUTKEY_CURSOR },
	{ KEYC_LEFT | KEYCODE_CTRL, "\033[D", INPUTKEY_CURSOR },
	{ KEYC_UP, "\033OA", INPUTKEY_CURSOR },
	{ KEYC_DOWN, "\033OB", INPUTKEY_CURSOR },
	{ KEYC_RIGHT, "\033OC", INPUTKEY_CURSOR },
	{ KEYC_LEFT, "\033OD", INPUTKEY_CURSOR },
	{ KEYC_UP | KEYCODE_CTRL, "\033OA", 0 },
	{ KEYC_DOWN | KEYCODE_CTRL, "\033OB", 0 },
	{ KEYC_RIGHT | KEYCODE_CTRL, "\033OC", 0 },
	{ KEYC_LEFT | KEYCODE_CTRL, "\033OD", 0 },
	{ KEYC_UP, "\033[A", 0 },
	{ KEYC_DOWN, "\033[B", 0 },
	{ KEYC_RIGHT, "\033[C", 0 },
	{ KEYC_LEFT, "\033[D", 0 },

	{ KEYC_KP_SLASH, "\033Oo", INPUTKEY_KEYPAD },
	{ KEYC_KP_STAR, "\033Oj", INPUTKEY_KEYPAD },
	{ KEYC_KP_MINUS, "\033Om", INPUTKEY_KEYPAD },
	{ KEYC_KP_SEVEN, "\033Ow", INPUTKEY_KEYPAD },
	{ KEYC_KP_EIGHT, "\033Ox", INPUTKEY_KEYPAD },
	{ KEYC_KP_NINE, "\033Oy", INPUTKEY_KEYPAD },
	{ KEYC_KP_PLUS, "\033Ok", INPUTKEY_KEYPAD },
	{ KEYC_KP_FOUR, "\033Ot", INPUTKEY_KEYPAD },
	{ KEYC_KP_FIVE, "\033Ou", INPUTKEY_KEYPAD },
	{ KEYC_KP_SIX, "\033Ov", INPUTKEY_KEYPAD },
	{ KEYC_KP_ONE, "\033Oq", INPUTKEY_KEYPAD },
	{ KEYC_KP_TWO, "\033Or", INPUTKEY_KEYPAD },
	{ KEYC_KP_THREE, "\033Os", INPUTKEY_KEYPAD },
	{ KEYC_KP_ENTER, "\033OM", INPUTKEY_KEYPAD },
	{ KEYC_KP_ZERO, "\033Op", INPUTKEY_KEYPAD },
	{ KEYC_KP_PERIOD, "\033On", INPUTKEY_KEYPAD },
	{ KEYC_KP_SLASH, "/", 0 },
	{ KEYC_KP_STAR, "*", 0 },
	{ KEYC_KP_MINUS, "-", 0 },
	{ KEYC_KP_SEVEN, "7", 0 },
	{ KEYC_KP_EIGHT, "8", 0 },
	{ KEYC_KP_NINE, "9", 0 },
	{ KEYC_KP_PLUS, "+", 0 },
	{ KEYC_KP_FOUR, "4", 0 },
	{ KEYC_KP_FIVE, "5", 0 },
	{ KEYC_KP_SIX, "6", 0 },
	{ KEYC_KP_ONE, "1", 0 },
	{ KEYC_KP_TWO, "2", 0 },
	{ KEYC_KP_THREE, "3", 0 },
	{ KEYC_KP_ENTER, "\n", 0 },
	{ KEYC_KP_ZERO, "0", 0 },
	{ KEYC_KP_PERIOD, ".", 0 },
};
// Stops the build if a row is lost or added by accident; change the number together with the
// table.
static_assert(sizeof input_keys / sizeof input_keys[0] == 77);

// Returns 0 with the bytes in out, or -1 with out empty when the key has no encoding.
int
input_key_encode(key_code key, const input_key_modes &modes,
    std::string *out)
{
	out->clear();

	// Comes first, so a literal key sends its low byte untouched and any modifiers are ignored.
	if (key & KEYCODE_LITERAL) {
		out->push_back((char)(key & 0xff));
		return 0;
	}

	// Backspace is whatever the backspace option says, with the modifiers
	// of the key.
	if ((key & KEYCODE_MASK_MODIFIERS) == KEYC_BSPACE) {
		// The option is capped at 127: 8 stays 8, 300 becomes 127. The result is a plain
		// character, so Meta with backspace leaves below as ESC and that byte.
		key_code bspace = modes.backspace >= 127 ? 127 : modes.backspace;
		key = bspace | (key & ~KEYCODE_MASK_MODIFIERS);
	}

	// Plain characters, Meta as an ESC in front. Ctrl and Shift make the
	// value large, so those keys go on to the sequences below.
	key_code justkey = key & ~(KEYCODE_META | KEYCODE_XTERM);
	// Meta with a sends ESC a; the character 0xe9 sends the UTF-8 bytes c3 a9. The conversion is
	// done before anything is added to out, so a failure leaves it empty.
	if (justkey < KEYCODE_BASE) {
		utf8_data ud;
		if (justkey >= 128 && utf8_split((wchar_t)justkey, &ud) !=
		    UTF8_DONE)
			return -1;
		if (key & KEYCODE_META)
			out->push_back('\033');
		if (justkey < 128)
			out->push_back((char)justkey);
		else
			out->append((const char *)ud.data, ud.size);
		return 0;
	}

	// Asked before the table, so an xterm form wins over a row for the same key; an empty answer
	// falls through to the table.
	if (modes.xterm_keys) {
		std::string xterm = xterm_keys_lookup(key);
		if (!xterm.empty()) {
			*out = std::move(xterm);
			return 0;
		}
	}

	// Dropped only now: the xterm lookup gets the flag, but no row carries it and the exact
	// comparison would fail.
	key &= ~KEYCODE_XTERM;
	for (const input_key_entry &ike : input_keys) {
		if ((ike.flags & INPUTKEY_KEYPAD) && (~modes.mode & MODE_KEYPAD))
			continue;
		if ((ike.flags & INPUTKEY_CURSOR) &&
		    (~modes.mode & MODE_KEYPAD_CURSOR))
			continue;
		// Meta with Up, outside cursor mode, matches the plain Up row and sends ESC ESC [A.
		if (key & KEYCODE_META) {
			if ((ike.key | KEYCODE_META) != key)
				continue;
			out->push_back('\033');
		} else if (ike.key != key)
			continue;
		out->append(ike.data);
		log_debug("found key 0x%llx: \"%s\"", (unsigned long long)key,
		    ike.data);
		return 0;
	}
	log_debug("key 0x%llx missing", (unsigned long long)key);
	return -1;
}

// One coordinate or button of the UTF-8 mouse form: one byte below 128,
// else two.
static void
input_key_mouse_utf8(std::string *out, u_int value)
{
	// For 300, the upper bits give 0xc0 | 4 = 0xc4 and the lower six give 0x80 | 44 = 0xac. Two
	// bytes reach 2047, which the caller's limits respect.
	if (value < 128) {
		out->push_back((char)value);
		return;
	}
	out->push_back((char)(0xc0 | (value >> 6)));
	out->push_back((char)(0x80 | (value & 0x3f)));
}

// Returns false with out empty when the event is not to be reported. x and y count from 0; each
// form sends them counted from 1. The SGR form is preferred, then UTF-8, then single bytes.
bool
input_key_mouse_encode(int mode, const mouse_event &m, u_int x, u_int y,
    std::string *out)
{
	out->clear();

	// Motion is only reported when the program asked for it, motion with
	// no button held only in all-motion mode.
	if ((m.b & MOUSE_MASK_DRAG) &&
	    (~mode & (MODE_MOUSE_BUTTON | MODE_MOUSE_ALL)) ==
	    (MODE_MOUSE_BUTTON | MODE_MOUSE_ALL))
		return false;
	if (~mode & MODE_MOUSE_ALL) {
		bool no_button;
		// A sgr_type of a space means there are no SGR values to judge by. Button bits equal to 3
		// mean none held; without SGR values, both m.b and m.lb must say so.
		if (m.sgr_type != ' ') {
			no_button = (m.sgr_b & MOUSE_MASK_DRAG) &&
			    (m.sgr_b & MOUSE_MASK_BUTTONS) == 3;
		} else {
			no_button = (m.b & MOUSE_MASK_DRAG) &&
			    (m.b & MOUSE_MASK_BUTTONS) == 3 &&
			    (m.lb & MOUSE_MASK_BUTTONS) == 3;
		}
		if (no_button)
			return false;
	}

	if (m.sgr_type != ' ' && (mode & MODE_MOUSE_SGR)) {
		char buf[64];
		// With sgr_b 0, x 9, y 4 and type M this gives ESC [<0;10;5M. The numbers are decimal
		// text, so the limits below do not apply.
		snprintf(buf, sizeof buf, "\033[<%u;%u;%u%c", m.sgr_b, x + 1,
		    y + 1, (char)m.sgr_type);
		*out = buf;
		return true;
	}

	if (mode & MODE_MOUSE_UTF8) {
		// The limits come from the offsets: 2015 + 32 and 2014 + 33 are both 2047, the most two
		// UTF-8 bytes hold.
		if (m.b > 2015 || x > 2014 || y > 2014)
			return false;
		out->assign("\033[M");
		input_key_mouse_utf8(out, m.b + 32);
		input_key_mouse_utf8(out, x + 33);
		input_key_mouse_utf8(out, y + 33);
		return true;
	}

	// One byte holds 255, which is 223 + 32 or 222 + 33; an event at column 223 is therefore not
	// reported.
	if (m.b > 223 || x > 222 || y > 222)
		return false;
	out->assign("\033[M");
	out->push_back((char)(m.b + 32));
	out->push_back((char)(x + 33));
	out->push_back((char)(y + 33));
	return true;
}

static void
input_key_write(window_pane *wp, const std::string &data)
{
	// For a pane without a bufferevent the data is dropped, and callers are not told.
	if (wp->event != nullptr)
		bufferevent_write(wp->event.get(), data.data(), data.size());
}

static void
input_key_mouse(window_pane *wp, mouse_event *m)
{
	int mode = wp->screen->mode;
	u_int x, y;

	// No report is built unless a mouse mode is on, the event has a position in this pane and the
	// pane is visible.
	if ((mode & MODE_MOUSE_ANY) == 0)
		return;
	if (cmd_mouse_at(wp, m, &x, &y, false) != 0)
		return;
	if (!window_pane_visible(wp))
		return;

	std::string report;
	if (!input_key_mouse_encode(mode, *m, x, y, &report))
		return;
	log_debug("writing mouse %.*s to %%%u", (int)report.size(),
	    report.data(), wp->id);
	input_key_write(wp, report);
}

int
input_key(window_pane *wp, key_code key, mouse_event *m)
{
	// Mouse keys never reach the key encoder, and 0 is returned even if nothing was sent.
	if (keyc_is_mouse(key)) {
		// The test for -1 has to precede the cast, which would turn it into the largest u_int.
		if (m != nullptr && m->wp != -1 && (u_int)m->wp == wp->id)
			input_key_mouse(wp, m);
		return 0;
	}

	// Filled anew for each key, so a changed mode or option counts from the next key on.
	input_key_modes modes;
	modes.mode = wp->screen->mode;
	modes.backspace = (key_code)options_get_number(global_options,
	    "backspace");
	modes.xterm_keys = options_get_number(wp->window->options,
	    "xterm-keys") != 0;

	std::string data;
	if (input_key_encode(key, modes, &data) != 0)
		return -1;

	// What is typed stays out of the log: only named keys by their name.
	if (log_enabled()) {
		// Plain characters and literal bytes fail this test and are logged by length alone.
		if ((key & KEYCODE_MASK_MODIFIERS) >= KEYCODE_BASE &&
		    (~key & KEYCODE_LITERAL)) {
			log_debug("writing key 0x%llx (%s) to %%%u",
			    (unsigned long long)key,
			    key_string_lookup_key(key).c_str(), wp->id);
		} else {
			log_debug("writing key (%zu bytes) to %%%u",
			    data.size(), wp->id);
		}
	}
	input_key_write(wp, data);
	return 0;
}
