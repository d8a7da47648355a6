#include "terminal/status_prompt_seam.h"

// Until clients have status screens there is nothing to push or draw into.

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

bool
status_prompt_seam_screens(client *, screen **, screen **)
{
	return false;
}
