/*
 * Both hooks are empty, so calling them adds nothing to the tree.
 */
#include "commands/format_internal.h"

void
format_defaults_client_build(format_tree *, client *)
{
}

void
format_defaults_session_build(format_tree *, session *)
{
}
