#include "commands/regsub.h"

#include <regex.h>

#include <cstring>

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
	if (regcomp(&r, pattern, flags) != 0)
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
