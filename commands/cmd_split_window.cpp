/*
 * Splits the target pane and starts a program, or makes an empty pane, in the new cell. The order
 * matters: the size is parsed first, the layout is split next, and the pane is spawned into the
 * resulting cell. The current state, the redraw, the -P output and the after-split-window hook
 * follow once the pane exists.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_spawn_args.h"
#include "commands/format.h"
#include "server/layout.h"
#include "server/server_fn.h"
#include "server/spawn.h"
#include "server/window.h"
#include "server/window_pane.h"

// What -P prints when -F gives no template.
static constexpr const char *SPLIT_WINDOW_TEMPLATE =
    "#{session_name}:#{window_index}.#{pane_index}";

static cmd_retval cmd_split_window_exec(cmd *, cmdq_item *);

const cmd_entry cmd_split_window_entry = {
	.name = "split-window",
	.alias = "splitw",

	.args = { "bc:de:fF:hIl:p:Pt:v", 0, -1 },
	.usage = "[-bdefhIPv] [-c start-directory] [-e environment] [-F format] [-l size] [-t target-pane] [command]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = 0,
	.exec = cmd_split_window_exec,
};

static const cmd_size_rules cmd_split_window_sizes = {
	.lines_error = "lines",
	.percent_error = "percentage",
	.p_error = "create pane failed: -p",
	.p_max = INT_MAX,
};

static cmd_retval
cmd_split_window_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	session *s = target->s;
	winlink *wl = target->wl;
	window *w = wl->window;
	window_pane *wp = target->wp;

	layout_type type;
	int size;
	std::string cause;
	// Checked before the window is touched, so a bad size leaves zoom and layout as they were.
	if (!cmd_spawn_split_size(a, wp, cmd_split_window_sizes, &type, &size,
	    &cause)) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	server_unzoom_window(w);

	// -I counts only without a command; given with one it has no effect.
	bool input = args_has(a, 'I') && a->argc == 0;
	int flags = 0;
	if (args_has(a, 'b'))
		flags |= SPAWN_BEFORE;
	if (args_has(a, 'f'))
		flags |= SPAWN_FULLSIZE;
	// A single empty argument asks for an empty pane just as -I does.
	if (input || (a->argc == 1 && a->argv[0].empty()))
		flags |= SPAWN_EMPTY;

	layout_cell *lc = layout_split_pane(wp, type, size, flags);
	if (lc == nullptr) {
		cmdq_error(item, "no space for new pane");
		return CMD_RETURN_ERROR;
	}

	// Holds the environment until this function returns; sc is given just a plain pointer to it.
	cmd_unique_environ env = cmd_spawn_environ(a);
	spawn_context sc;
	cmd_spawn_fill(&sc, item, a, env.get());
	sc.s = s;
	sc.wl = wl;
	sc.wp0 = wp;
	sc.lc = lc;
	sc.flags = flags;
	if (args_has(a, 'd'))
		sc.flags |= SPAWN_DETACHED;

	window_pane *new_wp = spawn_pane(&sc, &cause);
	if (new_wp == nullptr) {
		cmdq_error(item, "create pane failed: %s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	// The pane already exists here, so a failure has to take back both its layout cell and its
	// place in the window.
	if (input && window_pane_start_input(new_wp, item, &cause) != 0) {
		layout_close_pane(new_wp);
		window_remove_pane(w, new_wp);
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}

	if (!args_has(a, 'd'))
		cmd_find_from_winlink_pane(cmdq_get_current(item), wl, new_wp, 0);
	server_redraw_window(w);
	server_status_session(s);

	if (args_has(a, 'P')) {
		const char *tmpl = args_get(a, 'F');
		if (tmpl == nullptr)
			tmpl = SPLIT_WINDOW_TEMPLATE;
		std::string cp = format_single(item, tmpl,
		    cmd_find_client(item, nullptr, true), s, wl, new_wp);
		cmdq_print(item, "%s", cp.c_str());
	}

	// The hook is aimed at the new pane even with -d, when the current state was left alone.
	cmd_find_state fs;
	cmd_find_from_winlink_pane(&fs, wl, new_wp, 0);
	cmdq_insert_hook(s, item, &fs, "after-split-window");

	return input ? CMD_RETURN_WAIT : CMD_RETURN_NORMAL;
}
