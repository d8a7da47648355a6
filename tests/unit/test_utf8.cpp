#include "terminal/utf8.h"

#include <bsd/vis.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace {

class Utf8Test : public testing::Test {
protected:
	void
	SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	}
};

// Feeds bytes through utf8_open and utf8_append as the escape-sequence parser
// does; returns the state after the last byte.
utf8_state
assemble(std::string_view bytes, utf8_data *ud)
{
	utf8_state state = utf8_open(ud, bytes[0]);
	for (size_t i = 1; i < bytes.size() && state == UTF8_MORE; i++)
		state = utf8_append(ud, bytes[i]);
	return state;
}

TEST_F(Utf8Test, AssemblesCharactersByteByByte)
{
	struct {
		const char *bytes;
		utf8_state state;
		int size;
		int width;
	} cases[] = {
		{ "\xc3\xa9", UTF8_DONE, 2, 1 },
		{ "\xe4\xb8\xad", UTF8_DONE, 3, 2 },
		{ "\xf0\x9f\x98\x80", UTF8_DONE, 4, 2 },
		// A C1 control: wcwidth says -1, taken as one column.
		{ "\xc2\x85", UTF8_DONE, 2, 1 },
		// The second byte is no continuation: known bad, but the
		// sequence still takes its three bytes.
		{ "\xe4\x41\x42", UTF8_ERROR, 3, 0xff },
		// Well formed in shape, refused by the locale: a surrogate and
		// an overlong form.
		{ "\xed\xa0\x80", UTF8_ERROR, 3, 0 },
		{ "\xe0\x80\x80", UTF8_ERROR, 3, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.bytes));
		utf8_data ud;
		EXPECT_EQ(assemble(c.bytes, &ud), c.state);
		EXPECT_EQ(ud.size, c.size);
		EXPECT_EQ(ud.have, c.size);
		if (c.state == UTF8_DONE || c.width == 0xff) {
			EXPECT_EQ(ud.width, c.width);
		}
	}

	// Only real lead bytes open a character.
	for (int ch : { 0x00, 0x41, 0x7f, 0x80, 0xbf, 0xc0, 0xc1, 0xf5, 0xff }) {
		utf8_data ud;
		EXPECT_EQ(utf8_open(&ud, ch), UTF8_ERROR) << ch;
		EXPECT_EQ(ud.size, 0);
	}
	utf8_data ud;
	EXPECT_EQ(utf8_open(&ud, 0xc2), UTF8_MORE);
	EXPECT_EQ(utf8_open(&ud, 0xe0), UTF8_MORE);
	EXPECT_EQ(utf8_open(&ud, 0xf4), UTF8_MORE);
}

// Characters are decoded and their widths cached without the C library's
// conversion: every sequence of a good shape must still be taken or refused
// as mbtowc takes it, with wcwidth's width, the second time (from the
// cache) as the first.
TEST_F(Utf8Test, AssemblyAgreesWithTheLocale)
{
	auto check = [](std::initializer_list<unsigned char> bytes) {
		std::string s(bytes.begin(), bytes.end());
		utf8_data expect;
		memset(&expect, 0, sizeof expect);
		memcpy(expect.data, s.data(), s.size());
		expect.size = s.size();
		wchar_t wc;
		int width = -1;
		if (utf8_combine(&expect, &wc) == UTF8_DONE)
			width = utf8_width(wc);

		for (int pass = 0; pass < 2; pass++) {
			utf8_data ud;
			utf8_state state = assemble(s, &ud);
			if (width < 0)
				ASSERT_EQ(state, UTF8_ERROR) << testing::PrintToString(s);
			else {
				ASSERT_EQ(state, UTF8_DONE) << testing::PrintToString(s);
				ASSERT_EQ(ud.width, width) << testing::PrintToString(s);
			}

			// Taken whole, it is the same record or refused alike.
			utf8_data whole;
			size_t used = 0;
			bool taken = utf8_take(&whole, (const unsigned char *)s.data(),
			    s.size(), &used);
			ASSERT_EQ(taken, state == UTF8_DONE) << testing::PrintToString(s);
			if (taken) {
				ASSERT_EQ(used, s.size());
				ASSERT_EQ(memcmp(&whole, &ud, sizeof ud), 0)
				    << testing::PrintToString(s);
			}
		}
	};

	for (int a = 0xc2; a <= 0xdf; a++) {
		for (int b = 0x80; b <= 0xbf; b++)
			check({ (unsigned char)a, (unsigned char)b });
	}
	for (int a = 0xe0; a <= 0xef; a++) {
		for (int b = 0x80; b <= 0xbf; b++) {
			for (int c = 0x80; c <= 0xbf; c++)
				check({ (unsigned char)a, (unsigned char)b,
				    (unsigned char)c });
		}
	}
	// Four-byte characters: every plane and block, a few points of each.
	for (int a = 0xf0; a <= 0xf4; a++) {
		for (int b = 0x80; b <= 0xbf; b++) {
			for (int c : { 0x80, 0x9a, 0xbf }) {
				for (int d : { 0x80, 0xa5, 0xbf })
					check({ (unsigned char)a, (unsigned char)b,
					    (unsigned char)c, (unsigned char)d });
			}
		}
	}
}

// What utf8_take leaves to byte-by-byte assembly: no lead byte, a character
// cut short by the end of the bytes, a bad continuation byte, an overlong
// form or a surrogate. Bytes after a whole character are not its business,
// and a refused one leaves the record alone (the parser takes characters
// straight into a cell).
TEST_F(Utf8Test, TakingWholeLeavesTheRestToAssembly)
{
	struct {
		const char *bytes;
		size_t len;
		size_t used;	// 0 for refused
	} cases[] = {
		{ "\xe4\xb8\xad", 3, 3 },
		{ "\xe4\xb8\xadtail", 7, 3 },
		{ "\xc3\xa9\xc3\xa9", 4, 2 },
		{ "\xe4\xb8\xad", 2, 0 },
		{ "\xf0\x9f\x98\x80", 3, 0 },
		{ "\xe4\x41\x42", 3, 0 },
		{ "\xc3\xc3", 2, 0 },
		{ "\x80\x80", 2, 0 },
		{ "\xc1\xbf", 2, 0 },
		{ "\xf5\x80\x80\x80", 4, 0 },
		{ "a", 1, 0 },
		{ "\xe0\x80\xaf", 3, 0 },
		{ "\xed\xa0\x80", 3, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::string(c.bytes, c.len)));
		utf8_data ud, before;
		memset(&ud, 0x5a, sizeof ud);
		before = ud;
		size_t used = 0;
		bool taken = utf8_take(&ud, (const unsigned char *)c.bytes, c.len,
		    &used);
		EXPECT_EQ(taken, c.used != 0);
		if (taken) {
			EXPECT_EQ(used, c.used);
			EXPECT_EQ(ud.size, c.used);
		} else
			EXPECT_EQ(memcmp(&ud, &before, sizeof ud), 0);
	}
}

TEST_F(Utf8Test, RecordsCompareByteForByte)
{
	utf8_data a, b;
	memset(&a, 0xaa, sizeof a);
	memset(&b, 0x55, sizeof b);
	ASSERT_EQ(assemble("\xc3\xa9", &a), UTF8_DONE);
	ASSERT_EQ(assemble("\xc3\xa9", &b), UTF8_DONE);
	EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);

	utf8_data c;
	memset(&c, 0x55, sizeof c);
	utf8_set(&c, 'x');
	EXPECT_EQ(c.have, 1);
	EXPECT_EQ(c.size, 1);
	EXPECT_EQ(c.width, 1);
	EXPECT_EQ(c.data[1], 0);
	EXPECT_EQ(c.data[UTF8_SIZE - 1], 0);

	utf8_data d;
	memset(&d, 0x55, sizeof d);
	memcpy(d.data, "\xe4\xb8\xad", 3);
	d.size = 3;
	utf8_copy(&c, &d);
	EXPECT_EQ(c.size, 3);
	EXPECT_EQ(c.data[3], 0);
	EXPECT_EQ(c.data[UTF8_SIZE - 1], 0);
}

TEST_F(Utf8Test, SplitsAndCombinesWideCharacters)
{
	for (wchar_t wc : { L'A', (wchar_t)0xe9, (wchar_t)0x4e2d,
	    (wchar_t)0x1f600 }) {
		utf8_data ud;
		memset(&ud, 0, sizeof ud);
		ASSERT_EQ(utf8_split(wc, &ud), UTF8_DONE);
		wchar_t back;
		ASSERT_EQ(utf8_combine(&ud, &back), UTF8_DONE);
		EXPECT_EQ(back, wc);
		EXPECT_EQ(ud.width, wc >= 0x4e2d ? 2 : 1);
	}
	EXPECT_EQ(utf8_width(0x4e2d), 2);
	EXPECT_EQ(utf8_width(0x85), 1);

	// A NUL is not a character.
	utf8_data nul;
	utf8_set(&nul, 0);
	wchar_t wc;
	EXPECT_EQ(utf8_combine(&nul, &wc), UTF8_ERROR);
	// Nor is a surrogate; the failed conversion leaves the next one clean.
	utf8_data bad;
	memset(&bad, 0, sizeof bad);
	memcpy(bad.data, "\xed\xa0\x80", 3);
	bad.size = 3;
	EXPECT_EQ(utf8_combine(&bad, &wc), UTF8_ERROR);
	utf8_data good;
	ASSERT_EQ(assemble("\xc3\xa9", &good), UTF8_DONE);
	EXPECT_EQ(utf8_combine(&good, &wc), UTF8_DONE);
	EXPECT_EQ(wc, 0xe9);
}

TEST_F(Utf8Test, StringRoutinesTakeBadBytesOneAtATime)
{
	struct {
		const char *in;
		bool valid;
		const char *sanitized;
		u_int width;
		size_t records;
	} cases[] = {
		{ "", true, "", 0, 0 },
		{ "abc", true, "abc", 3, 3 },
		{ "caf\xc3\xa9", true, "caf_", 4, 4 },
		{ "\xe4\xb8\xad!", true, "__!", 3, 2 },
		{ "a\tb", false, "a_b", 2, 3 },
		// E4 opens a character that the next byte breaks: E4 alone,
		// then A and B.
		{ "\xe4" "AB", false, "_AB", 2, 3 },
		// A lead byte at the very end.
		{ "ab\xc3", false, "ab_", 2, 3 },
		{ "\xff\xfe", false, "__", 0, 2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.in));
		EXPECT_EQ(utf8_isvalid(c.in), c.valid);
		EXPECT_EQ(utf8_sanitize(c.in), c.sanitized);
		EXPECT_EQ(utf8_cstrwidth(c.in), c.width);

		std::vector<utf8_data> array = utf8_fromcstr(c.in);
		ASSERT_EQ(array.size(), c.records + 1);
		EXPECT_EQ(array.back().size, 0);
		EXPECT_EQ(utf8_strlen(array.data()), c.records);
		EXPECT_EQ(utf8_tocstr(array.data()), c.in);
	}
}

TEST_F(Utf8Test, ArrayWidths)
{
	// A control byte in an array is its own record of width 1.
	std::vector<utf8_data> array = utf8_fromcstr("a\xe4\xb8\xad\x01");
	ASSERT_EQ(utf8_strlen(array.data()), 3u);
	EXPECT_EQ(array[1].width, 2);
	EXPECT_EQ(array[2].width, 1);
	EXPECT_EQ(utf8_strwidth(array.data(), -1), 4u);
	EXPECT_EQ(utf8_strwidth(array.data(), 2), 3u);
	EXPECT_EQ(utf8_strwidth(array.data(), 0), 0u);
	EXPECT_EQ(utf8_strwidth(array.data(), 10), 4u);
	EXPECT_EQ(utf8_strwidth(utf8_fromcstr("").data(), -1), 0u);

	utf8_data ud;
	ASSERT_EQ(assemble("\xe4\xb8\xad", &ud), UTF8_DONE);
	EXPECT_TRUE(utf8_cstrhas("x\xe4\xb8\xady", &ud));
	EXPECT_FALSE(utf8_cstrhas("x\xe4\xb8y", &ud));
	utf8_set(&ud, 'y');
	EXPECT_TRUE(utf8_cstrhas("x\xe4\xb8y", &ud));
	EXPECT_FALSE(utf8_cstrhas("", &ud));
}

TEST_F(Utf8Test, PadsToDisplayWidth)
{
	EXPECT_EQ(utf8_padcstr("\xe4\xb8\xad", 4), "\xe4\xb8\xad  ");
	EXPECT_EQ(utf8_rpadcstr("\xe4\xb8\xad", 4), "  \xe4\xb8\xad");
	EXPECT_EQ(utf8_padcstr("abcd", 4), "abcd");
	EXPECT_EQ(utf8_rpadcstr("abcdef", 4), "abcdef");
	EXPECT_EQ(utf8_padcstr("", 2), "  ");
}

TEST_F(Utf8Test, VisEncodesLoneBytesOnly)
{
	int flags = VIS_OCTAL | VIS_CSTYLE | VIS_TAB | VIS_NL;
	struct {
		std::string_view in;
		const char *out;
	} cases[] = {
		{ "plain text", "plain text" },
		{ "caf\xc3\xa9 \xe4\xb8\xad", "caf\xc3\xa9 \xe4\xb8\xad" },
		{ "a\tb\nc", "a\\tb\\nc" },
		{ "\x01\x7f", "\\001\\177" },
		{ "\xe4" "AB", "\\344AB" },
		{ std::string_view("a\0b", 3), "a\\0b" },
		{ "\xc3\xa9\xc3", "\xc3\xa9\\303" },
		// A dollar sign that could start a variable is escaped.
		{ "$HOME ${x} $_ $1 5$", "\\$HOME \\${x} \\$_ $1 5$" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.in));
		char buf[128];
		ASSERT_LT(4 * c.in.size() + 1, sizeof buf);
		int n = utf8_strvis(buf, c.in.data(), c.in.size(), flags);
		EXPECT_STREQ(buf, c.out);
		EXPECT_EQ(n, (int)strlen(c.out));
		EXPECT_EQ(utf8_stravis(c.in, flags), c.out);
	}

	// Octal only: no C-style escapes.
	EXPECT_EQ(utf8_stravis("a\tb", VIS_OCTAL | VIS_TAB), "a\\011b");
}

using Utf8DeathTest = Utf8Test;

TEST_F(Utf8DeathTest, AppendingPastTheEndIsFatal)
{
	utf8_data ud;
	ASSERT_EQ(assemble("\xc3\xa9", &ud), UTF8_DONE);
	EXPECT_EXIT(utf8_append(&ud, 0x80), testing::ExitedWithCode(1), "");
}

} // namespace
