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

// The new text, or none when the pattern does not compile, the new text
// would be longer than limit bytes, or matching would cost more than what
// is left of *budget (see regsub_charge; null for no bound).
std::optional<std::string> regsub(const char *pattern,
    const char *replacement, const char *text, int flags,
    size_t limit = SIZE_MAX, uint64_t *budget = nullptr);

// What regsub_cost returns for a pattern that is refused.
constexpr uint64_t REGSUB_REFUSED = UINT64_MAX;

// An estimate from above of the expressions pattern compiles to, which is
// also about the work of matching it per character of text; REGSUB_REFUSED
// when compiling or matching it would be slow: repetitions that multiply
// into a huge expression ("a" followed by 25 "+" takes gigabytes), long
// runs of what can match empty text ("(x?){1000}", "x{0,10000}") and
// back-references (matching them tries every way the groups could have
// matched: seconds on a short line); so are groups nested deeper than a
// hundred (the C library reads them by recursion). Escaped and unescaped
// operators both count, whatever the syntax, so the estimate errs high.
uint64_t regsub_cost(const char *pattern);

// regcomp, refusing (as a pattern that does not compile, REG_ESPACE) what
// regsub_cost refuses; *cost (when given) receives the estimate. Every
// regular expression from a format, a command or a search is compiled
// through this.
int regsub_compile(regex_t *r, const char *pattern, int flags,
    uint64_t *cost = nullptr);

// Takes the work of matching a pattern of the given cost against count
// texts of length characters from *budget (a unit is some tens of
// nanoseconds at worst); false, taking nothing, when not that much is left.
// A null budget has no bound.
bool regsub_charge(uint64_t *budget, uint64_t cost, size_t length,
    size_t count = 1);
