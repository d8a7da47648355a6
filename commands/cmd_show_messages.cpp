/*
 * Prints a client's message log or, with -T and -J, the terminal descriptions and the jobs
 * instead. A client must be found in either case, though only the log is read from it.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/args.h"
#include "commands/cmd_queue.h"
#include "server/job.h"
#include "server/server_client.h"
#include "terminal/tty_term.h"

#include <cstring>
#include <ctime>
#include <string>

static cmd_retval cmd_show_messages_exec(cmd *, cmdq_item *);

const cmd_entry cmd_show_messages_entry = {
	.name = "show-messages",
	.alias = "showmsgs",

	.args = { "JTt:", 0, 0 },
	.usage = "[-JT] [-t target-client]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_show_messages_exec,
};

// Every terminal description in use with its capabilities; whether there
// was one.
static bool
cmd_show_messages_terminals(cmdq_item *item)
{
	u_int n = 0;
	for (const tty_term *term : tty_terms) {
		cmdq_print(item, "Terminal %u: %s [references=%u, flags=0x%x]:",
		    n, term->name.c_str(), (u_int)term->references, term->flags);
		for (u_int row = 0; row < tty_term_ncodes(); row++)
			cmdq_print(item, "%s", tty_term_describe(term, row));
		n++;
	}
	// Handed on to job_print_summary as its blank argument, which is why terminals are printed
	// before jobs when both are asked for.
	return n != 0;
}

static cmd_retval
cmd_show_messages_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	client *tc = cmd_find_client(item, args_get(a, 't'), false);
	if (tc == nullptr)
		return CMD_RETURN_ERROR;

	if (args_has(a, 'T') || args_has(a, 'J')) {
		bool blank = false;
		if (args_has(a, 'T'))
			blank = cmd_show_messages_terminals(item);
		if (args_has(a, 'J'))
			job_print_summary(item, blank);
		return CMD_RETURN_NORMAL;
	}

	for (const message_entry &msg : tc->message_log) {
		char buf[64];
		// ctime_r needs room for at least 26 bytes and may fail; an empty string then stands in
		// for the time, so the message is still printed.
		if (ctime_r(&msg.msg_time, buf) == nullptr)
			buf[0] = '\0';
		// ctime_r ends its text with a newline, which would split the message from its time.
		buf[strcspn(buf, "\n")] = '\0';
		cmdq_print(item, "%s %s", buf, msg.msg.c_str());
	}
	return CMD_RETURN_NORMAL;
}
