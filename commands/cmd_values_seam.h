// What the command language reads from and writes to the option sets and
// the global environment (server/options.h, server/environ.h): each function
// is one lookup in global_environ or the command-alias server option. Before
// start-up has built those, there is no variable and no alias.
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
