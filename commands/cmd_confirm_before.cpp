/*
 * Holds a command back until the client confirms it. The exec function stores the command text on
 * the heap, opens a prompt and returns at once, without waiting for the answer. The callback
 * parses and queues the command for y or Y and drops it on other answers. The stored text goes to
 * the prompt together with the function that frees it.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "server/server_client.h"
#include "terminal/status_prompt.h"

#include <string>

static cmd_retval cmd_confirm_before_exec(cmd *, cmdq_item *);

const cmd_entry cmd_confirm_before_entry = {
	.name = "confirm-before",
	.alias = "confirm",

	.args = { "p:t:", 1, 1 },
	.usage = "[-p prompt] [-t target-client] command",

	.flags = 0,
	.exec = cmd_confirm_before_exec,
};

// The command to run once confirmed.
struct cmd_confirm_before_data {
	std::string cmd;
};

static int
cmd_confirm_before_callback(client *c, void *data, const char *s, int)
{
	auto *cdata = static_cast<cmd_confirm_before_data *>(data);

	// The client may have died while the prompt was open.
	if (c->flags & CLIENT_DEAD)
		return 0;
	if (s == nullptr || s[0] == '\0')
		return 0;
	// The answer must be exactly one character: "y" passes, "yes" does not. s[1] can be read
	// because the empty answer was turned away above.
	if ((s[0] != 'y' && s[0] != 'Y') || s[1] != '\0')
		return 0;

	cmd_parse_and_append(cdata->cmd.c_str(), c);
	return 0;
}

static void
cmd_confirm_before_free(void *data)
{
	delete static_cast<cmd_confirm_before_data *>(data);
}

static cmd_retval
cmd_confirm_before_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *tc = cmd_find_client(item, args_get(a, 't'), false);
	if (tc == nullptr)
		return CMD_RETURN_ERROR;
	const std::string &command = a->argv[0];
	std::string prompt;
	const char *p = args_get(a, 'p');
	if (p != nullptr)
		prompt = std::string(p) + " ";
	else {
		// The command "kill-pane -t 1" is shown as "Confirm 'kill-pane'? (y/n) "; one without
		// blanks is shown whole.
		prompt = "Confirm '" +
		    command.substr(0, command.find_first_of(" \t")) +
		    "'? (y/n) ";
	}

	auto *cdata = new cmd_confirm_before_data{ command };
	status_prompt_set(tc, prompt.c_str(), nullptr,
	    cmd_confirm_before_callback, cmd_confirm_before_free, cdata,
	    PROMPT_SINGLE);
	return CMD_RETURN_NORMAL;
}
