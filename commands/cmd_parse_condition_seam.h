// How the parser decides a %if or %elif condition, until format expansion
// (commands/format.h) lands: the word is to be expanded as a format without
// jobs, for the input's client and target, and is true when the result is
// neither empty nor "0". Until then the word itself is tested.
#pragma once

#include <string>

struct cmd_parse_input;

bool cmd_parse_condition_seam(const std::string &word,
    const cmd_parse_input *pi);
