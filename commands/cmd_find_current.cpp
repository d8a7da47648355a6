// The session a client without one is taken to mean, from the pane it runs
// inside, in this build.
#include "commands/cmd_find.h"

int
cmd_find_session_for_pane(cmd_find_state *fs, client *)
{
	return cmd_find_best_session_with_window(fs);
}
