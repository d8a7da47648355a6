/*
 * Resolves, parses, prints and groups commands. cmd_parse looks the first word up in cmd_table,
 * checks the remaining words against the entry's template and argument bounds, and yields a cmd
 * that its caller places in a reference-counted cmd_list. Appending stamps the list's group number
 * on the command, and the counter behind those numbers is shared by every list. Further helpers
 * write commands back as text, log them without argument contents, pack argument vectors into flat
 * buffers and fill in command templates.
 */
#include "commands/cmd.h"

#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "server/build_texts.h"
#include "server/log.h"
#include "server/options.h"
#include "server/xmalloc.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

// Group numbers of command lists; 0 is left for items that are callbacks.
static uint32_t cmd_list_next_group = 1;

bool
cmd_is(const cmd *self, const cmd_entry &entry)
{
	return strcmp(self->entry->name, entry.name) == 0;
}

// Accepts an alias, a full name or an unambiguous prefix of a name. On failure the result is
// nullptr and *cause says whether nothing matched or several names did.
const cmd_entry *
cmd_lookup_entry(const char *name, std::string *cause)
{
	size_t len = strlen(name);
	const cmd_entry *found = nullptr;
	bool ambiguous = false;

	for (const cmd_entry *const *loop = cmd_table; *loop != nullptr;
	    loop++) {
		const cmd_entry *entry = *loop;
		// An exact alias wins at once, even when earlier entries have already matched as prefixes.
		if (entry->alias != nullptr && strcmp(entry->alias, name) == 0)
			return entry;
		if (strncmp(entry->name, name, len) != 0)
			continue;
		if (found != nullptr)
			ambiguous = true;
		found = entry;
		// Name order puts a full name ahead of longer names that start with it, so "list" would be
		// met before "list-keys" and the search stops before ambiguity is flagged. An unsorted
		// table would break this.
		if (entry->name[len] == '\0')
			break;
	}
	if (found != nullptr && !ambiguous)
		return found;
	if (found == nullptr) {
		*cause = xstrformat("unknown command: %s", name);
		return nullptr;
	}

	std::string s;
	for (const cmd_entry *const *loop = cmd_table; *loop != nullptr;
	    loop++) {
		if (strncmp((*loop)->name, name, len) != 0)
			continue;
		// Bounds the candidate list in the message; the 2 allows for the ", " separator, and names
		// past the limit are left out.
		if (s.size() + strlen((*loop)->name) + 2 > 8191)
			break;
		if (!s.empty())
			s += ", ";
		s += (*loop)->name;
	}
	*cause = xstrformat("ambiguous command: %s, could be: %s", name,
	    s.c_str());
	return nullptr;
}

// A name that is not found may be an alias (in a build that expands them
// here): its words are looked up once more, never again.
static std::unique_ptr<cmd>
cmd_parse1(const std::vector<std::string> &argv, const char *file,
    uint32_t line, std::string *cause, bool aliased)
{
	if (argv.empty()) {
		*cause = "no command";
		return nullptr;
	}
	const cmd_entry *entry = cmd_lookup_entry(argv[0].c_str(), cause);
	if (entry == nullptr) {
		std::vector<std::string> replaced = argv;
		// When there is no replacement, *cause still holds the lookup's message. The true passed
		// below stops an alias that names itself from recursing forever.
		if (aliased || !cmd_alias_replace(&replaced))
			return nullptr;
		return cmd_parse1(replaced, file, line, cause, true);
	}
	cmd_log_argv(argv, "%s: %s", "cmd_parse", entry->name);

	auto parsed = args_parse(entry->args.template_, argv);
	// An unknown flag, a missing flag value and a wrong number of positional arguments all give
	// the same usage message. A bound of -1 is not checked.
	if (parsed == nullptr ||
	    (entry->args.lower != -1 && parsed->argc < entry->args.lower) ||
	    (entry->args.upper != -1 && parsed->argc > entry->args.upper)) {
		*cause = xstrformat("usage: %s %s", entry->name, entry->usage);
		return nullptr;
	}

	auto c = std::make_unique<cmd>();
	c->entry = entry;
	c->args = std::move(parsed);
	if (file != nullptr)
		c->file = file;
	c->line = line;
	// After an alias replacement this is the replaced word list, not the words first given.
	c->argv = argv;
	return c;
}

std::unique_ptr<cmd>
cmd_parse(const std::vector<std::string> &argv, const char *file,
    uint32_t line, std::string *cause)
{
	return cmd_parse1(argv, file, line, cause, false);
}

std::string
cmd_print(const cmd *self)
{
	std::string s = args_print(self->args.get());
	if (s.empty())
		return self->entry->name;
	return std::string(self->entry->name) + " " + s;
}

bool
cmd_lookup_alias(const char *name, std::string *value)
{
	// Before start-up has built the server options there is no alias.
	if (global_options == nullptr)
		return false;
	options_entry *o = options_get(global_options, "command-alias");
	if (o == nullptr)
		return false;

	size_t len = strlen(name);
	for (options_array_item *a = options_array_first(o); a != nullptr;
	    a = options_array_next(a)) {
		std::string_view alias = options_array_item_value(a)->string;
		size_t eq = alias.find('=');
		// Comparing the position of '=' with the name's length rejects partial matches: for
		// "ls=list-x", "l" has length 1 but '=' is at 2. The first matching item wins.
		if (eq == std::string_view::npos || eq != len)
			continue;
		if (alias.compare(0, eq, name) == 0) {
			*value = alias.substr(eq + 1);
			return true;
		}
	}
	return false;
}

cmd_list *
cmd_list_new()
{
	cmd_list *list = new cmd_list;
	list->group = cmd_list_next_group++;
	return list;
}

void
cmd_list_append(cmd_list *list, std::unique_ptr<cmd> c)
{
	c->group = list->group;
	list->commands.push_back(std::move(c));
}

// Moved commands keep the group they were appended with. The list then takes a fresh number, so
// commands appended later do not join an earlier group. from is left empty but still has to be
// freed by its owner.
void
cmd_list_move(cmd_list *list, cmd_list *from)
{
	for (auto &c : from->commands)
		list->commands.push_back(std::move(c));
	from->commands.clear();
	list->group = cmd_list_next_group++;
}

// Gives up one reference; the list and the commands it owns are deleted when the last one goes.
void
cmd_list_free(cmd_list *list)
{
	if (--list->references != 0)
		return;
	delete list;
}

std::string
cmd_list_print(const cmd_list *list, bool escaped)
{
	std::string buf;
	for (const auto &c : list->commands) {
		if (!buf.empty())
			buf += escaped ? build_text.cmd_list_escaped_separator :
			    " ; ";
		buf += cmd_print(c.get());
	}
	return buf;
}

bool
cmd_list_any_have(const cmd_list *list, int flag)
{
	for (const auto &c : list->commands) {
		// With several bits in flag, one shared bit is enough here, whereas cmd_list_all_have
		// needs every bit set in every command. For an empty list this function returns false and
		// that one true.
		if (c->entry->flags & flag)
			return true;
	}
	return false;
}

bool
cmd_list_all_have(const cmd_list *list, int flag)
{
	for (const auto &c : list->commands) {
		if (~c->entry->flags & flag)
			return false;
	}
	return true;
}

std::string
cmd_stringify_argv(const std::vector<std::string> &argv)
{
	std::string buf;
	for (const std::string &arg : argv) {
		if (!buf.empty())
			buf += ' ';
		buf += arg;
	}
	return buf;
}

// Whether a word names a command (or an alias of one) exactly.
static bool
cmd_is_name(const std::string &word)
{
	for (const cmd_entry *const *loop = cmd_table; *loop != nullptr;
	    loop++) {
		const cmd_entry *entry = *loop;
		if (word == entry->name ||
		    (entry->alias != nullptr && word == entry->alias))
			return true;
	}
	return false;
}

// Whether a word is a cluster of flags, such as "-d" or "-dP".
static bool
cmd_is_flags(const std::string &word)
{
	if (word.size() < 2 || word[0] != '-')
		return false;
	for (size_t i = 1; i < word.size(); i++) {
		if (!isalnum((unsigned char)word[i]))
			return false;
	}
	return true;
}

// Arguments reach the log only as their length: they may be buffer text,
// environment values or shell commands. Command names, flags and the
// separator between commands are shown as they are.
void
cmd_log_argv(const std::vector<std::string> &argv, const char *fmt, ...)
{
	// Leaves before formatting, so the table scans in cmd_is_name cost nothing while logging is
	// off.
	if (!log_enabled())
		return;
	va_list ap;
	va_start(ap, fmt);
	std::string prefix = xvstrformat(fmt, ap);
	va_end(ap);
	for (size_t i = 0; i < argv.size(); i++) {
		const std::string &arg = argv[i];
		if (arg == ";" || cmd_is_flags(arg) || cmd_is_name(arg))
			log_debug("%s: argv[%zu]=%s", prefix.c_str(), i,
			    arg.c_str());
		else
			log_debug("%s: argv[%zu] (%zu bytes)", prefix.c_str(), i,
			    arg.size());
	}
}

std::string
cmd_log_print(const cmd *self)
{
	std::string s = self->entry->name;
	for (const auto &[letter, entry] : self->args->tree) {
		if (entry.values.empty()) {
			// A flag given twice without a value appears twice, as in " -v -v".
			for (unsigned int i = 0; i < entry.count; i++)
				s += xstrformat(" -%c", letter);
		}
		for (const std::string &value : entry.values)
			s += xstrformat(" -%c (%zu bytes)", letter, value.size());
	}
	for (const std::string &arg : self->args->argv)
		s += xstrformat(" (%zu bytes)", arg.size());
	return s;
}

int
cmd_pack_argv(int argc, char *const *argv, char *buf, size_t len)
{
	if (argc == 0)
		return 0;
	for (int i = 0; i < argc; i++) {
		// The 1 counts the NUL: "ls" and "-l" need 3 + 3 = 6 bytes. On -1 the strings that did fit
		// have already been written to buf.
		size_t arglen = strlen(argv[i]) + 1;
		if (arglen > len)
			return -1;
		memcpy(buf, argv[i], arglen);
		buf += arglen;
		len -= arglen;
	}
	return 0;
}

int
cmd_unpack_argv(char *buf, size_t len, int argc,
    std::vector<std::string> *argv)
{
	if (argc == 0)
		return 0;
	if (len == 0)
		return -1;
	// Keeps strlen below inside the buffer even if the sender left out the final NUL. This
	// modifies the caller's buffer.
	buf[len - 1] = '\0';

	std::vector<std::string> out;
	for (int i = 0; i < argc; i++) {
		// Checked before each read: "a" and "b" fill 4 bytes, so asking for 3 strings finds len at
		// 0 on the third pass and fails. Results gather in out so that argv changes on success
		// alone.
		if (len == 0)
			return -1;
		size_t arglen = strlen(buf) + 1;
		out.emplace_back(buf);
		buf += arglen;
		len -= arglen;
	}
	*argv = std::move(out);
	return 0;
}

std::string
cmd_template_replace(const char *template_, const char *s, int idx)
{
	static const char quote[] = "\"\\$;~";

	if (strchr(template_, '%') == nullptr)
		return template_;

	std::string buf;
	bool replaced = false;
	for (const char *ptr = template_; *ptr != '\0'; /* nothing */) {
		char ch = *ptr++;
		if (ch != '%') {
			buf += ch;
			continue;
		}
		// A digit that is not idx leaves its placeholder in the text, so a later call with another
		// idx can fill it. At the end of the template *ptr is NUL, which also fails this test and
		// keeps the lone '%'.
		if (*ptr < '1' || *ptr > '9' || *ptr - '0' != idx) {
			// With s as "x", "a %% b %%" becomes "a x b %%": once replaced is set, later pairs are
			// copied through. "%idx" placeholders do not set it.
			if (*ptr != '%' || replaced) {
				buf += ch;
				continue;
			}
			replaced = true;
		}
		ptr++;

		// For "%1%" with idx 1, this third character is consumed as the request for escaping, so
		// an s of a;b is written as a\;b.
		bool quoted = (*ptr == '%');
		if (quoted)
			ptr++;
		for (const char *cp = s; *cp != '\0'; cp++) {
			if (quoted && strchr(quote, *cp) != nullptr)
				buf += '\\';
			buf += *cp;
		}
	}
	return buf;
}
