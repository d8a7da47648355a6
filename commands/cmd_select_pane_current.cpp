#include "commands/cmd_select_pane.h"

// The zoom is pushed and popped around the change as -Z asks instead.
bool
cmd_select_pane_reveal(cmdq_item *, window_pane *)
{
	return true;
}
