// What the option commands (set-option and show-options with their window
// and hook variants) share: the description of the set they work on, and
// the matching of an option name as typed.
#pragma once

#include "server/options.h"

#include <string>
#include <string_view>

struct args;
struct cmdq_item;

// Chooses the set the command works on, for the option name (or from the
// flags alone when name is empty): the scope with *oo set, or 0 with
// *cause. A target whose window was not found is "no such window".
int cmd_options_scope(cmdq_item *item, const args *a, bool window,
    std::string_view name, options **oo, std::string *cause);
// The full name an argument names, with *idx its index (-1 for none); empty
// for an unknown or ambiguous name, reported unless quiet.
std::string cmd_options_match(cmdq_item *item, const std::string &argument,
    int *idx, bool quiet);
