// set-hook and show-hooks on the older build's hook sets: -g for the
// global set, else the target session's own.
#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "older/cmd_string.h"
#include "older/hooks.h"

static cmd_retval cmd_set_hook_exec(cmd *, cmdq_item *);

// CMD_FIND_CANFAIL lets -g work with no session at all; exec therefore checks target->s itself.
const cmd_entry cmd_set_hook_entry_older = {
	.name = "set-hook",
	.alias = nullptr,

	.args = { "gt:u", 1, 2 },
	.usage = "[-gu] [-t target-session] hook-name [command]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_hook_exec,
};

const cmd_entry cmd_show_hooks_entry_older = {
	.name = "show-hooks",
	.alias = nullptr,

	.args = { "gt:", 0, 1 },
	.usage = "[-g] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_hook_exec,
};

// Serves both commands: it picks the hook set first, then lists it for show-hooks or changes it
// for set-hook.
static cmd_retval
cmd_set_hook_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);

	hooks *hh;
	// Tested before the target, so a null target->s does not matter with -g.
	if (args_has(a, 'g'))
		hh = global_hooks;
	else if (target->s == nullptr) {
		const char *tflag = args_get(a, 't');
		if (tflag != nullptr)
			cmdq_error(item, "no such session: %s", tflag);
		else
			cmdq_error(item, "no current session");
		return CMD_RETURN_ERROR;
	} else
		hh = hooks_get(target->s);

	// Only the set's own hooks, not those it inherits.
	if (self->entry == &cmd_show_hooks_entry_older) {
		for (hook *h = hooks_first(hh); h != nullptr; h = hooks_next(h)) {
			std::string s = cmd_list_print(h->cmdlist, false);
			cmdq_print(item, "%s -> %s", h->name.c_str(), s.c_str());
		}
		return CMD_RETURN_NORMAL;
	}

	const char *name = a->argv[0].c_str();
	if (*name == '\0') {
		cmdq_error(item, "invalid hook name");
		return CMD_RETURN_ERROR;
	}
	// This check must come before argv[1] is read. One word is enough only with -u, which removes
	// the hook.
	if (a->argc < 2) {
		if (args_has(a, 'u')) {
			hooks_remove(hh, name);
			return CMD_RETURN_NORMAL;
		}
		cmdq_error(item, "no command to set hook: %s", name);
		return CMD_RETURN_ERROR;
	}
	if (args_has(a, 'u')) {
		cmdq_error(item, "command passed to unset hook: %s", name);
		return CMD_RETURN_ERROR;
	}

	std::string cause;
	// Parsing applies leading NAME=value words to the global environment at once, not when the
	// hook runs: "A=1 new-window" sets A here and stores only new-window.
	cmd_list *cmdlist = cmd_string_parse(a->argv[1].c_str(), nullptr, 0,
	    &cause);
	// A null list with an empty cause means nothing was left to run, as with "# note" or "A=1";
	// the command then fails without a message.
	if (cmdlist == nullptr) {
		if (!cause.empty())
			cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	hooks_add(hh, name, cmdlist);
	// The parser's reference belongs to this function and is dropped here, so the hook set must
	// hold its own.
	cmd_list_free(cmdlist);
	return CMD_RETURN_NORMAL;
}
