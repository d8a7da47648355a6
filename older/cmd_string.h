// The older build's command-string splitter: one line of command text is
// cut into words by hand (quotes, "\e"-style escapes inside double quotes,
// $VAR and ${VAR}, '~' at the start of a word, '#' ending the line), the
// leading NAME=value words go into the global environment, and the other
// words are cut into commands at words ending in ';'. There is no grammar:
// conditions are the configuration loader's own (older/cfg.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct cmd_list;

// Words longer than this are an error.
constexpr size_t CMD_STRING_WORD_MAX = 1024 * 1024;

// The words of s with the leading assignments applied and removed; -1 (and
// nothing applied or stored) on any error.
int cmd_string_split(const char *s, std::vector<std::string> *argv);
// The same, leaving the environment alone when apply is false.
int cmd_string_split1(const char *s, std::vector<std::string> *argv,
    bool apply);

// The commands of the line s: null with cause set on error ("invalid or
// unknown command: %s" when it cannot be split, else what cmd_parse gave),
// null with cause empty when nothing is left to run. The caller owns the
// returned reference.
cmd_list *cmd_string_parse(const char *s, const char *file, uint32_t line,
    std::string *cause);
// The same, leaving the environment alone when apply is false.
cmd_list *cmd_string_parse1(const char *s, const char *file, uint32_t line,
    bool apply, std::string *cause);

// Cuts words into commands at every word ending in ';' ("\;" is a literal
// ';'), all in one group; "no command" for a cut with nothing before it.
cmd_list *cmd_list_parse(std::vector<std::string> argv, const char *file,
    uint32_t line, std::string *cause);
