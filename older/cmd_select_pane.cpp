#include "commands/cmd_queue.h"
#include "commands/cmd_select_pane.h"
#include "server/server_fn.h"
#include "server/window_pane.h"

// The older build unzooms the window first and selects only a pane that
// can then be seen.
bool
cmd_select_pane_reveal(cmdq_item *item, window_pane *wp)
{
	server_unzoom_window(wp->window);
	if (!window_pane_visible(wp)) {
		cmdq_error(item, "pane not visible");
		return false;
	}
	return true;
}
