#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_shell_job.h"
#include "commands/format.h"
#include "server/server_client.h"

#include <sys/wait.h>

#include <optional>
#include <string>

static cmd_retval cmd_if_shell_exec(cmd *, cmdq_item *);

const cmd_entry cmd_if_shell_entry = {
	.name = "if-shell",
	.alias = "if",

	.args = { "bFt:", 2, 3 },
	.usage = "[-bF] [-t target-pane] shell-command command [command]",

	.target = { 't', CMD_FIND_PANE, CMD_FIND_CANFAIL },

	.flags = 0,
	.exec = cmd_if_shell_exec,
};

// What waits for the test's job. The clients are referenced: they may be
// lost before the job ends.
struct cmd_if_shell_data {
	std::string cmd_if;
	std::optional<std::string> cmd_else;

	mouse_event mouse;
	struct client *queue_client = nullptr;	// to queue for
	cmdq_item *item = nullptr;	// none with -b

	cmd_parse_input input;		// input.c is referenced
	cmd_find_state fs;		// what input.fs points to
};

// The parse input of the picked command: where if-shell itself came from,
// for the client found for it and its target.
static void
cmd_if_shell_input(cmd *self, cmdq_item *item, client *tc,
    cmd_find_state *fs, cmd_parse_input *pi)
{
	pi->file = self->file;
	pi->line = self->line;
	pi->item = item;
	pi->c = tc;
	pi->fs = fs;
}

static void
cmd_if_shell_callback(job *j)
{
	auto *cdata = static_cast<cmd_if_shell_data *>(job_get_data(j));
	cmdq_item *item = cdata->item;

	int status = job_get_status(j);
	const std::string *picked = nullptr;
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
		picked = &cdata->cmd_if;
	else if (cdata->cmd_else.has_value())
		picked = &*cdata->cmd_else;
	if (picked == nullptr)
		return;

	// Whoever the commands were for has gone: nothing runs for them.
	if (item != nullptr ? item->orphan : (cdata->queue_client != nullptr &&
	    (cdata->queue_client->flags & CLIENT_DEAD)))
		return;

	// What the conditions of the commands are expanded for may have gone
	// while the job ran.
	cmd_parse_input pi = cdata->input;
	if (pi.c != nullptr && (pi.c->flags & CLIENT_DEAD))
		pi.c = nullptr;
	if (!cmd_find_valid_state(&cdata->fs))
		pi.fs = nullptr;
	cmd_parse_result pr = cmd_parse_from_string(picked->c_str(), &pi);
	if (pr.status == CMD_PARSE_ERROR) {
		if (item != nullptr)
			cmdq_error(item, "%s", pr.error.c_str());
		return;
	}
	if (pr.status == CMD_PARSE_EMPTY)
		return;

	cmdq_item *new_item = cmdq_get_command(pr.cmdlist, nullptr,
	    &cdata->mouse, 0);
	if (item != nullptr)
		cmdq_insert_after(item, new_item);
	else
		cmdq_append(cdata->queue_client, new_item);
	cmd_list_free(pr.cmdlist);
}

// The job is done with the data: the waiting item goes on, also when the job
// ended without completing.
static void
cmd_if_shell_free(void *data)
{
	auto *cdata = static_cast<cmd_if_shell_data *>(data);
	if (cdata->item != nullptr)
		cmdq_continue(cdata->item);
	if (cdata->queue_client != nullptr)
		server_client_unref(cdata->queue_client);
	if (cdata->input.c != nullptr)
		server_client_unref(cdata->input.c);
	delete cdata;
}

// -F: the test is a format, true unless empty or "0".
static cmd_retval
cmd_if_shell_format(cmd *self, cmdq_item *item, client *tc,
    const std::string &test)
{
	const args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);

	const std::string *picked = nullptr;
	if (!test.empty() && test != "0")
		picked = &a->argv[1];
	else if (a->argv.size() == 3)
		picked = &a->argv[2];
	if (picked == nullptr)
		return CMD_RETURN_NORMAL;

	cmd_parse_input pi;
	cmd_if_shell_input(self, item, tc, target, &pi);
	cmd_parse_result pr = cmd_parse_from_string(picked->c_str(), &pi);
	if (pr.status == CMD_PARSE_ERROR) {
		cmdq_error(item, "%s", pr.error.c_str());
		return CMD_RETURN_ERROR;
	}
	if (pr.status == CMD_PARSE_EMPTY)
		return CMD_RETURN_NORMAL;
	cmdq_insert_after(item, cmdq_get_command(pr.cmdlist, target,
	    cmdq_get_mouse(item), 0));
	cmd_list_free(pr.cmdlist);
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_if_shell_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	client *tc = cmd_find_client(item, nullptr, true);

	if (args_has(a, 'F')) {
		std::string test = format_single_from_state(item, a->argv[0], tc,
		    target);
		return cmd_if_shell_format(self, item, tc, test);
	}

	auto *cdata = new cmd_if_shell_data;
	cdata->cmd_if = a->argv[1];
	if (a->argv.size() == 3)
		cdata->cmd_else = a->argv[2];
	if (mouse_event *m = cmdq_get_mouse(item); m != nullptr)
		cdata->mouse = *m;

	bool wait = !args_has(a, 'b');
	cdata->queue_client = wait ? cmdq_get_client(item) : tc;
	if (cdata->queue_client != nullptr)
		cdata->queue_client->references++;
	if (wait)
		cdata->item = item;

	cmd_find_copy_state(&cdata->fs, target);
	cmd_if_shell_input(self, cdata->item, tc, &cdata->fs, &cdata->input);
	if (tc != nullptr)
		tc->references++;

	std::string command;
	if (cmd_shell_job_run(item, a->argv[0].c_str(), cmd_if_shell_callback,
	    cmd_if_shell_free, cdata, &command) == nullptr) {
		cdata->item = nullptr;
		cmd_if_shell_free(cdata);
		return CMD_RETURN_ERROR;
	}
	return wait ? CMD_RETURN_WAIT : CMD_RETURN_NORMAL;
}
