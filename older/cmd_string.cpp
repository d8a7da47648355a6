#include "older/cmd_string.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "server/environ.h"
#include "server/log.h"
#include "server/xmalloc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

// The line is read a byte at a time; the end of the line reads as EOF and
// is never stepped over.
struct cmd_string_reader {
	const char *s;
	size_t p = 0;

	int getc()
	{
		if (s[p] == '\0')
			return EOF;
		return (unsigned char)s[p++];
	}
	void ungetc(int ch)
	{
		if (ch != EOF)
			p--;
	}
};

// Appends text to the word being built; false when the word would grow
// past the largest size.
static bool
cmd_string_copy(std::string *buf, const std::string &text)
{
	if (text.size() > CMD_STRING_WORD_MAX - buf->size())
		return false;
	buf->append(text);
	return true;
}

static bool
cmd_string_add(std::string *buf, char ch)
{
	if (buf->size() == CMD_STRING_WORD_MAX)
		return false;
	*buf += ch;
	return true;
}

static bool
cmd_string_name_start(int ch)
{
	return ch != EOF && (isalpha(ch) || ch == '_');
}

// After a '$': the value of NAME or {NAME} in the global environment
// (nothing when unset), or "$" and the byte when no name starts there.
static std::optional<std::string>
cmd_string_variable(cmd_string_reader *r)
{
	int ch = r->getc();
	if (ch == EOF)
		return std::nullopt;

	bool brackets = false;
	if (ch == '{') {
		brackets = true;
		ch = r->getc();
		if (!cmd_string_name_start(ch))
			return std::nullopt;
	} else if (!cmd_string_name_start(ch))
		return std::string("$") + (char)ch;

	std::string name(1, (char)ch);
	for (;;) {
		ch = r->getc();
		if (ch == EOF || (!isalnum(ch) && ch != '_'))
			break;
		if (name.size() == CMD_STRING_WORD_MAX)
			return std::nullopt;
		name += (char)ch;
	}
	if (brackets) {
		if (ch != '}')
			return std::nullopt;
	} else
		r->ungetc(ch);

	std::string value;
	cmd_parse_getenv(name, &value);
	return value;
}

// A quoted string up to endch, which is not kept. With esc (double
// quotes) a backslash escapes the next byte and '$' starts a variable.
static std::optional<std::string>
cmd_string_string(cmd_string_reader *r, int endch, bool esc)
{
	std::string buf;
	for (;;) {
		int ch = r->getc();
		if (ch == endch)
			return buf;
		if (ch == EOF)
			return std::nullopt;

		if (esc && ch == '\\') {
			switch (ch = r->getc()) {
			case EOF:
				return std::nullopt;
			case 'e':
				ch = '\033';
				break;
			case 'r':
				ch = '\r';
				break;
			case 'n':
				ch = '\n';
				break;
			case 't':
				ch = '\t';
				break;
			}
		} else if (esc && ch == '$') {
			std::optional<std::string> t = cmd_string_variable(r);
			if (!t || !cmd_string_copy(&buf, *t))
				return std::nullopt;
			continue;
		}
		if (!cmd_string_add(&buf, (char)ch))
			return std::nullopt;
	}
}

// After a '~' starting a word: the home directory of the user named up to
// the end, '/', a space or a tab (of this user when no name is given). The
// byte that ended the name is read again by the caller.
static std::optional<std::string>
cmd_string_home(cmd_string_reader *r)
{
	std::string name;
	int ch;
	while ((ch = r->getc()) != EOF && strchr("/ \t", ch) == nullptr) {
		if (name.size() == CMD_STRING_WORD_MAX)
			return std::nullopt;
		name += (char)ch;
	}
	r->ungetc(ch);

	std::string home;
	if (!cmd_parse_home(name, &home))
		return std::nullopt;
	return home;
}

// Every word of the line, assignments included.
static bool
cmd_string_words(const char *s, std::vector<std::string> *words)
{
	cmd_string_reader r{ s };
	std::string buf;
	bool inword = false;	// a word has been started, maybe empty

	for (;;) {
		int ch = r.getc();
		std::optional<std::string> t;
		switch (ch) {
		case EOF:
		case ' ':
		case '\t':
			if (inword)
				words->push_back(std::move(buf));
			buf.clear();
			inword = false;
			if (ch == EOF)
				return true;
			continue;
		case '#':
			// A comment: the rest of the line goes.
			while (r.getc() != EOF)
				;
			continue;
		case '"':
			t = cmd_string_string(&r, '"', true);
			break;
		case '\'':
			t = cmd_string_string(&r, '\'', false);
			break;
		case '$':
			t = cmd_string_variable(&r);
			break;
		case '~':
			if (!inword)
				t = cmd_string_home(&r);
			else
				t = "~";
			break;
		default:
			if (!cmd_string_add(&buf, (char)ch))
				return false;
			inword = true;
			continue;
		}
		if (!t || !cmd_string_copy(&buf, *t))
			return false;
		inword = true;
	}
}

// Whether a word is NAME=value: it holds '=' and no space or tab before.
static bool
cmd_string_assignment(const std::string &word)
{
	size_t equals = word.find('=');
	return equals != word.npos && word.find_first_of(" \t") > equals;
}

int
cmd_string_split1(const char *s, std::vector<std::string> *argv, bool apply)
{
	std::vector<std::string> words;
	if (!cmd_string_words(s, &words))
		return -1;

	// Assignments are applied only once the whole line has split.
	size_t first = 0;
	while (first < words.size() && cmd_string_assignment(words[first])) {
		if (apply && global_environ != nullptr)
			environ_put(global_environ, words[first]);
		first++;
	}
	argv->assign(std::make_move_iterator(words.begin() + first),
	    std::make_move_iterator(words.end()));
	return 0;
}

int
cmd_string_split(const char *s, std::vector<std::string> *argv)
{
	return cmd_string_split1(s, argv, true);
}

cmd_list *
cmd_string_parse1(const char *s, const char *file, uint32_t line,
    bool apply, std::string *cause)
{
	cause->clear();

	std::vector<std::string> argv;
	if (cmd_string_split1(s, &argv, apply) != 0) {
		*cause = xstrformat("invalid or unknown command: %s", s);
		return nullptr;
	}
	if (argv.empty())
		return nullptr;
	return cmd_list_parse(std::move(argv), file, line, cause);
}

cmd_list *
cmd_string_parse(const char *s, const char *file, uint32_t line,
    std::string *cause)
{
	return cmd_string_parse1(s, file, line, true, cause);
}

// Makes one command of argv[from, to) and adds it; false with cause set.
static bool
cmd_list_parse_add(cmd_list *list, const std::vector<std::string> &argv,
    size_t from, size_t to, const char *file, uint32_t line,
    std::string *cause)
{
	std::vector<std::string> words(argv.begin() + from, argv.begin() + to);
	auto c = cmd_parse(words, file, line, cause);
	if (c == nullptr)
		return false;
	cmd_list_append(list, std::move(c));
	return true;
}

cmd_list *
cmd_list_parse(std::vector<std::string> argv, const char *file,
    uint32_t line, std::string *cause)
{
	cmd_list *list = cmd_list_new();
	size_t lastsplit = 0;

	for (size_t i = 0; i < argv.size(); i++) {
		std::string &arg = argv[i];
		if (arg.empty() || arg.back() != ';')
			continue;
		arg.pop_back();
		if (!arg.empty() && arg.back() == '\\') {
			arg.back() = ';';
			continue;
		}

		// A word that was only ';' ends the command without being
		// part of it.
		size_t end = arg.empty() ? i : i + 1;
		if (!cmd_list_parse_add(list, argv, lastsplit, end, file, line,
		    cause)) {
			cmd_list_free(list);
			return nullptr;
		}
		lastsplit = i + 1;
	}
	if (lastsplit != argv.size() && !cmd_list_parse_add(list, argv,
	    lastsplit, argv.size(), file, line, cause)) {
		cmd_list_free(list);
		return nullptr;
	}
	return list;
}
