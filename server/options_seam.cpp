/*
 * Answers for the command language with fixed results, reading no command list and keeping no
 * state.
 */
#include "server/options_seam.h"

#include "server/xmalloc.h"

// *out is nulled even though the call fails, so the caller is left with no list to release.
int
options_seam_parse_commands(const char *, cmd_list **out, std::string *cause)
{
	*out = nullptr;
	*cause = "no command parser";
	return -1;
}

void
options_seam_free_commands(cmd_list *)
{
}

std::string
options_seam_print_commands(const cmd_list *)
{
	return "";
}

std::string
options_seam_key_name(unsigned long long key)
{
	return xstrformat("%llu", key);
}
