// Commands and command lists.
//
// A cmd_entry is the static definition of one command (cmd_table holds all
// of them, in name order). A cmd is one parsed invocation: its entry, its
// argument set and where it came from. Commands live in cmd_lists, which
// are reference counted: the parser hands its caller one reference, and
// key bindings, hooks and queue items each hold their own. Every command
// of a list carries a group number; the parser gives each source line its
// own group so that a failing command skips only the rest of its line.
#pragma once

#include "commands/args.h"
#include "commands/cmd_find.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct cmd;
struct cmdq_item;

enum cmd_retval {
	CMD_RETURN_ERROR = -1,
	CMD_RETURN_NORMAL = 0,
	CMD_RETURN_WAIT = 1,
	CMD_RETURN_STOP = 2,
};

// The command may start a server when none is running.
constexpr int CMD_START_SERVER = 0x1;
// The command may run from a read-only client's key binding.
constexpr int CMD_READ_ONLY_OK = 0x2;
// The queue runs the "after-" hook of the command when it succeeds.
constexpr int CMD_AFTER_HOOK = 0x4;

// The source or target of a command: the flag letter whose value names it
// (0 for none), what kind of object it is and how to resolve it.
struct cmd_entry_flag {
	char flag = 0;
	cmd_find_type type = CMD_FIND_PANE;
	int flags = 0;
};

struct cmd_entry {
	const char *name;
	const char *alias;

	struct {
		const char *template_;	// getopt-style, "ab:c"
		int lower;		// -1 for no bound
		int upper;
	} args;
	const char *usage;

	cmd_entry_flag source = {};
	cmd_entry_flag target = {};

	int flags = 0;

	cmd_retval (*exec)(cmd *self, cmdq_item *item);
};

struct cmd {
	const cmd_entry *entry = nullptr;
	std::unique_ptr<::args> args;
	uint32_t group = 0;

	std::string file;	// empty when not from a file
	uint32_t line = 0;

	std::vector<std::string> argv;	// the whole command, name first
};

struct cmd_list {
	int references = 1;
	uint32_t group = 0;
	std::vector<std::unique_ptr<cmd>> commands;
};

// Every command entry, in name order, ending with nullptr.
extern const cmd_entry *const cmd_table[];

// Whether self is a command of entry's name. An exec serving several
// commands tells them apart with this: a build may have an entry record of
// its own for a command, so the records themselves are not compared.
bool cmd_is(const cmd *self, const cmd_entry &entry);

const cmd_entry *cmd_lookup_entry(const char *name, std::string *cause);
std::unique_ptr<cmd> cmd_parse(const std::vector<std::string> &argv,
    const char *file, uint32_t line, std::string *cause);
std::string cmd_print(const cmd *self);
// The command as the log shows it: name and flags, with every value and
// argument only as its length.
std::string cmd_log_print(const cmd *self);
// The value of the command-alias entry for name, if there is one.
bool cmd_lookup_alias(const char *name, std::string *value);
// Called by cmd_parse for a name that is unknown or ambiguous: replaces the
// name by the words of its alias and returns true to have it looked up once
// more. Each build defines its own (the current one expands aliases while
// parsing instead, so never here).
bool cmd_alias_replace(std::vector<std::string> *argv);

cmd_list *cmd_list_new();
void cmd_list_append(cmd_list *list, std::unique_ptr<cmd> c);
void cmd_list_move(cmd_list *list, cmd_list *from);
void cmd_list_free(cmd_list *list);
std::string cmd_list_print(const cmd_list *list, bool escaped);
// Whether any command of the list has an entry flag (CMD_START_SERVER...).
bool cmd_list_any_have(const cmd_list *list, int flag);
// Whether every command of the list has an entry flag.
bool cmd_list_all_have(const cmd_list *list, int flag);

std::string cmd_stringify_argv(const std::vector<std::string> &argv);
void cmd_log_argv(const std::vector<std::string> &argv, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Packs the strings, each with its NUL, into buf; -1 when they do not fit.
int cmd_pack_argv(int argc, char *const *argv, char *buf, size_t len);
// The reverse: takes argc strings from buf (its last byte is forced to
// NUL); -1, with argv untouched, when buf holds fewer.
int cmd_unpack_argv(char *buf, size_t len, int argc,
    std::vector<std::string> *argv);

// Replaces the first "%%" and every "%idx" of a template by s; a further
// '%' right after a placeholder asks for s with the language's special
// characters escaped.
std::string cmd_template_replace(const char *template_, const char *s,
    int idx);

