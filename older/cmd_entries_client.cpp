// Older entries of the client, prompt, key and configuration commands.
#include "older/cmd_entries.h"

#include "commands/cmd_table.h"

// In each args member the letters are the accepted options, a colon after a letter means it takes
// a value, and the two numbers bound the words left over; here "c:dErt:" gives -c and -t values,
// and 0, 0 allows no other word. No .target is given, so -t is only a string that exec must
// resolve.
const cmd_entry cmd_attach_session_entry_older = {
	.name = "attach-session",
	.alias = "attach",

	.args = { "c:dErt:", 0, 0 },
	.usage = "[-dEr] [-c working-directory] [-t target-session]",

	.flags = CMD_START_SERVER,
	.exec = cmd_exec_current<cmd_attach_session_entry>,
};

// The lower bound of 2 makes both key and command compulsory, as in "bind-key x new-window"; the
// -1 sets no upper bound, so the command's own arguments may follow as separate words.
const cmd_entry cmd_bind_key_entry_older = {
	.name = "bind-key",
	.alias = "bind",

	.args = { "cnrT:", 2, -1 },
	.usage = "[-cnr] [-T key-table] key command [arguments]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_bind_key_entry>,
};

const cmd_entry cmd_command_prompt_entry_older = {
	.name = "command-prompt",
	.alias = nullptr,

	.args = { "1iI:Np:t:", 0, 1 },
	.usage = "[-1Ni] [-I inputs] [-p prompts] [-t target-client] [template]",

	.flags = 0,
	.exec = cmd_exec_current<cmd_command_prompt_entry>,
};

// Only -t is resolved through .target, as a pane; -c names a client and stays a plain option value
// for exec to look up.
const cmd_entry cmd_display_message_entry_older = {
	.name = "display-message",
	.alias = "display",

	.args = { "c:pt:F:", 0, 1 },
	.usage = "[-p] [-c target-client] [-F format] [-t target-pane] [message]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_display_message_entry>,
};

const cmd_entry cmd_list_commands_entry_older = {
	.name = "list-commands",
	.alias = "lscm",

	.args = { "F:", 0, 0 },
	.usage = "[-F format]",

	.flags = CMD_START_SERVER | CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_list_commands_entry>,
};

const cmd_entry cmd_list_keys_entry_older = {
	.name = "list-keys",
	.alias = "lsk",

	.args = { "T:", 0, 0 },
	.usage = "[-T key-table]",

	.flags = CMD_START_SERVER | CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_list_keys_entry>,
};

const cmd_entry cmd_refresh_client_entry_older = {
	.name = "refresh-client",
	.alias = "refresh",

	.args = { "C:St:", 0, 0 },
	.usage = "[-S] [-C size] [-t target-client]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_exec_current<cmd_refresh_client_entry>,
};

// Exactly one path is accepted: "source-file a b" leaves two words and is over the upper bound.
const cmd_entry cmd_source_file_entry_older = {
	.name = "source-file",
	.alias = "source",

	.args = { "q", 1, 1 },
	.usage = "[-q] path",

	.flags = 0,
	.exec = cmd_exec_current<cmd_source_file_entry>,
};

// CMD_READ_ONLY_OK sets this entry apart from the others here: a read-only client may still run
// it.
const cmd_entry cmd_switch_client_entry_older = {
	.name = "switch-client",
	.alias = "switchc",

	.args = { "lc:Enpt:rT:", 0, 0 },
	.usage = "[-Elnpr] [-c target-client] [-t target-session] [-T key-table]",

	.flags = CMD_READ_ONLY_OK,
	.exec = cmd_exec_current<cmd_switch_client_entry>,
};
