// What the option commands (set-option and show-options with their window
// and hook variants) share: the description of the set they work on, and
// the matching of an option name as typed.
#pragma once

#include "server/options.h"

#include <string>

struct args;
struct cmdq_item;

// The flags (-s, -p, -w, -g, -t) and the resolved target's sets; window is
// set for the window variants of the commands.
options_scope_request cmd_options_request(cmdq_item *item, const args *a,
    bool window);
// The full name an argument names, with *idx its index (-1 for none); empty
// for an unknown or ambiguous name, reported unless quiet.
std::string cmd_options_match(cmdq_item *item, const std::string &argument,
    int *idx, bool quiet);
