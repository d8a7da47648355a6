#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_queue.h"
#include "server/server_client.h"

#include <string_view>

static cmd_retval cmd_refresh_client_exec(cmd *, cmdq_item *);

const cmd_entry cmd_refresh_client_entry = {
	.name = "refresh-client",
	.alias = "refresh",

	.args = { "cC:DF:lLRSt:U", 0, 1 },
	.usage = "[-cDlLRSU] [-C XxY] [-F flags] [-t target-client] [adjustment]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_refresh_client_exec,
};

// The flags a control client asks for, comma-separated; words it does not
// know are left alone.
static void
cmd_refresh_client_control_flags(client *tc, std::string_view flags)
{
	while (!flags.empty()) {
		size_t end = flags.find(',');
		std::string_view word = flags.substr(0, end);
		if (word == "no-output")
			tc->flags |= CLIENT_NO_OUTPUT;
		if (end == std::string_view::npos)
			break;
		flags.remove_prefix(end + 1);
	}
}

static cmd_retval
cmd_refresh_client_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *tc = cmd_find_client(item, args_get(a, 't'), false);
	if (tc == nullptr)
		return CMD_RETURN_ERROR;

	// Panning, the clipboard, control sizes and redraws come with
	// client terminals; only a control client's flags are here yet.
	bool other = false;
	for (unsigned char flag : { 'c', 'C', 'D', 'l', 'L', 'R', 'S', 'U' })
		other = other || args_has(a, flag);
	if (other || !args_has(a, 'F'))
		return cmd_exec_unavailable(self, item);

	if (~tc->flags & CLIENT_CONTROL) {
		cmdq_error(item, "not a control client");
		return CMD_RETURN_ERROR;
	}
	cmd_refresh_client_control_flags(tc, args_get(a, 'F'));
	return CMD_RETURN_NORMAL;
}
