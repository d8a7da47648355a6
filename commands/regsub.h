// Regular-expression substitution, as the "s" modifier of formats uses it.
//
// Every match of pattern (POSIX, compiled with the given regcomp flags) in
// text is replaced by replacement, where a backslash and a digit n stands
// for what group n matched (the digit itself when the group matched
// nothing) and a backslash before anything else stands for that character.
// A pattern that matches empty text inserts the replacement between the
// characters; a pattern beginning with "^" replaces at most once.
#pragma once

#include <regex.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The new text, or none when the pattern does not compile or the new text
// would be longer than limit bytes.
std::optional<std::string> regsub(const char *pattern,
    const char *replacement, const char *text, int flags,
    size_t limit = SIZE_MAX);

// regcomp, refusing (as a pattern that does not compile, REG_ESPACE) one
// whose repetitions would make the compiled form huge: the C library copies
// a repeated expression once for each repetition it must hold, so stacked
// or nested repetitions grow it exponentially ("a" followed by 25 "+" takes
// gigabytes). Every regular expression from a format, a command or a search
// is compiled through this.
int regsub_compile(regex_t *r, const char *pattern, int flags);
