/*
 * Expands the argument as a format in the context of the target window, sets the result as the
 * window's name and refreshes the status line.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/options.h"
#include "server/server_fn.h"
#include "server/window.h"

static cmd_retval cmd_rename_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_rename_window_entry = {
	.name = "rename-window",
	.alias = "renamew",

	.args = { "t:", 1, 1 },
	.usage = "[-t target-window] new-name",

	.target = { 't', CMD_FIND_WINDOW, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_rename_window_exec,
};

static cmd_retval
cmd_rename_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	winlink *wl = target->wl;
	window *w = wl->window;

	std::string newname = format_single(item, a->argv[0], cmdq_get_client(
	    item), target->s, wl, nullptr);
	window_set_name(w, newname.c_str());
	// Without this, automatic renaming could replace the name just given. It is set in the
	// window's own options, so other windows keep their setting.
	options_set_number(w->options, "automatic-rename", 0);
	server_status_window(w);
	return CMD_RETURN_NORMAL;
}
