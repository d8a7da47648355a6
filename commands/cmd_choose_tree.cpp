/*
 * Opens one of three choosers in the target pane: buffers, clients or the tree. The three entries
 * share one function, which tells them apart by the entry it was called through, picks the mode
 * and hands the parsed arguments on unread, so the format, filter, sort order and template are
 * left to the mode. The command does not wait for a choice.
 */
#include "commands/cmd.h"
#include "commands/args.h"
#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "modes/window_buffer.h"
#include "modes/window_client.h"
#include "modes/window_tree.h"
#include "server/paste.h"
#include "server/server_client.h"
#include "server/window_pane.h"

static cmd_retval cmd_choose_tree_exec(cmd *, cmdq_item *);

const cmd_entry cmd_choose_buffer_entry = {
	.name = "choose-buffer",
	.alias = nullptr,

	.args = { "F:f:NO:rt:Z", 0, 1 },
	.usage = "[-NrZ] [-F format] [-f filter] [-O sort-order] [-t target-pane] [template]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_choose_tree_exec,
};

const cmd_entry cmd_choose_client_entry = {
	.name = "choose-client",
	.alias = nullptr,

	.args = { "F:f:NO:rt:Z", 0, 1 },
	.usage = "[-NrZ] [-F format] [-f filter] [-O sort-order] [-t target-pane] [template]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_choose_tree_exec,
};

const cmd_entry cmd_choose_tree_entry = {
	.name = "choose-tree",
	.alias = nullptr,

	.args = { "F:Gf:NO:rst:wZ", 0, 1 },
	.usage = "[-GNrswZ] [-F format] [-f filter] [-O sort-order] [-t target-pane] [template]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_choose_tree_exec,
};

static cmd_retval
cmd_choose_tree_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	const window_mode *mode;

	if (cmd_is(self, cmd_choose_buffer_entry)) {
		// With no buffers the command succeeds without opening the mode, so the user does not land
		// in an empty list.
		if (paste_walk(nullptr) == nullptr)
			return CMD_RETURN_NORMAL;
		mode = &window_buffer_mode;
	} else if (cmd_is(self, cmd_choose_client_entry)) {
		// The same rule for clients; the tree, below, has no such test.
		if (server_client_how_many() == 0)
			return CMD_RETURN_NORMAL;
		mode = &window_client_mode;
	} else
		mode = &window_tree_mode;

	// The whole find state goes along with the pane, so the mode also learns which session and
	// window the target was resolved to.
	window_pane_set_mode(target->wp, mode, target, a);
	return CMD_RETURN_NORMAL;
}
