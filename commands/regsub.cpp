#include "commands/regsub.h"

#include <regex.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Appends the replacement with its group references filled in from m
// (offsets relative to base).
static void
regsub_expand(std::string *out, const char *with, const char *base,
    const regmatch_t *m, size_t n)
{
	for (const char *cp = with; *cp != '\0'; cp++) {
		if (*cp != '\\') {
			*out += *cp;
			continue;
		}
		cp++;
		if (*cp == '\0')
			break;
		if (*cp >= '0' && *cp <= '9') {
			size_t i = *cp - '0';
			if (i < n && m[i].rm_so >= 0 && m[i].rm_eo > m[i].rm_so) {
				out->append(base + m[i].rm_so,
				    m[i].rm_eo - m[i].rm_so);
				continue;
			}
		}
		*out += *cp;
	}
}

std::optional<std::string>
regsub(const char *pattern, const char *replacement, const char *text,
    int flags, size_t limit)
{
	if (*text == '\0')
		return std::string();

	regex_t r;
	if (regsub_compile(&r, pattern, flags) != 0)
		return std::nullopt;

	std::string out;
	size_t start = 0, last = 0, end = strlen(text);
	bool empty = false;
	regmatch_t m[10];

	while (start <= end) {
		int eflags = start == 0 ? 0 : REG_NOTBOL;
		if (regexec(&r, text + start, 10, m, eflags) != 0) {
			out.append(text + last, end - last);
			break;
		}
		size_t so = start + m[0].rm_so, eo = start + m[0].rm_eo;

		out.append(text + last, so - last);
		if (empty || so != last || so != eo) {
			regsub_expand(&out, replacement, text + start, m, 10);
			last = start = eo;
			empty = false;
		} else {
			// An empty match where the last one ended: step over
			// one character, which is copied with the next piece.
			start = eo + 1;
			empty = true;
		}

		if (*pattern == '^') {
			out.append(text + last, end - last);
			break;
		}
		if (out.size() > limit)
			break;
	}
	regfree(&r);
	if (out.size() > limit)
		return std::nullopt;
	return out;
}

// How many expressions the compiled pattern may hold at most: some hundred
// thousand (a few tens of megabytes), far above any pattern written by hand.
static constexpr uint64_t regsub_most = 100000;

// A group being read: the expressions of what it holds so far, and of its
// last item (which a repetition applies to).
struct regsub_group {
	uint64_t total = 0;
	uint64_t last = 0;
};

static uint64_t
regsub_cap(uint64_t n)
{
	return n > regsub_most ? regsub_most + 1 : n;
}

// A repetition {m}, {m,} or {m,n} at p (after the brace): how many copies
// it makes; moves p past it.
static uint64_t
regsub_interval(const char **p)
{
	uint64_t m = 0, n = 0;
	bool comma = false, more = false;
	const char *q = *p;
	for (; *q != '\0' && *q != '}'; q++) {
		if (*q == ',')
			comma = true;
		else if (*q >= '0' && *q <= '9') {
			uint64_t &v = comma ? n : m;
			v = regsub_cap(v * 10 + (*q - '0'));
			if (comma)
				more = true;
		}
	}
	*p = *q == '}' ? q + 1 : q;
	uint64_t copies = comma && !more ? m + 1 : std::max(m, n);
	return std::max<uint64_t>(copies, 1);
}

// An estimate from above of the expressions pattern compiles to. Escaped
// and unescaped forms of the operators both count, whatever the syntax, so
// the estimate errs high.
static uint64_t
regsub_size(const char *pattern)
{
	std::vector<regsub_group> stack(1);
	for (const char *p = pattern; *p != '\0';) {
		regsub_group *g = &stack.back();
		char ch = *p++;
		if (ch == '\\' && *p != '\0')
			ch = *p++;
		switch (ch) {
		case '(':
			stack.emplace_back();
			continue;
		case ')':
			if (stack.size() > 1) {
				uint64_t inside = regsub_cap(g->total + g->last);
				stack.pop_back();
				g = &stack.back();
				g->total = regsub_cap(g->total + g->last);
				g->last = std::max<uint64_t>(inside, 1);
				continue;
			}
			break;
		case '+':
			g->last = regsub_cap(g->last * 2);
			continue;
		case '{':
			g->last = regsub_cap(g->last * regsub_interval(&p));
			continue;
		case '*':
		case '?':
		case '|':
		case '^':
		case '$':
			continue;
		case '[':
			// A bracket expression is one item: skip to its end (a
			// "]" first in it is one of its characters).
			if (*p == '^')
				p++;
			if (*p == ']')
				p++;
			while (*p != '\0' && *p != ']') {
				if (*p == '[' && (p[1] == ':' || p[1] == '.' ||
				    p[1] == '=')) {
					const char *end = strstr(p + 2, "]");
					p = end != nullptr ? end + 1 : p + 2;
				} else
					p++;
			}
			if (*p == ']')
				p++;
			break;
		}
		g->total = regsub_cap(g->total + g->last);
		g->last = 1;
		if (g->total > regsub_most)
			return g->total;
	}
	uint64_t size = 0;
	while (!stack.empty()) {
		size = regsub_cap(size + stack.back().total + stack.back().last);
		stack.pop_back();
	}
	return size;
}

int
regsub_compile(regex_t *r, const char *pattern, int flags)
{
	if (regsub_size(pattern) > regsub_most)
		return REG_ESPACE;
	return regcomp(r, pattern, flags);
}
