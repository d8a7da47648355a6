// What the command language reads from and writes to the option sets and
// the global environment (server/options.h, server/environ.h), until those
// land: each function here is replaced by the real lookup.
//
// Until then the environment is a private copy of the process environment
// taken on first use, and the command-alias option holds what
// cmd_values_seam_set_aliases was last given (nothing by default).
#pragma once

#include <string>
#include <vector>

// The value of a variable in the global environment; false when it is not
// set or has no value.
bool cmd_values_seam_getenv(const char *name, std::string *value);
// Puts NAME=value into the global environment.
void cmd_values_seam_putenv(const char *text);

// The elements of the command-alias server option, in index order.
std::vector<std::string> cmd_values_seam_aliases();
void cmd_values_seam_set_aliases(std::vector<std::string> aliases);
