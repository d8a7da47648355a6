/*
 * Turns command text into tokens, one for each call of cmd_parse_lex, with the position and flags
 * kept in the lexer that cmd_parse_lex_start resets. Characters come through cmd_parse_lex_getc,
 * which joins continued lines; brace strings are read raw instead. Escapes, '~' and '$' are
 * replaced while a word is gathered, so its token holds the final text. A reader that goes one
 * character too far gives it back for the next one. Failures travel up as false and end as an
 * error token, with or without a message.
 */
#include "commands/cmd_parse_lex.h"

#include "server/environ.h"
#include "server/xmalloc.h"
#include "terminal/utf8.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Longest user or variable name.
static constexpr size_t CMD_PARSE_NAME_MAX = 1022;

// none is never a reading state: it is where last starts in cmd_parse_lex_word, so that the first
// character differs from every real state.
enum class cmd_parse_quote { none, outside, double_, single };

// A variable of the global environment; before start-up has built it (and
// in tests that build none) nothing is set.
bool
cmd_parse_getenv(std::string_view name, std::string *value)
{
	if (global_environ == nullptr)
		return false;
	environ_entry *envent = environ_find(global_environ, name);
	// An entry can exist without a value, which counts as not set.
	if (envent == nullptr || !envent->value)
		return false;
	*value = *envent->value;
	return true;
}

bool
cmd_parse_home(const std::string &user, std::string *home)
{
	if (user.empty()) {
		// An empty HOME is treated like a missing one and falls through to the password database.
		if (cmd_parse_getenv("HOME", home) && !home->empty())
			return true;
		struct passwd *pw = getpwuid(getuid());
		if (pw == nullptr)
			return false;
		*home = pw->pw_dir;
		return true;
	}
	struct passwd *pw = getpwnam(user.c_str());
	if (pw == nullptr)
		return false;
	*home = pw->pw_dir;
	return true;
}

static bool
cmd_parse_lex_is_name_start(int ch)
{
	return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
}

static bool
cmd_parse_lex_is_name(int ch)
{
	return cmd_parse_lex_is_name_start(ch) || (ch >= '0' && ch <= '9');
}

void
cmd_parse_lex_start(cmd_parse_lexer *lx, std::string_view buf,
    cmd_parse_input *pi)
{
	*lx = cmd_parse_lexer();
	// The input is used without a null check, and its line is advanced in place, so it must
	// outlive the lexer's use.
	lx->buf = buf;
	lx->input = pi;
}

void
cmd_parse_lex_error(cmd_parse_lexer *lx, uint32_t line, const char *fmt, ...)
{
	// The first message wins, so a general error raised later by the parser cannot hide the
	// precise one.
	if (!lx->error.empty())
		return;
	va_list ap;
	va_start(ap, fmt);
	std::string msg = xvstrformat(fmt, ap);
	va_end(ap);
	if (lx->input->file.empty())
		lx->error = msg;
	else {
		lx->error = xstrformat("%s:%u: %s", lx->input->file.c_str(),
		    line, msg.c_str());
	}
}

static int
cmd_parse_lex_getc_raw(cmd_parse_lexer *lx)
{
	// The cast keeps byte 0xff at 255; as a signed char it would look like EOF.
	if (lx->off < lx->buf.size())
		return (unsigned char)lx->buf[lx->off++];
	return EOF;
}

static void
cmd_parse_lex_ungetc(cmd_parse_lexer *lx, int ch)
{
	// EOF consumed nothing, so there is nothing to step back over.
	if (ch != EOF && lx->off != 0)
		lx->off--;
}

// Reads one character with lines joined: a newline after an odd number of
// backslashes vanishes with one of them; the others come back one by one.
static int
cmd_parse_lex_getc(cmd_parse_lexer *lx)
{
	// Backslashes still owed from a counted run go out before more input is read.
	if (lx->escapes != 0) {
		lx->escapes--;
		return '\\';
	}
	for (;;) {
		int ch = cmd_parse_lex_getc_raw(lx);
		if (ch == '\\') {
			lx->escapes++;
			continue;
		}
		// With three backslashes before the newline, the newline and one backslash go and two are
		// returned. With two, the count is even, so both are returned and then the newline. The
		// line is counted here because no newline token will do it.
		if (ch == '\n' && (lx->escapes % 2) == 1) {
			lx->input->line++;
			lx->escapes--;
			continue;
		}
		if (lx->escapes != 0) {
			cmd_parse_lex_ungetc(lx, ch);
			lx->escapes--;
			return '\\';
		}
		return ch;
	}
}

// Reads the rest of "#{...}" after a directive, braces balanced.
static bool
cmd_parse_lex_format(cmd_parse_lexer *lx, std::string *text)
{
	*text = "#{";
	unsigned depth = 1;
	for (;;) {
		int ch = cmd_parse_lex_getc(lx);
		if (ch == EOF || ch == '\n')
			return false;
		// '#' is taken together with the next character, so "#{" nests while the brace in "#}"
		// closes nothing. A '{' without '#' does not nest.
		if (ch == '#') {
			int next = cmd_parse_lex_getc(lx);
			if (next == EOF || next == '\n')
				return false;
			if (next == '{')
				depth++;
			*text += '#';
			*text += (char)next;
			continue;
		}
		*text += (char)ch;
		// In "#{a#{b}}" the depth is 2 at the first '}', which only lowers it, and 1 at the
		// second, which ends the format.
		if (ch == '}' && depth-- == 1)
			return true;
	}
}

// The character after a backslash.
static bool
cmd_parse_lex_escape(cmd_parse_lexer *lx, std::string *word)
{
	int ch = cmd_parse_lex_getc(lx);

	// A first digit above 3 would not fit in a byte: \400 is 256.
	if (ch >= '4' && ch <= '7') {
		cmd_parse_lex_error(lx, lx->input->line, "invalid octal escape");
		return false;
	}
	// All three digits are required, so \12 followed by a non-digit is an error. \101 gives 64 + 0
	// + 1 = 65, 'A'.
	if (ch >= '0' && ch <= '3') {
		int o2 = cmd_parse_lex_getc(lx);
		if (o2 >= '0' && o2 <= '7') {
			int o3 = cmd_parse_lex_getc(lx);
			if (o3 >= '0' && o3 <= '7') {
				*word += (char)(((ch - '0') << 6) |
				    ((o2 - '0') << 3) | (o3 - '0'));
				return true;
			}
		}
		cmd_parse_lex_error(lx, lx->input->line, "invalid octal escape");
		return false;
	}

	switch (ch) {
	case EOF:
		return false;
	case 'a':
		*word += '\a';
		return true;
	case 'b':
		*word += '\b';
		return true;
	case 'e':
		*word += '\033';
		return true;
	case 'f':
		*word += '\f';
		return true;
	case 'n':
		*word += '\n';
		return true;
	case 'r':
		*word += '\r';
		return true;
	case 's':
		*word += ' ';
		return true;
	case 't':
		*word += '\t';
		return true;
	case 'v':
		*word += '\v';
		return true;
	case 'u':
	case 'U':
		break;
	default:
		*word += (char)ch;
		return true;
	}

	// \uXXXX or \UXXXXXXXX: a code point in hexadecimal.
	int type = ch;
	size_t size = type == 'u' ? 4 : 8;
	unsigned long wc = 0;
	for (size_t i = 0; i < size; i++) {
		ch = cmd_parse_lex_getc(lx);
		if (ch == EOF || ch == '\n')
			return false;
		if (!isxdigit(ch)) {
			cmd_parse_lex_error(lx, lx->input->line,
			    "invalid \\%c argument", type);
			return false;
		}
		wc = (wc << 4) | (unsigned long)(isdigit(ch) ? ch - '0' :
		    (tolower(ch) - 'a' + 10));
	}
	utf8_data ud;
	// Eight digits can reach 0xffffffff, so the range is checked before the cast to wchar_t.
	if (wc > 0x7fffffff || utf8_split((wchar_t)wc, &ud) != UTF8_DONE) {
		cmd_parse_lex_error(lx, lx->input->line, "invalid \\%c argument",
		    type);
		return false;
	}
	word->append((const char *)ud.data, ud.size);
	return true;
}

// After a '~': the home directory of the named user, or of this one.
static bool
cmd_parse_lex_home(cmd_parse_lexer *lx, std::string *word)
{
	std::string name;
	int ch;
	for (;;) {
		ch = cmd_parse_lex_getc(lx);
		if (ch == EOF || strchr("/ \t\n\"'", ch) != nullptr)
			break;
		if (name.size() == CMD_PARSE_NAME_MAX) {
			cmd_parse_lex_error(lx, lx->input->line,
			    "user name is too long");
			return false;
		}
		name += (char)ch;
	}
	// The word loop must see the character that ended the name: "~/bin" becomes the home directory
	// and then "/bin".
	cmd_parse_lex_ungetc(lx, ch);

	std::string home;
	// An unknown user fails the word without a message, which leaves the wording to the parser.
	if (!cmd_parse_home(name, &home))
		return false;
	*word += home;
	return true;
}

// After a '$': the value of $NAME or ${NAME} in the global environment.
// A '$' that starts no name, and one at the end of the input, is itself.
static bool
cmd_parse_lex_variable(cmd_parse_lexer *lx, std::string *word)
{
	int ch = cmd_parse_lex_getc(lx);
	if (ch == EOF) {
		*word += '$';
		return true;
	}

	bool brackets = (ch == '{');
	std::string name;
	if (!brackets) {
		if (!cmd_parse_lex_is_name_start(ch)) {
			*word += '$';
			// The character may have a meaning of its own, such as a closing quote, so it is read
			// again by the word loop.
			cmd_parse_lex_ungetc(lx, ch);
			return true;
		}
		name += (char)ch;
	}

	for (;;) {
		ch = cmd_parse_lex_getc(lx);
		if (brackets && ch == '}')
			break;
		// A character that cannot be in a name ends $NAME and is given back, but inside ${NAME} it
		// is an error, since only '}' may close it.
		if (ch == EOF || !cmd_parse_lex_is_name(ch)) {
			if (brackets) {
				cmd_parse_lex_error(lx, lx->input->line,
				    "invalid environment variable");
				return false;
			}
			cmd_parse_lex_ungetc(lx, ch);
			break;
		}
		if (name.size() == CMD_PARSE_NAME_MAX) {
			cmd_parse_lex_error(lx, lx->input->line,
			    "environment variable is too long");
			return false;
		}
		name += (char)ch;
	}

	std::string value;
	// A variable that is not set adds nothing and is not an error.
	if (cmd_parse_getenv(name, &value))
		*word += value;
	return true;
}

// After a '{' outside quotes: everything up to the matching '}', as it is.
// The match skips braces that would be quoted, escaped or in a comment if
// the text were parsed as commands.
static bool
cmd_parse_lex_brace(cmd_parse_lexer *lx, std::string *word)
{
	// Newlines are counted apart and added on leaving, so an unterminated string is reported at
	// the line of its opening brace.
	uint32_t start = lx->input->line, lines = 0;
	unsigned depth = 1;
	// escape is set after a backslash that still applies. token is set while inside a word, where
	// '#' is an ordinary character. quote holds the open quote, '#' in a comment, or 0.
	bool escape = false, token = false;
	int quote = 0;

	for (;;) {
		// Reading raw keeps backslash-newline pairs in the text. No owed backslash is skipped,
		// because cmd_parse_lex_getc returns '{' only when none is left.
		int ch = cmd_parse_lex_getc_raw(lx);
		if (ch == EOF) {
			cmd_parse_lex_error(lx, start,
			    "unterminated brace string");
			lx->input->line += lines;
			return false;
		}

		if (ch == '\n') {
			lines++;
			// A plain newline ends an open quote or comment; after a backslash both carry on to
			// the next line.
			if (!escape) {
				quote = 0;
				token = false;
			}
			escape = false;
		} else if (escape && (quote == 0 || quote == '"' ||
		    ch == '\\')) {
			// Escaped, or a backslash after a backslash.
			token = true;
			escape = false;
		} else if (ch == '\\')
			escape = true;
		else {
			// Single quotes and comments ignore escapes.
			escape = false;
			// Braces in quotes or comments land here and are not counted: in {a "}" b} the quoted
			// one is copied and the last one closes.
			if (quote != 0) {
				if (ch == quote && quote != '#')
					quote = 0;
				token = true;
			} else {
				switch (ch) {
				case '"':
				case '\'':
					quote = ch;
					token = true;
					break;
				case '#':
					if (!token)
						quote = '#';
					token = true;
					break;
				case ' ':
				case '\t':
				case ';':
					token = false;
					break;
				case '{':
					depth++;
					token = false;
					break;
				case '}':
					// Returns before the append, so the outer braces are dropped and inner ones
					// kept: {a {b}} gives "a {b}".
					if (--depth == 0) {
						lx->input->line += lines;
						return true;
					}
					token = true;
					break;
				default:
					token = true;
					break;
				}
			}
		}
		*word += (char)ch;
	}
}

// Reads a word starting with ch; false when it fails.
static bool
cmd_parse_lex_word(cmd_parse_lexer *lx, int ch, std::string *word)
{
	cmd_parse_quote state = cmd_parse_quote::outside;
	cmd_parse_quote last = cmd_parse_quote::none;

	for (;; ch = cmd_parse_lex_getc(lx)) {
		if (ch == EOF || ch == '\n') {
			// An open quote cannot run past the end of its line.
			if (state != cmd_parse_quote::outside)
				return false;
			break;
		}
		if (state == cmd_parse_quote::outside &&
		    (ch == ' ' || ch == '\t' || ch == ';'))
			break;

		if (state != cmd_parse_quote::single) {
			// '~' is special only where the quoting differs from that of the last text read: in a~
			// it stays literal, while ~ at the start and the one in a"~" are expanded.
			bool ok = true, taken = true;
			if (ch == '\\')
				ok = cmd_parse_lex_escape(lx, word);
			else if (ch == '~' && last != state)
				ok = cmd_parse_lex_home(lx, word);
			else if (ch == '$')
				ok = cmd_parse_lex_variable(lx, word);
			else if (ch == '{' && state == cmd_parse_quote::outside)
				ok = cmd_parse_lex_brace(lx, word);
			else
				taken = false;
			if (!ok)
				return false;
			if (taken) {
				last = state;
				continue;
			}
		}
		// cmd_parse_lex_brace consumes the '}' of a matched pair, so one seen here has no opening
		// brace.
		if (ch == '}' && state == cmd_parse_quote::outside)
			return false;

		if (ch == '\'' && state != cmd_parse_quote::double_) {
			state = (state == cmd_parse_quote::single) ?
			    cmd_parse_quote::outside : cmd_parse_quote::single;
			continue;
		}
		if (ch == '"' && state != cmd_parse_quote::single) {
			state = (state == cmd_parse_quote::double_) ?
			    cmd_parse_quote::outside : cmd_parse_quote::double_;
			continue;
		}
		*word += (char)ch;
		last = state;
	}
	// The blank, ';' or newline that ended the word goes back, as the next call must make its own
	// token of it.
	cmd_parse_lex_ungetc(lx, ch);
	return true;
}

// A word of the form NAME=value, NAME starting with a letter or '_'.
static bool
cmd_parse_lex_is_assignment(const std::string &word)
{
	// The test sees the word after quotes and variables are resolved. "A=b=c" splits at the first
	// '=', and "1A=b" stays a plain word.
	size_t eq = word.find('=');
	if (eq == std::string::npos || eq == 0 ||
	    !cmd_parse_lex_is_name_start((unsigned char)word[0]))
		return false;
	for (size_t i = 1; i < eq; i++) {
		if (!cmd_parse_lex_is_name((unsigned char)word[i]))
			return false;
	}
	return true;
}

// A word starting with '%': a directive, or a plain word of '%' and
// digits ("%1", "%%").
static cmd_parse_token_type
cmd_parse_lex_directive(cmd_parse_lexer *lx, std::string *word)
{
	int ch = '%';
	do {
		*word += (char)ch;
		ch = cmd_parse_lex_getc(lx);
	} while (ch != EOF && ch != ' ' && ch != '\t' && ch != '\n');
	cmd_parse_lex_ungetc(lx, ch);

	if (word->find_first_not_of("%0123456789") == std::string::npos)
		return cmd_parse_token_type::word;

	// Lets the next token start with "#{" as a format; cmd_parse_lex clears the flag as it reads
	// that token.
	lx->condition = true;
	if (*word == "%if")
		return cmd_parse_token_type::if_;
	if (*word == "%else")
		return cmd_parse_token_type::else_;
	if (*word == "%elif")
		return cmd_parse_token_type::elif;
	if (*word == "%endif")
		return cmd_parse_token_type::endif;
	return cmd_parse_token_type::error;
}

cmd_parse_token
cmd_parse_lex(cmd_parse_lexer *lx)
{
	cmd_parse_input *pi = lx->input;
	cmd_parse_token token;

	// A newline is counted one call late, so errors raised while its token is current still name
	// the line it ended.
	if (lx->eol)
		pi->line++;
	lx->eol = false;
	bool condition = lx->condition;
	lx->condition = false;

	for (;;) {
		int ch = cmd_parse_lex_getc(lx);
		if (ch == ' ' || ch == '\t')
			continue;
		// Taken before the word is read, so a word spanning several lines keeps the line it
		// started on.
		token.line = pi->line;

		if (ch == '\n') {
			lx->eol = true;
			token.type = cmd_parse_token_type::newline;
			return token;
		}
		if (ch == ';') {
			token.type = cmd_parse_token_type::semicolon;
			return token;
		}
		if (ch == EOF) {
			// A last line without a newline still ends.
			token.type = cmd_parse_token_type::end;
			// The grammar wants a newline after each statement, so the first EOF yields one and
			// the next call yields end.
			if (!lx->eof) {
				lx->eof = true;
				token.type = cmd_parse_token_type::newline;
			}
			return token;
		}

		if (ch == '#') {
			ch = cmd_parse_lex_getc(lx);
			// Anywhere but right after a directive, "#{" starts a comment like any other '#'.
			if (condition && ch == '{') {
				token.type = cmd_parse_lex_format(lx, &token.text) ?
				    cmd_parse_token_type::format :
				    cmd_parse_token_type::error;
				return token;
			}
			while (ch != '\n' && ch != EOF)
				ch = cmd_parse_lex_getc(lx);
			if (ch == '\n') {
				pi->line++;
				token.type = cmd_parse_token_type::newline;
				return token;
			}
			// A comment cut off by EOF loops once more, so the end handling above still supplies
			// the final newline.
			continue;
		}

		if (ch == '%') {
			token.type = cmd_parse_lex_directive(lx, &token.text);
			return token;
		}

		if (!cmd_parse_lex_word(lx, ch, &token.text))
			token.type = cmd_parse_token_type::error;
		else if (cmd_parse_lex_is_assignment(token.text))
			token.type = cmd_parse_token_type::assign;
		else
			token.type = cmd_parse_token_type::word;
		return token;
	}
}
