/*
 * Lists the clients that have a session, one numbered line each, or just those on the session
 * given by -t. The exec function filters the global client list and leaves the formatting to
 * cmd_list_print_line.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"
#include "commands/cmd_find.h"
#include "commands/cmd_list.h"
#include "commands/cmd_queue.h"
#include "server/server_client.h"

static constexpr char list_clients_template[] =
	"#{client_name}: #{session_name} "
	"[#{client_width}x#{client_height} #{client_termname}]"
	"#{?client_utf8, (utf8),} #{?client_readonly, (ro),}";

static cmd_retval cmd_list_clients_exec(cmd *, cmdq_item *);

const cmd_entry cmd_list_clients_entry = {
	.name = "list-clients",
	.alias = "lsc",

	.args = { "F:t:", 0, 0 },
	.usage = "[-F format] [-t target-session]",

	.target = { 't', CMD_FIND_SESSION, 0 },

	.flags = CMD_READ_ONLY_OK | CMD_AFTER_HOOK,
	.exec = cmd_list_clients_exec,
};

static cmd_retval
cmd_list_clients_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	// Without -t this stays null and filters nothing, whatever target the item carries.
	session *s = args_has(a, 't') ? cmdq_get_target(item)->s : nullptr;

	const char *template_ = args_get(a, 'F');
	if (template_ == nullptr)
		template_ = list_clients_template;

	unsigned n = 0;
	for (client *c : clients) {
		if (c->session == nullptr || (s != nullptr && s != c->session))
			continue;
		// n counts printed clients, so skipped ones leave no gap in the numbering.
		cmd_list_print_line(item, template_, n++, c, nullptr, nullptr,
		    nullptr);
	}
	return CMD_RETURN_NORMAL;
}
