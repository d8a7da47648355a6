#include "terminal/status_prompt_seam.h"

// Until clients have status screens and terminal records there is nothing to
// push, freeze or draw into.

void
status_prompt_seam_push_screen(client *)
{
}

void
status_prompt_seam_pop_screen(client *)
{
}

void
status_prompt_seam_message_clear(client *)
{
}

void
status_prompt_seam_freeze(client *, bool)
{
}

bool
status_prompt_seam_screens(client *, screen **, screen **)
{
	return false;
}
