/*
 * Sets, unsets or clears one variable in the global environment or in that of a session. The name
 * is checked first, then the environment is chosen, and only then do the flags decide the
 * operation, so a bad name is reported before a missing session.
 */
#include "commands/cmd.h"
#include "commands/cmd_find.h"
#include "commands/cmd_environment.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "server/environ.h"
#include "server/session.h"

static cmd_retval cmd_set_environment_exec(cmd *, cmdq_item *);

const cmd_entry cmd_set_environment_entry = {
	.name = "set-environment",
	.alias = "setenv",

	.args = { "grt:u", 1, 2 },
	.usage = "[-gru] [-t target-session] name [value]",

	.target = { 't', CMD_FIND_SESSION, CMD_FIND_CANFAIL },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_set_environment_exec,
};

environment *
cmd_environment_choose(cmdq_item *item, const args *a)
{
	// -g is tested before the session, so it works where there is none. On null the error has
	// already been reported and callers just return.
	if (args_has(a, 'g'))
		return global_environ;
	session *s = cmdq_get_target(item)->s;
	if (s != nullptr)
		return s->environ;
	const char *target = args_get(a, 't');
	if (target != nullptr)
		cmdq_error(item, "no such session: %s", target);
	else
		cmdq_error(item, "no current session");
	return nullptr;
}

static cmd_retval
cmd_set_environment_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	const std::string &name = a->argv[0];
	// Null means no value argument, which differs from an empty one: setenv FOO fails below, while
	// setenv FOO "" sets an empty value.
	const char *value = a->argc >= 2 ? a->argv[1].c_str() : nullptr;

	if (name.empty()) {
		cmdq_error(item, "empty variable name");
		return CMD_RETURN_ERROR;
	}
	if (name.find('=') != std::string::npos) {
		cmdq_error(item, "variable name contains =");
		return CMD_RETURN_ERROR;
	}

	environment *env = cmd_environment_choose(item, a);
	if (env == nullptr)
		return CMD_RETURN_ERROR;

	if (args_has(a, 'u')) {
		if (value != nullptr) {
			cmdq_error(item, "can't specify a value with -u");
			return CMD_RETURN_ERROR;
		}
		environ_unset(env, name);
	} else if (args_has(a, 'r')) {
		if (value != nullptr) {
			cmdq_error(item, "can't specify a value with -r");
			return CMD_RETURN_ERROR;
		}
		environ_clear(env, name);
	} else {
		if (value == nullptr) {
			cmdq_error(item, "no value specified");
			return CMD_RETURN_ERROR;
		}
		// The value goes through %s because environ_set takes a format; a percent sign in it must
		// stay literal.
		environ_set(env, name, "%s", value);
	}
	return CMD_RETURN_NORMAL;
}
