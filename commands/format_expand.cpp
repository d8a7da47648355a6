// Format expansion: the walk over a format's text, "#{...}" replacement with
// its modifiers, and the entry points.
#include "commands/format.h"
#include "commands/format_internal.h"

#include "commands/cmd_queue.h"
#include "commands/regsub.h"
#include "server/log.h"
#include "server/xmalloc.h"
#include "terminal/utf8.h"

#include <fnmatch.h>
#include <regex.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <vector>

// Writes the trace to the log and, when the tree is verbose and has a command item, prints it to
// that command as well. Call it through format_log, which tests format_logging first, so the
// arguments are not evaluated when no trace is wanted.
void
format_log1(format_tree *ft, const char *from, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string s = xvstrformat(fmt, ap);
	va_end(ap);

	log_debug("%s: %s", from, s.c_str());
	if (ft->item != nullptr && (ft->flags & FORMAT_VERBOSE)) {
		static const char spaces[] = "          ";
		// Clamped before the cast to int. A precision larger than the string is harmless: the
		// indent stops at the ten spaces there are.
		int depth = ft->loop > FORMAT_LOOP_LIMIT ? (int)FORMAT_LOOP_LIMIT :
		    (int)ft->loop;
		cmdq_print(ft->item, "#%.*s%s", depth, spaces, s.c_str());
	}
}

// False is exactly the empty string and "0"; "00", " " and "no" are all true.
bool
format_true(std::string_view s)
{
	return !s.empty() && s != "0";
}

bool
format_true(const char *s)
{
	return s != nullptr && format_true(std::string_view(s));
}

// Finds the first character of set that stands outside nested "#{...}", or npos. In "#{a,b},c"
// with set ",", the comma at 3 is passed over because one brace is open, and the one at 6 is
// returned.
size_t
format_skip(std::string_view s, std::string_view set)
{
	// What stops the walk: "#", "}" and the set's characters.
	bool stop[256] = {};
	stop[(u_char)'#'] = stop[(u_char)'}'] = true;
	for (char c : set)
		stop[(u_char)c] = true;

	int brackets = 0;
	for (size_t i = 0; i < s.size(); i++) {
		char ch = s[i];
		if (!stop[(u_char)ch])
			continue;
		// The pairs "#,", "##", "#{" and "#}" are stepped over whole, so an escaped comma or brace
		// neither ends the search nor changes the count. format_expand1 later turns the escapes
		// into the plain character.
		if (ch == '#' && i + 1 < s.size()) {
			char next = s[i + 1];
			if (next == '{')
				brackets++;
			if (next == ',' || next == '#' || next == '{' ||
			    next == '}') {
				i++;
				continue;
			}
		}
		// Counted down before the test below, so that when "}" is in set the brace closing the
		// outermost "#{" is the one returned.
		if (ch == '}')
			brackets--;
		if (brackets == 0 && set.find(ch) != set.npos)
			return i;
	}
	return std::string_view::npos;
}

static bool
format_is_end(char ch)
{
	return ch == ';' || ch == ':';
}

// Printable ASCII that is neither a letter, a digit nor a space.
static bool
format_is_punct(char ch)
{
	return ch > 0x20 && ch < 0x7f && !(ch >= '0' && ch <= '9') &&
	    !(ch >= 'a' && ch <= 'z') && !(ch >= 'A' && ch <= 'Z');
}

// Past the end this gives a NUL, which is neither an end nor punctuation, so the parser can look
// ahead without checking the length.
static char
format_at(std::string_view s, size_t i)
{
	return i < s.size() ? s[i] : '\0';
}

// Reads the modifier list at the start of the text between the braces.
// Returns false with no modifiers when the text holds no valid list; on
// success *body is what follows the ":".
static bool
format_build_modifiers(format_tree *ft, std::string_view text,
    std::vector<format_modifier> *list, std::string_view *body)
{
	size_t cp = 0;
	list->clear();

	while (cp < text.size() && text[cp] != ':') {
		if (text[cp] == ';')
			cp++;
		// c0 is NUL when a ";" ended the text. The tests below check for that first, because
		// strchr also finds the terminator of its string.
		char c0 = format_at(text, cp), c1 = format_at(text, cp + 1);

		// One character, no arguments.
		if (c0 != '\0' && strchr("lbdtqETSWP<>", c0) != nullptr &&
		    format_is_end(c1)) {
			format_modifier &fm = list->emplace_back();
			fm.modifier[0] = c0;
			fm.size = 1;
			cp++;
			continue;
		}

		// Two characters, no arguments.
		std::string_view two = text.substr(cp, 2);
		// Tried before the forms with arguments, where "==" would be read as "=" using "=" for its
		// delimiter.
		if ((two == "||" || two == "&&" || two == "!=" || two == "==" ||
		    two == "<=" || two == ">=") &&
		    format_is_end(format_at(text, cp + 2))) {
			format_modifier &fm = list->emplace_back();
			fm.modifier[0] = two[0];
			fm.modifier[1] = two[1];
			fm.size = 2;
			cp += 2;
			continue;
		}

		// One character with arguments.
		if (c0 == '\0' || strchr("mCs=p", c0) == nullptr)
			break;
		format_modifier fm;
		fm.modifier[0] = c0;
		fm.size = 1;

		// The modifier is bare, so argv stays empty; whoever reads an argument must check the size
		// first.
		if (format_is_end(c1)) {
			list->push_back(std::move(fm));
			cp++;
			continue;
		}

		// "-" is punctuation but not a delimiter, so "=-10:" gives the single argument "-10".
		if (!format_is_punct(c1) || c1 == '-') {
			// A single argument, up to the end of the modifier.
			std::string_view rest = text.substr(cp + 1);
			size_t end = format_skip(rest, ":;");
			// Plain variable names often end here: "session_name" starts like "s" with the
			// argument "ession_name", but no ":" follows, so it is not a modifier list.
			if (end == rest.npos)
				goto fail;
			fm.argv.push_back(format_expand1(ft, rest.substr(0, end),
			    false));
			cp = cp + 1 + end;
			list->push_back(std::move(fm));
			continue;
		}

		// Several arguments between a delimiter; the last is optional.
		{
			// The delimiter is whatever follows the letter. For "s/a/b/:" the loop takes "a" and
			// then "b", and stops at the third "/" because ":" comes next. For "s/a/b/i:" it takes
			// "i" as a third argument and stops on the ":".
			char set[] = { c1, ':', ';', '\0' };
			cp++;
			do {
				if (text[cp] == c1 &&
				    format_is_end(format_at(text, cp + 1))) {
					cp++;
					break;
				}
				std::string_view rest = text.substr(cp + 1);
				size_t end = format_skip(rest, set);
				if (end == rest.npos)
					goto fail;
				fm.argv.push_back(format_expand1(ft,
				    rest.substr(0, end), false));
				// cp lands on the character format_skip found, so text[cp] is in range for the
				// tests of this loop.
				cp = cp + 1 + end;
			} while (!format_is_end(text[cp]));
			list->push_back(std::move(fm));
		}
	}
	if (cp >= text.size() || text[cp] != ':')
		goto fail;
	*body = text.substr(cp + 1);
	return true;

// Modifiers already read are dropped, so a list counts as a whole or not at all, and the text is
// then taken as a name or a condition.
fail:
	list->clear();
	*body = text;
	return false;
}

// The number of a "=" or "p" modifier, at most FORMAT_WIDTH_MAX either
// way; 0 when it is not one.
static long long
format_modifier_number(const std::string &s)
{
	if (s.empty())
		return 0;
	char *end;
	errno = 0;
	long long n = strtoll(s.c_str(), &end, 10);
	// Trailing text, overflow or a value outside int gives 0, which format_replace takes as no
	// limit or padding: "12x" is ignored, not read as 12.
	if (*end != '\0' || errno != 0 || n < INT_MIN || n > INT_MAX)
		return 0;
	return std::clamp(n, -FORMAT_WIDTH_MAX, FORMAT_WIDTH_MAX);
}

// Flags are letters in the first argument, in any order: "m/ri:" sets both "r" and "i".
static bool
format_flag(const format_modifier *fm, char flag)
{
	return !fm->argv.empty() && strchr(fm->argv[0].c_str(), flag) != nullptr;
}

// "m": a glob, or a regular expression with "r"; "i" ignores case.
static const char *
format_match(format_tree *ft, const format_modifier *fm,
    const std::string &pattern, const std::string &text)
{
	// Without FNM_PATHNAME a "*" also matches "/", so a glob can span a whole path.
	if (!format_flag(fm, 'r')) {
		int flags = format_flag(fm, 'i') ? FNM_CASEFOLD : 0;
		return fnmatch(pattern.c_str(), text.c_str(), flags) == 0 ?
		    "1" : "0";
	}
	int flags = REG_EXTENDED | REG_NOSUB;
	if (format_flag(fm, 'i'))
		flags |= REG_ICASE;
	regex_t r;
	uint64_t cost;
	if (regsub_compile(&r, pattern.c_str(), flags, &cost) != 0)
		return "0";
	// The cost is charged before the match runs. When too little is left, the answer is "0", the
	// same as for no match, and the compiled pattern must still be freed.
	if (!regsub_charge(format_matching(ft), cost, text.size())) {
		regfree(&r);
		return "0";
	}
	bool matched = regexec(&r, text.c_str(), 0, nullptr, 0) == 0;
	regfree(&r);
	return matched ? "1" : "0";
}

// Gives "1" or "0". For "m" the left side is the pattern and the right side the text.
static const char *
format_compare(format_tree *ft, const format_modifier *cmp,
    const std::string &left, const std::string &right)
{
	std::string_view op(cmp->modifier, cmp->size);
	bool result;
	if (op == "||")
		result = format_true(left) || format_true(right);
	else if (op == "&&")
		result = format_true(left) && format_true(right);
	else if (op == "m")
		return format_match(ft, cmp, left, right);
	else {
		// The order is that of the bytes, not of numbers: "10" is less than "9" because "1" sorts
		// before "9".
		int n = strcmp(left.c_str(), right.c_str());
		if (op == "==")
			result = n == 0;
		else if (op == "!=")
			result = n != 0;
		else if (op == "<")
			result = n < 0;
		else if (op == ">")
			result = n > 0;
		else if (op == "<=")
			result = n <= 0;
		else
			result = n >= 0;
	}
	return result ? "1" : "0";
}

// "#{?condition,true,false}". In a #() command, the branch keeps the
// command's text as it is when through is set.
static bool
format_condition(format_tree *ft, std::string_view copy, int lookup,
    std::string *value, bool through)
{
	std::string_view rest = copy.substr(1);
	size_t comma = format_skip(rest, ",");
	if (comma == rest.npos) {
		format_log(ft, "format_replace", "condition syntax error: %.*s",
		    (int)rest.size(), rest.data());
		return false;
	}
	std::string_view condition = rest.substr(0, comma);
	format_log(ft, "format_replace", "condition is: %.*s",
	    (int)condition.size(), condition.data());

	std::string found;
	// The condition is first tried as a variable name, with the lookup modifiers applied, and is
	// expanded as a format only when there is no such variable.
	std::optional<std::string> lookup_value = format_find(ft, condition,
	    lookup);
	if (lookup_value.has_value()) {
		found = std::move(*lookup_value);
		format_log(ft, "format_replace", "condition '%.*s' found",
		    (int)condition.size(), condition.data());
	} else {
		{
			// What the condition reads only picks a branch, so those reads are forgotten. The
			// block ends before a branch is expanded, because the reads of the branch do count.
			format_job_test test(ft);
			found = format_expand1(ft, condition, false);
		}
		// Text that expands to itself is taken for an unknown name. A literal condition is
		// therefore false, even "1", unless a variable has that name.
		if (found == condition) {
			format_log(ft, "format_replace",
			    "condition '%.*s' not found; assuming false",
			    (int)condition.size(), condition.data());
			found.clear();
		} else {
			format_log(ft, "format_replace",
			    "condition '%.*s' found: %s",
			    (int)condition.size(), condition.data(),
			    found.c_str());
		}
	}

	std::string_view branches = rest.substr(comma + 1);
	// Only the first comma splits: in "a,b,c" the true branch is "a" and the false one "b,c". A
	// comma within the true branch must be written "#,".
	size_t split = format_skip(branches, ",");
	if (split == branches.npos) {
		format_log(ft, "format_replace",
		    "condition '%.*s' syntax error: %.*s",
		    (int)condition.size(), condition.data(),
		    (int)branches.size(), branches.data());
		return false;
	}
	// Only the chosen branch is expanded, so a "#()" in the other one does not run.
	format_job_scope scope(ft, through);
	if (format_true(found)) {
		format_log(ft, "format_replace", "condition '%.*s' is true",
		    (int)condition.size(), condition.data());
		*value = format_expand1(ft, branches.substr(0, split), false);
	} else {
		format_log(ft, "format_replace", "condition '%.*s' is false",
		    (int)condition.size(), condition.data());
		*value = format_expand1(ft, branches.substr(split + 1), false);
	}
	return true;
}

// Modifier bits gathered while walking the list.
constexpr int FORMAT_LITERAL = 0x10;
// These bits share one int with FORMAT_TIMESTRING, FORMAT_BASENAME, FORMAT_DIRNAME and
// FORMAT_QUOTE, so a new one must differ from those too.
constexpr int FORMAT_EXPAND = 0x20;
constexpr int FORMAT_EXPANDTIME = 0x40;
constexpr int FORMAT_SESSIONS = 0x80;
constexpr int FORMAT_WINDOWS = 0x100;
constexpr int FORMAT_PANES = 0x200;

// Replaces one "#{...}" (key is the text between the braces), appending the
// value to out; false when it is malformed.
static bool
format_replace(format_tree *ft, std::string_view key, std::string *out)
{
	// In a #() command, a value that pane programs control goes in as a
	// mark (format_job.cpp); what it is made from is expanded with the real
	// values.
	if (!format_charge(ft, 1)) {
		// False ends the walk of the calling format_expand1, which returns the text it has made up
		// to here.
		format_log(ft, "format_replace", "out of work at %.*s",
		    (int)key.size(), key.data());
		return false;
	}

	// Must be read before the scope below turns active off. The two counts are compared again
	// further down, to tell whether anything expanded in between read text that pane programs
	// control.
	format_job_values *jv = ft->job_values;
	bool refer = jv != nullptr && jv->active;
	u_int reads = jv != nullptr ? jv->reads : 0;
	u_int program_reads = ft->program_reads;
	format_job_scope real(ft, false);

	std::vector<format_modifier> list;
	std::string_view copy;
	// The result can be ignored: on failure the list is empty and copy is the whole key, as a
	// plain name or a "?" condition needs.
	format_build_modifiers(ft, key, &list, &copy);

	int modifiers = 0;
	// These pointers, and marker, point into list, which must not change once the walk over it has
	// begun.
	const format_modifier *cmp = nullptr, *search = nullptr;
	std::vector<const format_modifier *> subs;
	long long limit = 0, width = 0;
	const char *marker = nullptr;

	// A later comparison, search, limit or width replaces an earlier one, while substitutions add
	// up and run in the order written.
	for (u_int i = 0; i < list.size(); i++) {
		const format_modifier *fm = &list[i];
		if (format_logging(ft)) {
			format_log(ft, "format_replace", "modifier %u is %s", i,
			    fm->modifier);
			for (size_t j = 0; j < fm->argv.size(); j++) {
				format_log(ft, "format_replace",
				    "modifier %u argument %d: %s", i, (int)j,
				    fm->argv[j].c_str());
			}
		}
		if (fm->size == 2) {
			cmp = fm;
			continue;
		}
		switch (fm->modifier[0]) {
		case 'l':
			modifiers |= FORMAT_LITERAL;
			break;
		case 'b':
			modifiers |= FORMAT_BASENAME;
			break;
		case 'd':
			modifiers |= FORMAT_DIRNAME;
			break;
		case 't':
			modifiers |= FORMAT_TIMESTRING;
			break;
		case 'q':
			modifiers |= FORMAT_QUOTE;
			break;
		case 'E':
			modifiers |= FORMAT_EXPAND;
			break;
		case 'T':
			modifiers |= FORMAT_EXPANDTIME;
			break;
		case 'S':
			modifiers |= FORMAT_SESSIONS;
			break;
		case 'W':
			modifiers |= FORMAT_WINDOWS;
			break;
		case 'P':
			modifiers |= FORMAT_PANES;
			break;
		case '<':
		case '>':
		case 'm':
			cmp = fm;
			break;
		case 'C':
			search = fm;
			break;
		case 's':
			if (fm->argv.size() >= 2)
				subs.push_back(fm);
			break;
		case '=':
			if (fm->argv.empty())
				break;
			// "=/10/...:" gives the limit 10 and the marker "...".
			limit = format_modifier_number(fm->argv[0]);
			marker = fm->argv.size() >= 2 ? fm->argv[1].c_str() :
			    nullptr;
			break;
		case 'p':
			if (fm->argv.empty())
				break;
			width = format_modifier_number(fm->argv[0]);
			break;
		}
	}
	// Only format_find applies these four, so they act on a plain name or a condition's name and
	// do nothing to a loop, search or comparison.
	int lookup = modifiers & (FORMAT_TIMESTRING | FORMAT_BASENAME |
	    FORMAT_DIRNAME | FORMAT_QUOTE);

	std::string value;
	bool program_text = false;
	// Whether the result goes into a #() command as it is made: then a
	// condition's branch, a loop's body or an expanded value keeps its own
	// marks. Else the whole result is one value.
	bool through = refer && subs.empty() && limit == 0 && width == 0;
	// Whether the command's mark must arrive as one word, as "q" asked.
	bool word = false;
	// The order of the tests is the precedence: with several kinds present, the first that applies
	// makes the value and the others are ignored.
	if (modifiers & FORMAT_LITERAL)
		value = copy;
	else if (modifiers & FORMAT_SESSIONS) {
		format_job_scope scope(ft, through);
		value = format_loop_sessions(ft, copy);
	} else if (modifiers & FORMAT_WINDOWS) {
		format_job_scope scope(ft, through);
		if (!format_loop_windows(ft, copy, &value))
			goto fail;
	} else if (modifiers & FORMAT_PANES) {
		format_job_scope scope(ft, through);
		if (!format_loop_panes(ft, copy, &value))
			goto fail;
	} else if (search != nullptr) {
		format_job_test test(ft);
		std::string term = format_expand1(ft, copy, false);
		value = format_search(ft, search, term);
	} else if (cmp != nullptr) {
		// The result is only "1" or "0", so no program text gets into the value and the reads are
		// forgotten.
		format_job_test test(ft);
		size_t comma = format_skip(copy, ",");
		if (comma == copy.npos) {
			format_log(ft, "format_replace",
			    "compare %s syntax error: %.*s", cmp->modifier,
			    (int)copy.size(), copy.data());
			goto fail;
		}
		// Both sides are expanded even when the left one settles "||" or "&&", so jobs in either
		// are started. Further commas belong to the right side.
		std::string left = format_expand1(ft, copy.substr(0, comma),
		    false);
		std::string right = format_expand1(ft, copy.substr(comma + 1),
		    false);
		format_log(ft, "format_replace", "compare %s left is: %s",
		    cmp->modifier, left.c_str());
		format_log(ft, "format_replace", "compare %s right is: %s",
		    cmp->modifier, right.c_str());
		value = format_compare(ft, cmp, left, right);
	} else if (!copy.empty() && copy[0] == '?') {
		if (!format_condition(ft, copy, lookup, &value, through))
			goto fail;
	} else {
		program_text = format_is_program_text(copy);
		int flags = lookup;
		if (refer && program_text && (flags & FORMAT_QUOTE)) {
			// The job makes it one word instead: escaped, the
			// value would keep its backslashes.
			flags &= ~FORMAT_QUOTE;
			word = true;
		}
		std::optional<std::string> found = format_find(ft, copy,
		    flags);
		if (found.has_value()) {
			format_log(ft, "format_replace",
			    "format '%.*s' found: %s", (int)copy.size(),
			    copy.data(), found->c_str());
			value = std::move(*found);
			// The tree's count holds back the second expansion below; the job's count makes the
			// value a mark. Only a name that was found raises them.
			if (program_text) {
				ft->program_reads++;
				if (jv != nullptr)
					jv->reads++;
			}
		} else {
			program_text = false;
			format_log(ft, "format_replace",
			    "format '%.*s' not found", (int)copy.size(),
			    copy.data());
		}
	}

	// Text from a pane's program is never expanded again, nor is text
	// that holds some (a condition's branch, a loop's output).
	if (ft->program_reads == program_reads) {
		// With both "E" and "T" given, only the "E" expansion is done.
		format_job_scope scope(ft, through);
		if (modifiers & FORMAT_EXPAND)
			value = format_expand1(ft, value, false);
		else if (modifiers & FORMAT_EXPANDTIME)
			value = format_expand1(ft, value, true);
	}

	// The pattern and replacement were expanded when the modifiers were
	// read: expanding them again would run what a value put in them.
	for (const format_modifier *fm : subs) {
		const std::string &pattern = fm->argv[0];
		const std::string &with = fm->argv[1];
		int flags = REG_EXTENDED;
		if (fm->argv.size() >= 3 &&
		    strchr(fm->argv[2].c_str(), 'i') != nullptr)
			flags |= REG_ICASE;
		// Each substitution works on the result of the one before. One that yields no result
		// leaves the value as it was.
		std::optional<std::string> result = regsub(pattern.c_str(),
		    with.c_str(), value.c_str(), flags,
		    value.size() + FORMAT_SUBSTITUTE_GROWTH, format_matching(ft));
		if (result.has_value())
			value = std::move(*result);
		format_log(ft, "format_replace", "substitute '%s' to '%s': %s",
		    pattern.c_str(), with.c_str(), value.c_str());
	}

	// The limit comes before the padding, however the modifiers were ordered: with "=5" and "p10"
	// the text is cut to 5 columns and then filled to 10.
	if (limit != 0) {
		std::string trimmed = format_trim(value, limit);
		// The marker is added only when something was cut, at the end that lost text. It comes on
		// top of the limit, so 5 columns and "..." take 8.
		if (marker != nullptr && trimmed != value) {
			if (limit > 0)
				trimmed += marker;
			else
				trimmed.insert(0, marker);
		}
		value = std::move(trimmed);
		format_log(ft, "format_replace", "applied length limit %lld: %s",
		    limit, value.c_str());
	}

	if (width != 0) {
		if (width > 0)
			value = utf8_padcstr(value, (u_int)width);
		else
			value = utf8_rpadcstr(value, (u_int)-width);
		format_log(ft, "format_replace", "applied padding width %lld: %s",
		    width, value.c_str());
	}

	// The whole value, already trimmed and padded, becomes one mark. The count is then put back so
	// that an enclosing replacement does not wrap the mark in another. When through was set, the
	// inner replacements have made their marks and put the count back, so nothing happens here.
	if (refer && jv->reads != reads) {
		value = format_job_mark(jv, std::move(value), word);
		jv->reads = reads;
	}

	format_log(ft, "format_replace", "replaced '%.*s' with '%s'",
	    (int)key.size(), key.data(), value.c_str());
	out->append(value);
	// The result is not needed: if this spends the budget, the next replacement is refused. A
	// value of 6400 bytes costs 100 steps, one under 64 bytes none.
	format_charge(ft, value.size() / FORMAT_WORK_BYTES);
	return true;

// Nothing has been appended to out at this point. The job's count goes back, so reads of an
// abandoned value do not turn the enclosing one into a mark.
fail:
	if (refer)
		jv->reads = reads;
	format_log(ft, "format_replace", "failed %.*s", (int)key.size(),
	    key.data());
	return false;
}

// One-letter aliases: "#S" is "#{session_name}".
static const char *
format_alias(char ch)
{
	switch (ch) {
	case 'D':
		return "pane_id";
	case 'F':
		return "window_flags";
	case 'H':
		return "host";
	case 'I':
		return "window_index";
	case 'P':
		return "pane_index";
	case 'S':
		return "session_name";
	case 'T':
		return "pane_title";
	case 'W':
		return "window_name";
	case 'h':
		return "host_short";
	}
	return nullptr;
}

// Adds first and compares after, so a large step may overshoot: from 99990, a charge of 50 leaves
// 100040 and returns false. Later charges add nothing. Without a budget nothing is counted.
bool
format_charge(format_tree *ft, uint64_t n)
{
	format_budget *b = ft->budget;
	if (b == nullptr)
		return true;
	if (b->work >= FORMAT_WORK_MOST)
		return false;
	b->work += n;
	return b->work <= FORMAT_WORK_MOST;
}

// Points into the budget held by the outermost expansion, so it must not be kept after that
// returns.
uint64_t *
format_matching(format_tree *ft)
{
	return ft->budget != nullptr ? &ft->budget->matching : nullptr;
}

// Gives the outermost expansion on a tree a budget of its own; those it
// runs on the tree, and the trees of its loops, share it.
struct format_budget_scope {
	format_tree *ft;
	format_budget own;
	bool outer;
	explicit format_budget_scope(format_tree *tree)
	    : ft(tree), outer(tree->budget == nullptr)
	{
		// The budget lives in the outermost format_expand1's frame, so the scope that set the
		// pointer must clear it. Inner scopes leave it alone, or the rest of the expansion would
		// run without a limit.
		if (outer)
			ft->budget = &own;
	}
	~format_budget_scope()
	{
		if (outer)
			ft->budget = nullptr;
	}
	format_budget_scope(const format_budget_scope &) = delete;
	format_budget_scope &operator=(const format_budget_scope &) = delete;
};

// Lowers the tree's depth when an expansion returns.
struct format_depth {
	format_tree *ft;
	explicit format_depth(format_tree *tree) : ft(tree) { ft->loop++; }
	~format_depth() { ft->loop--; }
	format_depth(const format_depth &) = delete;
	format_depth &operator=(const format_depth &) = delete;
};

// Walks the text once, copying plain runs and handing "#{...}" and aliases to format_replace,
// which calls back here for nested parts. A malformed or refused piece ends the walk, and what was
// made before it is returned. At FORMAT_LOOP_LIMIT the result is empty.
std::string
format_expand1(format_tree *ft, std::string_view fmt, bool time)
{
	if (fmt.empty() || ft->loop >= FORMAT_LOOP_LIMIT)
		return std::string();
	format_depth depth(ft);
	format_budget_scope budget(ft);

	format_log(ft, "format_expand1", "expanding format: %.*s",
	    (int)fmt.size(), fmt.data());

	std::string expanded;
	// The time is expanded over the whole text first, so a "%" in a value put in later is not read
	// as a time conversion.
	if (time) {
		struct tm tm;
		localtime_r(&ft->time, &tm);
		char buf[8192];
		std::string copy(fmt);
		// strftime gives 0 when the result does not fit in the buffer, and the expansion is then
		// empty. It needs a terminated string, which a view does not promise, hence the copy.
		if (strftime(buf, sizeof buf, copy.c_str(), &tm) == 0) {
			format_log(ft, "format_expand1", "format is too long");
			return std::string();
		}
		expanded = buf;
		if (format_logging(ft) && expanded != fmt) {
			format_log(ft, "format_expand1",
			    "after time expanded: %s", expanded.c_str());
		}
		// fmt now views expanded, which is declared outside this block so that it lasts through
		// the walk.
		fmt = expanded;
	}

	std::string out;
	// Short results stay in the string itself; longer ones grow by doubling.

	size_t i = 0;
	while (i < fmt.size()) {
		char ch = fmt[i];
		if (ch != '#') {
			// Copy the run up to the next "#" at once.
			size_t next = fmt.find('#', i);
			if (next == fmt.npos)
				next = fmt.size();
			out.append(fmt, i, next - i);
			i = next;
			continue;
		}
		// A lone "#" at the end is kept.
		if (i + 1 == fmt.size()) {
			out += '#';
			break;
		}
		ch = fmt[i + 1];
		i += 2;

		if (ch == '(') {
			// Parentheses are counted wherever they stand, quoted ones included: "#(a (b) c)" is
			// one command, but "#(echo ')')" ends at the quoted one.
			int brackets = 1;
			size_t end = i;
			for (; end < fmt.size(); end++) {
				if (fmt[end] == '(')
					brackets++;
				else if (fmt[end] == ')' && --brackets == 0)
					break;
			}
			if (brackets != 0)
				break;
			std::string_view cmd = fmt.substr(i, end - i);
			format_log(ft, "format_expand1", "found #(): %.*s",
			    (int)cmd.size(), cmd.data());
			if (!format_charge(ft, 1))
				break;
			// format_job_get sets this flag while it expands a command's output, so a "#()"
			// printed there yields nothing.
			if (ft->flags & FORMAT_NOJOBS) {
				format_log(ft, "format_expand1",
				    "#() is disabled");
			} else {
				std::string result = format_job_get(ft, cmd);
				format_log(ft, "format_expand1",
				    "#() result: %s", result.c_str());
				out.append(result);
				// What a command prints is never a format.
				ft->program_reads++;
			}
			i = end + 1;
			continue;
		}

		if (ch == '{') {
			// The search starts at the "#{" itself, so that its own brace is counted. For "#{ab}"
			// end is 4, the key is the 2 characters from 2, and the walk goes on at 5.
			std::string_view from = fmt.substr(i - 2);
			size_t end = format_skip(from, "}");
			if (end == from.npos)
				break;
			std::string_view key = from.substr(2, end - 2);
			format_log(ft, "format_expand1", "found #{}: %.*s",
			    (int)key.size(), key.data());
			if (!format_replace(ft, key, &out))
				break;
			i = i - 2 + end + 1;
			continue;
		}

		if (ch == '}' || ch == '#' || ch == ',') {
			format_log(ft, "format_expand1", "found #%c", ch);
			out += ch;
			continue;
		}

		const char *name = format_alias(ch);
		// An unknown letter stays as written together with its "#", so a style such as "#[bold]"
		// passes through.
		if (name == nullptr) {
			out += '#';
			out += ch;
			continue;
		}
		format_log(ft, "format_expand1", "found #%c: %s", ch, name);
		if (!format_replace(ft, name, &out))
			break;
	}

	format_log(ft, "format_expand1", "result is: %s", out.c_str());
	return out;
}

std::string
format_expand(format_tree *ft, std::string_view fmt)
{
	return format_expand1(ft, fmt, false);
}

std::string
format_expand_time(format_tree *ft, std::string_view fmt)
{
	return format_expand1(ft, fmt, true);
}

// Expands one format on a temporary tree. The result is a string of its own, so it outlives the
// tree freed here. The item may be null, and the tree is then made without a client.
std::string
format_single(cmdq_item *item, std::string_view fmt, client *c, session *s,
    winlink *wl, window_pane *wp)
{
	format_tree *ft = format_create(item != nullptr ?
	    cmdq_get_client(item) : nullptr, item, FORMAT_TAG_NONE, 0);
	format_defaults(ft, c, s, wl, wp);
	std::string expanded = format_expand(ft, fmt);
	format_free(ft);
	return expanded;
}
