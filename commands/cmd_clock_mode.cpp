/*
 * Puts the target pane in clock mode. Neither a find state nor arguments are passed to the mode,
 * and the command reports success whatever window_pane_set_mode returns.
 */
#include "commands/cmd.h"
#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "modes/window_clock.h"
#include "server/window_pane.h"

static cmd_retval cmd_clock_mode_exec(cmd *, cmdq_item *);

const cmd_entry cmd_clock_mode_entry = {
	.name = "clock-mode",
	.alias = nullptr,

	.args = { "t:", 0, 0 },
	.usage = "[-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_clock_mode_exec,
};

static cmd_retval
cmd_clock_mode_exec(cmd *, cmdq_item *item)
{
	cmd_find_state *target = cmdq_get_target(item);
	window_pane_set_mode(target->wp, &window_clock_mode, nullptr, nullptr);
	return CMD_RETURN_NORMAL;
}
