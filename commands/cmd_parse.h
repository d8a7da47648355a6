// The command parser: turns command text (a configuration file, a key
// binding, the prompt, a hook, control mode) or an argument vector (the
// client's command line) into a cmd_list.
//
// Every command of one source line shares a group; each line gets its own.
// Conditions (%if, %elif, %else, %endif) are decided while parsing, and
// NAME=value assignments go into the global environment as they are read
// (unless CMD_PARSE_NOEXEC), in the branch that is taken only. Commands
// named by the command-alias option are expanded once. On success the
// caller owns one reference to the list and drops it with cmd_list_free
// once it has queued the list.
//
// That is the current build's parser (cmd_parse_current.cpp). The older
// build has no grammar: its parse (older/cmd_string_parse.cpp) splits each
// line into words and cuts commands at words ending in ';'.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct client;
struct cmd_find_state;
struct cmd_list;
struct cmdq_item;

constexpr int CMD_PARSE_QUIET = 0x1;
constexpr int CMD_PARSE_NOEXEC = 0x2;	// apply no assignments
constexpr int CMD_PARSE_VERBOSE = 0x8;	// print each line to the item

struct cmd_parse_input {
	int flags = 0;

	std::string file;	// for messages; empty when not a file
	uint32_t line = 0;	// advanced as the text is read

	cmdq_item *item = nullptr;
	client *c = nullptr;
	cmd_find_state *fs = nullptr;	// what conditions are expanded for
};

enum cmd_parse_status {
	CMD_PARSE_EMPTY,
	CMD_PARSE_ERROR,
	CMD_PARSE_SUCCESS,
};

struct cmd_parse_result {
	cmd_parse_status status = CMD_PARSE_EMPTY;
	cmd_list *cmdlist = nullptr;	// on success
	std::string error;		// on error
};

cmd_parse_result cmd_parse_from_file(FILE *f, cmd_parse_input *pi);
// The rest of an open file, as cmd_parse_from_file reads it.
std::string cmd_parse_read_file(FILE *f);
// A variable's value in the global environment; false when it is not set
// or has no value.
bool cmd_parse_getenv(std::string_view name, std::string *value);
// The home directory of a user, or of this one (HOME first) for an empty
// name, as '~' expands to; false when there is none.
bool cmd_parse_home(const std::string &user, std::string *home);
// Each build parses text its own way: every other entry point comes here.
cmd_parse_result cmd_parse_from_buffer(std::string_view buf,
    cmd_parse_input *pi);
cmd_parse_result cmd_parse_from_string(const char *s, cmd_parse_input *pi);
// Parses s and queues its commands for c, or an item that reports the parse
// error; nothing for empty text.
void cmd_parse_and_append(const char *s, client *c);
// Splits an argument vector into commands at arguments ending in ';' (a
// "\;" ending stays a literal ';'); no lexing or expansion. Each build
// defines its own.
cmd_parse_result cmd_parse_from_arguments(const std::vector<std::string> &argv,
    cmd_parse_input *pi);
