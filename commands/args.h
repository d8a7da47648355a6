// Argument sets: the flags and positional arguments of one command, parsed
// against the command's getopt-style template.
//
// Flags are kept in letter order (digits, then upper case, then lower
// case), each with how often it was given and every value it was given, in
// order. Parsing stops at "--" or the first argument that is not a flag, so
// arguments like "-1" can follow "--". An args owns everything it holds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct args_entry {
	unsigned char letter = 0;
	std::vector<std::string> values;	// in the order given
	unsigned int count = 0;		// times given, with or without a value
};

struct args {
	std::map<unsigned char, args_entry> tree;
	int argc = 0;
	std::vector<std::string> argv;	// the positional arguments
};

// Walks the values of one flag: args_first_value, then args_next_value
// until it returns nullptr.
struct args_value_iterator {
	const std::vector<std::string> *values = nullptr;
	size_t next = 0;
};

// Parses argv (argv[0] is the command name and is skipped) against a
// template such as "ab:c"; nullptr for an unknown flag or a missing value.
std::unique_ptr<args> args_parse(const char *template_,
    const std::vector<std::string> &argv);

void args_set(args *a, unsigned char letter, const char *value);
unsigned int args_has(const args *a, unsigned char letter);
// The last value given for the flag, or nullptr.
const char *args_get(const args *a, unsigned char letter);
const char *args_first_value(const args *a, unsigned char letter,
    args_value_iterator *it);
const char *args_next_value(args_value_iterator *it);

// The flag's last value as a number within [minval, maxval]; on failure 0
// with *cause set to "missing", "invalid", "too small" or "too large".
long long args_strtonum(const args *a, unsigned char letter,
    long long minval, long long maxval, std::string *cause);

// The whole set as text that parses back to the same set.
std::string args_print(const args *a);
// One argument quoted or escaped for the command language.
std::string args_escape(std::string_view s);
