// Dense output as a busy 200-column terminal really gets it: words of
// ASCII and of UTF-8 of every width (accented Latin, Greek and Cyrillic,
// CJK and kana two columns wide, emoji, letters with combining marks),
// a change of colour or attribute every few words in every form programs
// use (the 16 colours, 256 and RGB colours, both with ";" and with ":",
// several attributes at once, resets), lines ending in CR LF, and now and
// then a cursor movement or an erase. The text comes from a seeded
// generator of its own (not the standard library's distributions, whose
// results differ between libraries), so every run and every machine sees
// the same bytes.
//
// The generator never writes a device status or cursor position query,
// so a measurement can mark the end of the text with one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

class bench_dense_gen {
public:
	explicit bench_dense_gen(uint64_t seed) : state_(seed | 1) {}

	// Appends lines until out holds at least size bytes. With crlf the
	// lines end in CR LF, as the pseudo-terminal's output translation
	// leaves them; without, in LF alone, for a program writing through
	// that translation.
	void
	generate(std::string *out, size_t size, bool crlf = true)
	{
		while (out->size() < size)
			line(out, crlf);
	}

private:
	uint64_t state_;

	uint32_t
	next()
	{
		// xorshift64*
		state_ ^= state_ >> 12;
		state_ ^= state_ << 25;
		state_ ^= state_ >> 27;
		return (uint32_t)((state_ * 0x2545f4914f6cdd1dULL) >> 32);
	}

	uint32_t below(uint32_t n) { return next() % n; }
	bool chance(uint32_t percent) { return below(100) < percent; }

	template <size_t N>
	static const char *
	pick(const char *const (&list)[N], uint32_t r)
	{
		return list[r % N];
	}

	static void
	add(std::string *out, const char *fmt, uint32_t a, uint32_t b = 0,
	    uint32_t c = 0)
	{
		char buf[64];
		int n = snprintf(buf, sizeof buf, fmt, a, b, c);
		out->append(buf, (size_t)n);
	}

	// A change of colour or attributes in one of the forms programs use.
	void
	sgr(std::string *out)
	{
		switch (below(16)) {
		case 0:
			out->append("\033[0m");
			break;
		case 1:
			out->append("\033[m");
			break;
		case 2:
			add(out, "\033[%um", 30 + below(8));
			break;
		case 3:
			add(out, "\033[1;%um", 30 + below(8));
			break;
		case 4:
			add(out, "\033[%u;%um", 90 + below(8), 40 + below(8));
			break;
		case 5:
			add(out, "\033[38;5;%um", below(256));
			break;
		case 6:
			add(out, "\033[48;5;%um", below(256));
			break;
		case 7:
			add(out, "\033[38:5:%um", below(256));
			break;
		case 8:
			add(out, "\033[38;2;%u;%u;%um", below(256), below(256),
			    below(256));
			break;
		case 9:
			add(out, "\033[48;2;%u;%u;%um", below(256), below(256),
			    below(256));
			break;
		case 10:
			add(out, "\033[38:2::%u:%u:%um", below(256), below(256),
			    below(256));
			break;
		case 11:
			add(out, "\033[0;1;4;38;5;%u;48;5;%um", below(256),
			    below(256));
			break;
		case 12:
			add(out, "\033[4:%um", below(4) + 1);
			break;
		case 13:
			out->append(pick(attrs_, next()));
			break;
		case 14:
			add(out, "\033[39;%um", 40 + below(8));
			break;
		default:
			add(out, "\033[0;%u;%um", 30 + below(8), 1 + below(2) * 6);
			break;
		}
	}

	// A word and the number of columns it takes.
	u_int
	word(std::string *out)
	{
		uint32_t r = below(100);
		const char *w;
		u_int cols;
		if (r < 55) {
			w = pick(ascii_, next());
			cols = 0;
			for (const char *p = w; *p != '\0'; p++)
				cols++;
		} else if (r < 70) {
			w = pick(latin_, next());
			cols = columns(w);
		} else if (r < 78) {
			w = pick(greek_cyrillic_, next());
			cols = columns(w);
		} else if (r < 90) {
			w = pick(cjk_, next());
			cols = columns(w);
		} else if (r < 95) {
			w = pick(combining_, next());
			cols = columns(w);
		} else {
			w = pick(emoji_, next());
			cols = columns(w);
		}
		out->append(w);
		return cols;
	}

	// Columns of a word from the lists below, near enough for choosing
	// line lengths: a character is one column, but for three- and
	// four-byte ones (two) and combining marks (U+0300 to U+036F, none).
	static u_int
	columns(const char *w)
	{
		u_int cols = 0;
		for (const u_char *p = (const u_char *)w; *p != '\0';) {
			if (*p < 0x80) {
				cols++;
				p++;
			} else if (*p < 0xe0) {
				bool mark = (*p == 0xcc) ||
				    (*p == 0xcd && p[1] < 0xb0);
				cols += mark ? 0 : 1;
				p += 2;
			} else if (*p < 0xf0) {
				cols += 2;
				p += 3;
			} else {
				cols += 2;
				p += 4;
			}
		}
		return cols;
	}

	// Now and then the cursor moves or something is erased, as prompts,
	// progress bars and editors do.
	void
	movement(std::string *out)
	{
		switch (below(8)) {
		case 0:
			out->append("\033[K");
			break;
		case 1:
			add(out, "\033[%uD", 1 + below(8));
			break;
		case 2:
			add(out, "\033[%uC", 1 + below(8));
			break;
		case 3:
			out->append("\033[A\033[B");
			break;
		case 4:
			add(out, "\033[%uX", 1 + below(6));
			break;
		case 5:
			out->append("\r\033[2K");
			break;
		case 6:
			add(out, "\033[%uG", 1 + below(200));
			break;
		default:
			add(out, "\033[%u;%uH\033[1K", 30 + below(20),
			    1 + below(200));
			break;
		}
	}

	void
	line(std::string *out, bool crlf)
	{
		// Most lines fit 200 columns; a few wrap.
		u_int width = chance(5) ? 200 + below(150) : 10 + below(190);
		u_int cols = 0, words = 0, next_sgr = 1 + below(4);
		while (cols < width) {
			if (++words == next_sgr) {
				sgr(out);
				next_sgr = words + 2 + below(4);
			}
			if (chance(2))
				movement(out);
			cols += word(out);
			if (cols < width) {
				out->push_back(chance(5) ? '\t' : ' ');
				cols++;
			}
		}
		if (chance(30))
			out->append("\033[0m");
		out->append(crlf ? "\r\n" : "\n");
	}

	static constexpr const char *attrs_[] = {
		"\033[1m", "\033[2m", "\033[3m", "\033[4m", "\033[7m",
		"\033[22m", "\033[23m", "\033[24m", "\033[27m", "\033[9m",
		"\033[53m", "\033[1;3;4m",
	};
	static constexpr const char *ascii_[] = {
		"the", "of", "and", "to", "in", "is", "for", "with", "that",
		"on", "build", "error:", "warning:", "./src/main.c:42:7",
		"0x7ffd3a2c", "[INFO]", "request", "completed", "status=200",
		"ms=12", "--verbose", "grid_set_cells()", "{", "}", "=>", "|",
		"2024-05-01T12:00:01Z", "user@host:~$", "100%", "#####",
		"std::vector<int>", "self.items[i]", "GET", "/api/v1/items",
		"passed", "FAILED", "ok", "-rw-r--r--", "1.2.3", "12345678",
	};
	static constexpr const char *latin_[] = {
		"caf\xc3\xa9", "na\xc3\xafve", "r\xc3\xa9sum\xc3\xa9",
		"M\xc3\xbcller", "Zo\xc3\xab", "\xc3\xa0 la",
		"Stra\xc3\x9f" "e", "\xc3\xa7" "a", "fa\xc3\xa7" "ade",
		"\xc5\x81\xc3\xb3" "d\xc5\xba", "\xe2\x80\x98quoted\xe2\x80\x99",
		"\xe2\x86\x92", "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80",
		"\xe2\x9c\x93", "\xc2\xb1" "5\xc2\xb0" "C",
	};
	static constexpr const char *greek_cyrillic_[] = {
		"\xce\xb1\xce\xb2\xce\xb3", "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82",
		"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
		"\xd0\xbc\xd0\xb8\xd1\x80", "\xd0\x9e\xd0\xba",
	};
	static constexpr const char *cjk_[] = {
		"\xe4\xb8\xad\xe6\x96\x87", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
		"\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88",
		"\xe4\xbf\xae\xe6\xad\xa3", "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab"
		    "\xe3\x81\xa1\xe3\x81\xaf",
		"\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", "\xef\xbc\xa1\xef\xbc\xa2",
	};
	static constexpr const char *combining_[] = {
		"e\xcc\x81t\xcc\x81", "a\xcc\x8a", "n\xcc\x83o",
		"Z\xcc\x87" "a", "o\xcc\x88\xcc\x84",
	};
	static constexpr const char *emoji_[] = {
		"\xf0\x9f\x98\x80", "\xf0\x9f\x9a\x80", "\xf0\x9f\x94\xa5",
		"\xf0\x9f\x8e\x89\xf0\x9f\x8e\x89",
	};
};

// 4 MiB of dense output for the benchmarks and the replay tool.
inline const std::string &
bench_dense()
{
	static std::string text = [] {
		std::string t;
		bench_dense_gen(18).generate(&t, 4 * 1024 * 1024);
		return t;
	}();
	return text;
}
