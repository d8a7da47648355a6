/*
 * Binds a key to a command list in a key table. The key is checked first, then the table is chosen
 * and the command parsed, and the binding is added only when all of that worked, so an error
 * leaves the existing bindings alone.
 */
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "commands/key_bindings.h"
#include "commands/key_string.h"

static cmd_retval cmd_bind_key_exec(cmd *, cmdq_item *);

const cmd_entry cmd_bind_key_entry = {
	.name = "bind-key",
	.alias = "bind",

	.args = { "nrN:T:", 2, -1 },
	.usage = "[-nr] [-T key-table] [-N note] key command [arguments]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_bind_key_exec,
};

static cmd_retval
cmd_bind_key_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	// The entry's minimum of two arguments means that argv[0], the key, and argv[1] both exist.
	const char *keystr = a->argv[0].c_str();

	key_code key = key_string_lookup_string(keystr);
	if (key == KEYCODE_NONE || key == KEYCODE_UNKNOWN) {
		cmdq_error(item, "unknown key: %s", keystr);
		return CMD_RETURN_ERROR;
	}

	const char *tablename = args_get(a, 'T');
	// -T wins over -n.
	if (tablename == nullptr)
		tablename = args_has(a, 'n') ? "root" : "prefix";

	// One argument is command text; more are an argument vector.
	cmd_parse_result pr;
	if (a->argv.size() == 2)
		pr = cmd_parse_from_string(a->argv[1].c_str(), nullptr);
	else {
		// The key is left out of the copy: "bind x split-window -h" passes on { "split-window",
		// "-h" }.
		std::vector<std::string> argv(a->argv.begin() + 1,
		    a->argv.end());
		pr = cmd_parse_from_arguments(argv, nullptr);
	}
	switch (pr.status) {
	case CMD_PARSE_EMPTY:
		cmdq_error(item, "empty command");
		return CMD_RETURN_ERROR;
	case CMD_PARSE_ERROR:
		cmdq_error(item, "%s", pr.error.c_str());
		return CMD_RETURN_ERROR;
	case CMD_PARSE_SUCCESS:
		break;
	}
	key_bindings_add(tablename, key, args_get(a, 'N'), args_has(a, 'r'),
	    pr.cmdlist);
	return CMD_RETURN_NORMAL;
}
