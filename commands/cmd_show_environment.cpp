/*
 * Prints one variable or a whole environment, either as plain lines or, with -s, as shell commands
 * that a shell can evaluate. Exec picks the environment with the same function as set-environment,
 * and both the single and the full listing go through one print function.
 */
#include "commands/cmd.h"
#include "commands/cmd_find.h"
#include "commands/cmd_environment.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "server/environ.h"

static cmd_retval cmd_show_environment_exec(cmd *, cmdq_item *);

const cmd_entry cmd_show_environment_entry = {
	.name = "show-environment",
	.alias = "showenv",

	.args = { "gst:", 0, 1 },
	.usage = "[-gs] [-t target-session] [name]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_environment_exec,
};

// Backslash before what a shell's double quotes would still interpret.
static std::string
cmd_show_environment_escape(const std::string &value)
{
	// With -s the value is printed inside double quotes, so a$b"c becomes a\$b\"c and the shell
	// reads back the original text.
	std::string out;
	for (char ch : value) {
		if (ch == '"' || ch == '$' || ch == '\\' || ch == '`')
			out += '\\';
		out += ch;
	}
	return out;
}

static void
cmd_show_environment_print(cmdq_item *item, const args *a,
    const environ_entry *envent)
{
	const char *name = envent->name.c_str();
	if (!args_has(a, 's')) {
		// An entry may exist without a value. It shows as -NAME, or as unset NAME; with -s, which
		// keeps it distinct from an empty value, shown as NAME=.
		if (envent->value.has_value())
			cmdq_print(item, "%s=%s", name, envent->value->c_str());
		else
			cmdq_print(item, "-%s", name);
		return;
	}
	if (envent->value.has_value()) {
		std::string escaped = cmd_show_environment_escape(*envent->value);
		cmdq_print(item, "%s=\"%s\"; export %s;", name, escaped.c_str(),
		    name);
	} else
		cmdq_print(item, "unset %s;", name);
}

static cmd_retval
cmd_show_environment_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	const char *target = args_get(a, 't');
	// Checked here because with -g the environment is chosen without looking at the session, and a
	// bad -t would go unreported.
	if (target != nullptr && cmdq_get_target(item)->s == nullptr) {
		cmdq_error(item, "no such session: %s", target);
		return CMD_RETURN_ERROR;
	}
	environment *env = cmd_environment_choose(item, a);
	if (env == nullptr)
		return CMD_RETURN_ERROR;

	if (a->argc == 0) {
		for (environ_entry *envent = environ_first(env);
		    envent != nullptr; envent = environ_next(envent))
			cmd_show_environment_print(item, a, envent);
		return CMD_RETURN_NORMAL;
	}

	environ_entry *envent = environ_find(env, a->argv[0]);
	if (envent == nullptr) {
		cmdq_error(item, "unknown variable: %s", a->argv[0].c_str());
		return CMD_RETURN_ERROR;
	}
	cmd_show_environment_print(item, a, envent);
	return CMD_RETURN_NORMAL;
}
