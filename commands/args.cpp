#include "commands/args.h"

#include "terminal/utf8.h"

#include <bsd/stdlib.h>
#include <bsd/vis.h>

#include <cstring>

// Finds a flag letter in a template: 0 when absent, 1 for a plain flag, 2
// for a flag that takes a value.
static int
args_template_find(const char *template_, unsigned char letter)
{
	if (letter == ':' || letter == '\0')
		return 0;
	const char *p = strchr(template_, letter);
	if (p == nullptr)
		return 0;
	return p[1] == ':' ? 2 : 1;
}

std::unique_ptr<args>
args_parse(const char *template_, const std::vector<std::string> &argv)
{
	auto a = std::make_unique<args>();

	size_t optind = 1;
	while (optind < argv.size()) {
		const std::string &arg = argv[optind];
		if (arg.size() < 2 || arg[0] != '-')
			break;
		optind++;
		if (arg == "--")
			break;

		// Several flags may share one dash; a value is the rest of
		// the argument or else the next argument.
		for (size_t i = 1; i < arg.size(); i++) {
			unsigned char letter = arg[i];
			int kind = args_template_find(template_, letter);
			if (kind == 0)
				return nullptr;
			if (kind == 1) {
				args_set(a.get(), letter, nullptr);
				continue;
			}
			if (i + 1 < arg.size())
				args_set(a.get(), letter, arg.c_str() + i + 1);
			else if (optind < argv.size())
				args_set(a.get(), letter, argv[optind++].c_str());
			else
				return nullptr;
			break;
		}
	}

	a->argv.assign(argv.begin() + optind, argv.end());
	a->argc = (int)a->argv.size();
	return a;
}

void
args_set(args *a, unsigned char letter, const char *value)
{
	args_entry &entry = a->tree[letter];
	entry.letter = letter;
	entry.count++;
	if (value != nullptr)
		entry.values.emplace_back(value);
}

static const args_entry *
args_find(const args *a, unsigned char letter)
{
	auto it = a->tree.find(letter);
	return it == a->tree.end() ? nullptr : &it->second;
}

unsigned int
args_has(const args *a, unsigned char letter)
{
	const args_entry *entry = args_find(a, letter);
	return entry == nullptr ? 0 : entry->count;
}

const char *
args_get(const args *a, unsigned char letter)
{
	const args_entry *entry = args_find(a, letter);
	if (entry == nullptr || entry->values.empty())
		return nullptr;
	return entry->values.back().c_str();
}

const char *
args_first_value(const args *a, unsigned char letter, args_value_iterator *it)
{
	const args_entry *entry = args_find(a, letter);
	it->values = entry == nullptr ? nullptr : &entry->values;
	it->next = 0;
	return args_next_value(it);
}

const char *
args_next_value(args_value_iterator *it)
{
	if (it->values == nullptr || it->next >= it->values->size())
		return nullptr;
	return (*it->values)[it->next++].c_str();
}

long long
args_strtonum(const args *a, unsigned char letter, long long minval,
    long long maxval, std::string *cause)
{
	const char *value = args_get(a, letter);
	if (args_find(a, letter) == nullptr || value == nullptr) {
		*cause = "missing";
		return 0;
	}
	const char *errstr;
	long long ll = strtonum(value, minval, maxval, &errstr);
	if (errstr != nullptr) {
		*cause = errstr;
		return 0;
	}
	cause->clear();
	return ll;
}

std::string
args_print(const args *a)
{
	std::string buf;

	// Flags without values go together behind one dash.
	for (const auto &[letter, entry] : a->tree) {
		if (!entry.values.empty())
			continue;
		if (buf.empty())
			buf += '-';
		buf.append(entry.count, (char)letter);
	}

	for (const auto &[letter, entry] : a->tree) {
		for (const std::string &value : entry.values) {
			buf += buf.empty() ? "-" : " -";
			buf += (char)letter;
			buf += ' ';
			buf += args_escape(value);
		}
	}

	// Flags are read up to the first argument that is not one: a first
	// positional that looks like a flag needs "--" before it.
	for (size_t i = 0; i < a->argv.size(); i++) {
		const std::string &arg = a->argv[i];
		if (!buf.empty())
			buf += ' ';
		if (i == 0 && arg.size() > 1 && arg[0] == '-')
			buf += "-- ";
		buf += args_escape(arg);
	}
	return buf;
}

std::string
args_escape(std::string_view s)
{
	static const char quoted[] = " #\"';${}";

	// An empty argument must still print as an argument.
	if (s.empty())
		return "''";
	if (s.size() == 1 && (s[0] == '~' ||
	    (s[0] != ' ' && strchr(quoted, s[0]) != nullptr)))
		return std::string("\\") + s[0];

	// A bare word starting with '%' is a directive unless it holds only
	// '%' and digits (as "%1" or "%%" do): anything else must be quoted.
	bool directive = s[0] == '%' &&
	    s.find_first_not_of("%0123456789") != std::string_view::npos;

	int flags = VIS_OCTAL | VIS_CSTYLE | VIS_TAB | VIS_NL;
	if (directive || s.find_first_of(quoted) != std::string_view::npos)
		flags |= VIS_DQ;
	std::string escaped = utf8_stravis(s, flags);

	if (escaped[0] == '~')
		escaped.insert(0, "\\");
	if (flags & VIS_DQ)
		return "\"" + escaped + "\"";
	return escaped;
}
