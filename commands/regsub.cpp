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
    int flags, size_t limit, uint64_t *budget)
{
	if (*text == '\0')
		return std::string();

	regex_t r;
	uint64_t cost;
	if (regsub_compile(&r, pattern, flags, &cost) != 0)
		return std::nullopt;

	std::string out;
	size_t start = 0, last = 0, end = strlen(text);
	bool empty = false;
	regmatch_t m[10];

	// The searches from one match to the next together try each position
	// of the text once: one charge covers them all.
	if (!regsub_charge(budget, cost, end)) {
		regfree(&r);
		return std::nullopt;
	}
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

// What a pattern may cost at most. The C library copies a repeated
// expression once for each repetition it must hold, so stacked or nested
// repetitions multiply its size; and it works out, for every expression,
// all those it can reach without reading a character, so a long run of
// expressions that can match empty text costs the square of its length to
// compile and as much again at each character matched. Both are kept to a
// few milliseconds' work.
static constexpr uint64_t regsub_most = 10000;
static constexpr uint64_t regsub_run_most = 500;
// The C library reads each group by recursion: some tens of thousands
// nested run the process out of stack.
static constexpr size_t regsub_depth_most = 100;

static uint64_t
regsub_cap(uint64_t n)
{
	return n > regsub_most ? regsub_most + 1 : n;
}

namespace {

// A group being read: the expressions of what it holds so far, and of its
// last item (which a repetition applies to).
struct regsub_group {
	uint64_t total = 0;
	uint64_t last = 0;
	bool last_empty = false;	// the last item can match empty text
	bool branch_empty = true;	// so can every finished item of the branch
	bool empty = false;		// some finished branch can match empty text
	uint64_t run = 0;		// expressions in the run of items before
					// the last that can all match empty text
};

struct regsub_estimate {
	std::vector<regsub_group> stack{ 1 };
	uint64_t longest_run = 0;

	// Adds the last item of g to what g holds.
	void
	finish(regsub_group *g)
	{
		if (g->last == 0)
			return;
		g->total = regsub_cap(g->total + g->last);
		if (g->last_empty) {
			g->run = regsub_cap(g->run + g->last);
			longest_run = std::max(longest_run, g->run);
		} else {
			g->run = 0;
			g->branch_empty = false;
		}
		g->last = 0;
	}

	// Starts a new item of n expressions in g.
	void
	item(regsub_group *g, uint64_t n, bool empty)
	{
		finish(g);
		g->last = n;
		g->last_empty = empty;
	}

	// A repetition of g's last item into copies copies (extra of them
	// optional); repeating what can already match empty text makes the
	// closure work grow much faster, so it counts double.
	void
	repeat(regsub_group *g, uint64_t copies, uint64_t extra, bool empty)
	{
		uint64_t n = regsub_cap(regsub_cap(g->last * copies) + extra);
		if (g->last_empty)
			n = regsub_cap(n * 2);
		g->last = std::max<uint64_t>(n, 1);
		g->last_empty = g->last_empty || empty;
		longest_run = std::max(longest_run, g->last_empty ? g->last : 0);
	}

	// The end of a branch: whether it can match empty text.
	void
	branch(regsub_group *g)
	{
		finish(g);
		g->empty = g->empty || g->branch_empty;
		g->branch_empty = true;
		g->run = 0;
	}
};

} // namespace

// A repetition {m}, {m,} or {m,n} at p (after the brace): its least and
// most copies; moves p past it.
static void
regsub_interval(const char **p, uint64_t *least, uint64_t *most)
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
	*least = m;
	*most = std::max<uint64_t>(comma && !more ? m + 1 : std::max(m, n), 1);
}

// Skips a bracket expression at p (after the "["): a "]" first in it is
// one of its characters.
static const char *
regsub_bracket(const char *p)
{
	if (*p == '^')
		p++;
	if (*p == ']')
		p++;
	while (*p != '\0' && *p != ']') {
		if (*p == '[' && (p[1] == ':' || p[1] == '.' || p[1] == '=')) {
			const char *end = strstr(p + 2, "]");
			p = end != nullptr ? end + 1 : p + 2;
		} else
			p++;
	}
	return *p == ']' ? p + 1 : p;
}

uint64_t
regsub_cost(const char *pattern)
{
	regsub_estimate e;
	for (const char *p = pattern; *p != '\0';) {
		regsub_group *g = &e.stack.back();
		char ch = *p++;
		bool escaped = false;
		if (ch == '\\' && *p != '\0') {
			ch = *p++;
			escaped = true;
		}
		// A back-reference makes matching try every way the groups
		// could have matched: seconds on a line of text.
		if (escaped && ch >= '1' && ch <= '9')
			return REGSUB_REFUSED;
		switch (ch) {
		case '(':
			if (e.stack.size() > regsub_depth_most)
				return REGSUB_REFUSED;
			e.stack.emplace_back();
			continue;
		case ')':
			if (e.stack.size() > 1) {
				e.branch(g);
				uint64_t inside = std::max<uint64_t>(g->total, 1);
				bool empty = g->empty;
				e.stack.pop_back();
				e.item(&e.stack.back(), inside, empty);
				continue;
			}
			break;
		case '|':
			e.branch(g);
			continue;
		case '*':
		case '?':
			e.repeat(g, 1, 1, true);
			continue;
		case '+':
			e.repeat(g, 2, 1, false);
			continue;
		case '{': {
			uint64_t least, most;
			regsub_interval(&p, &least, &most);
			e.repeat(g, most, most - std::min(least, most),
			    least == 0);
			continue;
		}
		case '^':
		case '$':
			continue;
		case '[':
			p = regsub_bracket(p);
			break;
		}
		e.item(g, 1, false);
		if (g->total > regsub_most || e.longest_run > regsub_run_most)
			return REGSUB_REFUSED;
	}
	uint64_t size = 0;
	while (!e.stack.empty()) {
		e.branch(&e.stack.back());
		size = regsub_cap(size + e.stack.back().total);
		e.stack.pop_back();
	}
	if (size > regsub_most || e.longest_run > regsub_run_most)
		return REGSUB_REFUSED;
	return std::max<uint64_t>(size, 1);
}

int
regsub_compile(regex_t *r, const char *pattern, int flags, uint64_t *cost)
{
	uint64_t n = regsub_cost(pattern);
	if (n == REGSUB_REFUSED)
		return REG_ESPACE;
	if (cost != nullptr)
		*cost = n;
	return regcomp(r, pattern, flags);
}

bool
regsub_charge(uint64_t *budget, uint64_t cost, size_t length, size_t count)
{
	if (budget == nullptr)
		return true;
	// Building the matcher's states costs about the pattern's size at
	// each character; a search tried from each position may run on to
	// the end of the text, a much cheaper step each.
	uint64_t n = length;
	if (n > *budget)
		return false;
	uint64_t work = cost * (n + 1) + n * n / 16;
	if (count != 0 && work > *budget / count)
		return false;
	*budget -= work * count;
	return true;
}
