/*
 * Gives the command language its access to global_environ and the command-alias option, and does
 * nothing or returns nothing while these are null.
 */
#include "commands/cmd_values_seam.h"

#include "server/environ.h"
#include "server/options.h"

// Both sets exist from start-up on; before that (and in tests that build
// neither) there is no environment and no alias.

bool
cmd_values_seam_getenv(const char *name, std::string *value)
{
	if (global_environ == nullptr)
		return false;
	environ_entry *envent = environ_find(global_environ, name);
	// An entry can exist without a value; then *value is left untouched.
	if (envent == nullptr || !envent->value)
		return false;
	*value = *envent->value;
	return true;
}

void
cmd_values_seam_putenv(const char *text)
{
	if (global_environ != nullptr)
		environ_put(global_environ, text);
}

std::vector<std::string>
cmd_values_seam_aliases()
{
	std::vector<std::string> aliases;
	if (global_options == nullptr)
		return aliases;
	options_entry *o = options_get(global_options, "command-alias");
	if (o == nullptr)
		return aliases;
	for (options_array_item *a = options_array_first(o); a != nullptr;
	    a = options_array_next(a))
		aliases.push_back(options_array_item_value(a)->string);
	return aliases;
}

void
cmd_values_seam_set_aliases(std::vector<std::string> aliases)
{
	if (global_options == nullptr)
		return;
	options_entry *o = options_get(global_options, "command-alias");
	if (o == nullptr)
		return;
	// Cleared first so that old items past the new count do not survive. Items are numbered from 0
	// again: aliases read from 0, 2 and 5 go back as 0, 1 and 2.
	options_array_clear(o);
	for (size_t i = 0; i < aliases.size(); i++)
		options_array_set(o, i, aliases[i].c_str(), false, nullptr);
}
