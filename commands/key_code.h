// Key codes: one unsigned 64-bit number for a key and its modifiers.
//
// Bits 45 to 49 carry Meta, Ctrl, Shift and the xterm and literal flags; the
// rest is the bare key: characters by code point below KEYCODE_BASE, named
// and mouse keys from KEYCODE_BASE on, user keys from KEYCODE_USER. The
// terminal reader, the key tables and the key encoder all share these
// numbers, so they never change.
#pragma once

#include <cstdint>

using key_code = uint64_t;

constexpr key_code KEYCODE_META = 0x200000000000ULL;
constexpr key_code KEYCODE_CTRL = 0x400000000000ULL;
constexpr key_code KEYCODE_SHIFT = 0x800000000000ULL;
constexpr key_code KEYCODE_XTERM = 0x1000000000000ULL;
constexpr key_code KEYCODE_LITERAL = 0x2000000000000ULL;
constexpr key_code KEYCODE_MASK_MODIFIERS = 0xfffc1fffffffffffULL;

constexpr key_code KEYCODE_NONE = 0xffff00000000ULL;
constexpr key_code KEYCODE_UNKNOWN = 0xfffe00000000ULL;

constexpr key_code KEYCODE_BASE = 0x10000000ULL;
constexpr key_code KEYCODE_USER = 0x20000000ULL;
constexpr unsigned KEYCODE_USER_COUNT = 1000;

// Named keys above KEYCODE_BASE. The mouse keys lie from KEYC_MOUSE to
// KEYC_MOUSE_LAST: 20 kinds times 6 places, see keyc_mouse().
enum : key_code {
	KEYC_FOCUS_IN = KEYCODE_BASE,
	KEYC_FOCUS_OUT,
	KEYC_ANY,
	KEYC_PASTE_START,
	KEYC_PASTE_END,
	KEYC_MOUSE,
	KEYC_DRAGGING,
	KEYC_MOUSEMOVE_PANE,
	KEYC_MOUSEMOVE_STATUS,
	KEYC_MOUSEMOVE_STATUS_LEFT,
	KEYC_MOUSEMOVE_STATUS_RIGHT,
	KEYC_MOUSEMOVE_STATUS_DEFAULT,	// has no name and cannot be bound
	KEYC_MOUSEMOVE_BORDER,
	KEYC_MOUSE_FIRST,		// MouseDown1Pane
	KEYC_MOUSE_LAST = KEYC_MOUSE_FIRST + 20 * 6 - 1,

	KEYC_BSPACE,
	KEYC_F1,
	KEYC_F2,
	KEYC_F3,
	KEYC_F4,
	KEYC_F5,
	KEYC_F6,
	KEYC_F7,
	KEYC_F8,
	KEYC_F9,
	KEYC_F10,
	KEYC_F11,
	KEYC_F12,
	KEYC_IC,
	KEYC_DC,
	KEYC_HOME,
	KEYC_END,
	KEYC_NPAGE,
	KEYC_PPAGE,
	KEYC_BTAB,
	KEYC_UP,
	KEYC_DOWN,
	KEYC_LEFT,
	KEYC_RIGHT,
	KEYC_KP_SLASH,
	KEYC_KP_STAR,
	KEYC_KP_MINUS,
	KEYC_KP_SEVEN,
	KEYC_KP_EIGHT,
	KEYC_KP_NINE,
	KEYC_KP_PLUS,
	KEYC_KP_FOUR,
	KEYC_KP_FIVE,
	KEYC_KP_SIX,
	KEYC_KP_ONE,
	KEYC_KP_TWO,
	KEYC_KP_THREE,
	KEYC_KP_ENTER,
	KEYC_KP_ZERO,
	KEYC_KP_PERIOD,
};

// The kinds and places of the mouse keys, in code order.
enum class key_mouse_kind : unsigned {
	down1, down2, down3, up1, up2, up3, drag1, drag2, drag3,
	drag_end1, drag_end2, drag_end3, wheel_up, wheel_down,
	double_click1, double_click2, double_click3,
	triple_click1, triple_click2, triple_click3,
};
enum class key_mouse_place : unsigned {
	pane, status, status_left, status_right, status_default, border,
};

constexpr key_code
keyc_mouse(key_mouse_kind kind, key_mouse_place place)
{
	return KEYC_MOUSE_FIRST + 6 * (key_code)kind + (key_code)place;
}

// A mouse key is any bare key from KEYC_MOUSE to the last mouse key.
constexpr bool
keyc_is_mouse(key_code key)
{
	key_code bare = key & KEYCODE_MASK_MODIFIERS;
	return bare >= KEYC_MOUSE && bare <= KEYC_MOUSE_LAST;
}

static_assert(KEYC_MOUSE_FIRST == 0x1000000d);
static_assert(KEYC_MOUSE_LAST == 0x10000084);
static_assert(KEYC_BSPACE == 0x10000085);
static_assert(KEYC_BTAB == 0x10000098);
static_assert(KEYC_KP_PERIOD == 0x100000ac);
