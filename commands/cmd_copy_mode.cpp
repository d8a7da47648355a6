/*
 * Puts a pane in copy mode, or with -q takes it out of its modes. With -M the pane comes from the
 * mouse event and not from -t, and a drag can start there. Scrolling up for -u comes last, since
 * it needs the mode in place.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_find.h"
#include "commands/cmd_mouse.h"
#include "commands/cmd_queue.h"
#include "modes/window_copy.h"
#include "server/server_client.h"
#include "server/window_pane.h"

static cmd_retval cmd_copy_mode_exec(cmd *, cmdq_item *);

const cmd_entry cmd_copy_mode_entry = {
	.name = "copy-mode",
	.alias = nullptr,

	.args = { "eHMt:uq", 0, 0 },
	.usage = "[-eHMuq] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_copy_mode_exec,
};

static cmd_retval
cmd_copy_mode_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	client *c = cmdq_get_client(item);
	cmd_find_state *target = cmdq_get_target(item);
	window_pane *wp = target->wp;
	mouse_event *m = nullptr;

	if (args_has(a, 'q')) {
		window_pane_reset_mode_all(wp);
		return CMD_RETURN_NORMAL;
	}

	if (args_has(a, 'M')) {
		m = cmdq_get_mouse(item);
		session *s;
		wp = cmd_mouse_pane(m, &s, nullptr);
		// A mouse event on no pane, an item without a client or a client on another session ends
		// the command quietly.
		if (wp == nullptr || c == nullptr || c->session != s)
			return CMD_RETURN_NORMAL;
	}

	// The drag needs both a mouse event and a 0 from window_pane_set_mode; -u pages up whatever
	// that call returned.
	if (window_pane_set_mode(wp, &window_copy_mode, target, a) == 0 &&
	    m != nullptr)
		window_copy_start_drag(c, m);
	if (args_has(a, 'u'))
		window_copy_pageup(wp, false);
	return CMD_RETURN_NORMAL;
}
