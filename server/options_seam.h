// What option values need from the command language: parsing, releasing and
// printing the command lists that hook options hold, and naming keys. Each
// function is one call into the language's modules; until those modules
// exist here they stand in as described below.
#pragma once

#include <string>

struct cmd_list;

// Parses text as a command list. Returns 0 with *out holding a new reference,
// or -1 with *cause set: "empty command" when the text holds no command,
// else the parser's message. Stand-in: every text is refused with "no
// command parser".
int options_seam_parse_commands(const char *text, cmd_list **out,
    std::string *cause);
// Drops one reference.
void options_seam_free_commands(cmd_list *list);
// The list as command text. Stand-in: empty.
std::string options_seam_print_commands(const cmd_list *list);
// The name of a key code. Stand-in: the code in decimal.
std::string options_seam_key_name(unsigned long long key);
