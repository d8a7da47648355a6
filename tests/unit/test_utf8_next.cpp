// Whole characters decoded in one step read a word at a time when the read
// has four bytes or more: whatever follows a character must not change what
// it decodes to, and a character the read cuts short is never taken.
#include "terminal/utf8.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

class Utf8NextTest : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

// Every two- and three-byte sequence of a lead byte and continuation bytes,
// and four-byte ones across every plane, followed by bytes that would pass
// for continuation bytes or not: each is taken exactly as assembled byte by
// byte, or refused alike, and decoding never looks past its own bytes.
TEST_F(Utf8NextTest, WhatFollowsACharacterChangesNothing)
{
	const char *tails[] = { "\x80\x80\x80", "\xbf\xbf\xbf", "abc",
	    "\xff\xfe\xc3", "\xe4\xb8\xad" };

	auto check = [&](std::string s) {
		utf8_data ud;
		utf8_state state = utf8_open(&ud, s[0]);
		for (size_t i = 1; i < s.size() && state == UTF8_MORE; i++)
			state = utf8_append(&ud, s[i]);

		for (const char *tail : tails) {
			std::string in = s + tail;
			utf8_char uc;
			bool taken = utf8_next((const unsigned char *)in.data(),
			    in.size(), &uc);
			ASSERT_EQ(taken, state == UTF8_DONE) <<
			    testing::PrintToString(in);
			if (!taken)
				continue;
			utf8_data stored;
			memset(&stored, 0x5a, sizeof stored);
			utf8_char_store(&stored, uc);
			ASSERT_EQ(memcmp(&stored, &ud, sizeof ud), 0) <<
			    testing::PrintToString(in);
		}
	};

	for (int a = 0xc2; a <= 0xdf; a++) {
		for (int b = 0x80; b <= 0xbf; b++)
			check({ (char)a, (char)b });
	}
	for (int a = 0xe0; a <= 0xef; a++) {
		for (int b = 0x80; b <= 0xbf; b++) {
			for (int c = 0x80; c <= 0xbf; c++)
				check({ (char)a, (char)b, (char)c });
		}
	}
	for (int a = 0xf0; a <= 0xf4; a++) {
		for (int b = 0x80; b <= 0xbf; b++) {
			for (int d : { 0x80, 0xa5, 0xbf })
				check({ (char)a, (char)b, (char)0x9a, (char)d });
		}
	}
}

// Bad sequences are refused however long the read is: a continuation byte
// that is not one at each place, lead bytes that start nothing, and a
// character the read ends inside (whatever bytes lie past the read).
TEST_F(Utf8NextTest, BadOrCutShortIsRefused)
{
	struct {
		const char *bytes;
		size_t len;
	} cases[] = {
		{ "\xc3\x41xxx", 5 },
		{ "\xe4\xb8\x41xx", 5 },
		{ "\xe4\x41\xadxx", 5 },
		{ "\xf0\x9f\x98\x41x", 5 },
		{ "\xf0\x41\x98\x80x", 5 },
		{ "\xc1\xbfxxx", 5 },
		{ "\xf5\x80\x80\x80", 4 },
		{ "\x80\x80\x80\x80", 4 },
		{ "\xf0\x8f\xbf\xbf", 4 },
		{ "\xe0\x9f\xbfxx", 5 },
		{ "\xed\xbf\xbfxx", 5 },
		{ "\xe4\xb8\xad", 2 },
		{ "\xf0\x9f\x98\x80", 3 },
		{ "\xc3\xa9", 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::string(c.bytes, c.len)));
		utf8_char uc;
		EXPECT_FALSE(utf8_next((const unsigned char *)c.bytes, c.len,
		    &uc));
	}
}

} // namespace
