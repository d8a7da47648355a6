/*
 * Checks the conversion between key names and key codes in both directions. Tables drive
 * key_string_lookup_string and key_string_lookup_key with accepted names, refused names and codes
 * that are only printed; a final sweep prints generated codes and parses the result. The tests
 * share only the locale, set before the first one runs.
 */
#include "commands/key_string.h"

#include <gtest/gtest.h>

#include <clocale>

class KeyString : public testing::Test {
protected:
	static void SetUpTestSuite() { setlocale(LC_CTYPE, "C.UTF-8"); }
};

TEST_F(KeyString, NamesToKeysAndBack)
{
	struct {
		const char *name;
		// Ctrl on a letter gives the control code, so C-a is 1 with no flag, while C-1 keeps '1'
		// and carries KEYCODE_CTRL.
		key_code key;
		const char *printed;	// nullptr: prints as the name
	} cases[] = {
		{ "a", 'a', nullptr },
		{ "C-a", 1, nullptr },
		{ "c-a", 1, "C-a" },
		{ "^a", 1, "C-a" },
		{ "C-A", 1, "C-a" },
		{ "C-Space", 0, nullptr },
		{ "C-?", 127, nullptr },
		{ "C-[", 27, "Escape" },
		{ "C-\\", 28, nullptr },
		{ "C-1", '1' | KEYCODE_CTRL, nullptr },
		{ "C-Tab", '\t' | KEYCODE_CTRL, nullptr },
		{ "C-Enter", '\r' | KEYCODE_CTRL, nullptr },
		{ "M-a", 'a' | KEYCODE_META, nullptr },
		{ "C-M-a", 1 | KEYCODE_META, "M-C-a" },
		{ "M-S-Up", KEYC_UP | KEYCODE_META | KEYCODE_SHIFT, nullptr },
		{ "S-M-Up", KEYC_UP | KEYCODE_META | KEYCODE_SHIFT, "M-S-Up" },
		{ "C-Up", KEYC_UP | KEYCODE_CTRL, nullptr },
		{ "M--", '-' | KEYCODE_META, nullptr },
		{ "-", '-', nullptr },
		{ "pagedown", KEYC_NPAGE, "NPage" },
		{ "PgUp", KEYC_PPAGE, "PPage" },
		{ "Insert", KEYC_IC, "IC" },
		{ "Space", ' ', nullptr },
		{ "Tab", '\t', nullptr },
		{ "Enter", '\r', nullptr },
		{ "BSpace", KEYC_BSPACE, nullptr },
		{ "KPEnter", KEYC_KP_ENTER, nullptr },
		{ "F12", KEYC_F12, nullptr },
		{ "0x41", 'A', "A" },
		{ "User0", KEYCODE_USER, nullptr },
		{ "User999", KEYCODE_USER + 999, nullptr },
		{ "M-User3", (KEYCODE_USER + 3) | KEYCODE_META, nullptr },
		{ "Any", KEYC_ANY, nullptr },
		{ "None", KEYCODE_NONE, "Invalid#1fff00000000" },
		{ "MouseDown1Pane", 0x1000000d, nullptr },
		{ "TripleClick3Border", 0x10000084, nullptr },
		{ "WheelUpStatus", keyc_mouse(key_mouse_kind::wheel_up,
		    key_mouse_place::status), nullptr },
		{ "\xc3\xa9", 0xe9, nullptr },
		{ "M-\xe4\xb8\xad", 0x4e2d | KEYCODE_META, nullptr },
		{ "C-\xc3\xa9", 0xe9 | KEYCODE_CTRL, nullptr },
	};
	for (const auto &tc : cases) {
		EXPECT_EQ(key_string_lookup_string(tc.name), tc.key) << tc.name;
		// Aliases converge here: "^a" and "c-a" both parse to 1, which prints as "C-a".
		EXPECT_EQ(key_string_lookup_key(tc.key),
		    tc.printed != nullptr ? tc.printed : tc.name) << tc.name;
	}
}

TEST_F(KeyString, UnknownNames)
{
	// User1000 is one past the last user key, 0x200000 lies beyond Unicode's 0x10ffff, and "\xc3"
	// is a UTF-8 lead byte without its continuation.
	const char *names[] = {
		"", "C-", "X-a", "C-Escape", "C-\x01", "\x01", "0x200000", "0xzz",
		"0-a", "User1000", "NoSuchKey", "\xc3", "\xc3\xa9x", "\xff",
		"MouseMoveStatusDefault", "--", "FocusIn", "Mouse",
	};
	for (const char *name : names) {
		// Failure differs from KEYCODE_NONE, which the name "None" yields.
		EXPECT_EQ(key_string_lookup_string(name), KEYCODE_UNKNOWN)
		    << name;
	}
}

TEST_F(KeyString, KeysWithoutNames)
{
	// 0xd800 is a surrogate, not a character. The number after "Invalid#" is hex and leaves out
	// the Meta flag.
	struct {
		key_code key;
		const char *printed;
	} cases[] = {
		{ KEYC_MOUSEMOVE_STATUS_DEFAULT, "Invalid#1000000b" },
		{ 0xd800, "Invalid#d800" },
		{ 0x10000000000ULL | KEYCODE_META, "Invalid#10000000000" },
		{ 'x' | KEYCODE_LITERAL, "x" },
		{ 31, "C-_" },
		{ 0 | KEYCODE_META, "C-M-Space" },
		// Named for printing only: no name gives these keys.
		{ KEYC_FOCUS_IN, "FocusIn" },
		{ KEYC_MOUSEMOVE_BORDER | KEYCODE_META, "M-MouseMoveBorder" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(key_string_lookup_key(tc.key), tc.printed);
}

// Every named key, with every mix of modifiers, reads back as itself.
TEST_F(KeyString, EveryNamedKeyRoundTrips)
{
	std::vector<key_code> keys;
	// The bound is inclusive, so a key added inside this range needs a printed name that also
	// parses.
	for (key_code k = KEYC_MOUSE_FIRST; k <= KEYC_KP_PERIOD; k++)
		keys.push_back(k);
	for (key_code k = 0; k < KEYCODE_USER_COUNT; k++)
		keys.push_back(KEYCODE_USER + k);
	for (key_code k : { '\t', '\r', '\033', ' ' })
		keys.push_back(k);

	// Ctrl comes only with Meta here; C-Up and C-Tab in the first table cover it alone.
	const key_code mods[] = { 0, KEYCODE_META, KEYCODE_SHIFT,
	    KEYCODE_META | KEYCODE_SHIFT, KEYCODE_CTRL | KEYCODE_META };
	for (key_code key : keys) {
		for (key_code mod : mods) {
			// Ctrl on a character is folded into it.
			if (key < KEYCODE_BASE && (mod & KEYCODE_CTRL))
				continue;
			std::string name = key_string_lookup_key(key | mod);
			// Flags must survive too: KEYCODE_USER + 3 with Meta prints "M-User3" and must return
			// with Meta set.
			EXPECT_EQ(key_string_lookup_string(name.c_str()),
			    key | mod) << name;
		}
	}
}
