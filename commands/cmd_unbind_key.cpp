/*
 * Removes one key binding or, with -a, whole key tables. Arguments are checked before anything is
 * removed, so a call that fails here changes no table.
 */
#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "commands/key_bindings.h"
#include "commands/key_string.h"

static cmd_retval cmd_unbind_key_exec(cmd *, cmdq_item *);

const cmd_entry cmd_unbind_key_entry = {
	.name = "unbind-key",
	.alias = "unbind",

	.args = { "anT:", 0, 1 },
	.usage = "[-an] [-T key-table] key",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_unbind_key_exec,
};

static cmd_retval
cmd_unbind_key_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	const char *tablename = args_get(a, 'T');

	if (args_has(a, 'a')) {
		if (a->argc != 0) {
			cmdq_error(item, "key given with -a");
			return CMD_RETURN_ERROR;
		}
		// Without -T both root and prefix go; -n plays no part in this branch.
		if (tablename == nullptr) {
			key_bindings_remove_table("root");
			key_bindings_remove_table("prefix");
			return CMD_RETURN_NORMAL;
		}
		if (key_bindings_get_table(tablename, false) == nullptr) {
			cmdq_error(item, "table %s doesn't exist", tablename);
			return CMD_RETURN_ERROR;
		}
		key_bindings_remove_table(tablename);
		return CMD_RETURN_NORMAL;
	}

	if (a->argc != 1) {
		cmdq_error(item, "missing key");
		return CMD_RETURN_ERROR;
	}
	const char *keystr = a->argv[0].c_str();
	key_code key = key_string_lookup_string(keystr);
	// The key is checked ahead of the table, so when both are wrong the key is what gets reported.
	if (key == KEYCODE_NONE || key == KEYCODE_UNKNOWN) {
		cmdq_error(item, "unknown key: %s", keystr);
		return CMD_RETURN_ERROR;
	}

	// -T wins over -n, and with neither the key is taken out of prefix. Only a table named by -T
	// is looked up first.
	if (tablename != nullptr) {
		if (key_bindings_get_table(tablename, false) == nullptr) {
			cmdq_error(item, "table %s doesn't exist", tablename);
			return CMD_RETURN_ERROR;
		}
	} else
		tablename = args_has(a, 'n') ? "root" : "prefix";
	key_bindings_remove(tablename, key);
	return CMD_RETURN_NORMAL;
}
