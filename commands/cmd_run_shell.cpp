#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "modes/window_copy.h"
#include "commands/cmd_shell_job.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

static cmd_retval cmd_run_shell_exec(cmd *, cmdq_item *);

const cmd_entry cmd_run_shell_entry = {
	.name = "run-shell",
	.alias = "run",

	.args = { "bt:", 1, 1 },
	.usage = "[-b] [-t target-pane] shell-command",

	.target = { 't', CMD_FIND_PANE, CMD_FIND_CANFAIL },

	.flags = 0,
	.exec = cmd_run_shell_exec,
};

struct cmd_run_shell_data {
	std::string cmd;	// as the shell runs it
	int wp_id = -1;		// the pane named by -t, or -1
	cmdq_item *item = nullptr;	// none with -b
};

// One line of output: to the pane named by -t while it exists, else to
// whoever waits, else (with -b) to the current pane of the best session.
static void
cmd_run_shell_print(cmd_run_shell_data *cdata, const char *line)
{
	window_pane *wp = nullptr;
	if (cdata->wp_id != -1)
		wp = window_pane_find_by_id((u_int)cdata->wp_id);
	if (wp == nullptr && cdata->item != nullptr) {
		cmdq_print(cdata->item, "%s", line);
		return;
	}
	if (wp == nullptr) {
		cmd_find_state fs;
		if (cmd_find_from_nothing(&fs, 0) != 0)
			return;
		wp = fs.wp;
	}
	window_copy_view(wp);
	window_copy_add(wp, "%s", line);
}

static void
cmd_run_shell_callback(job *j)
{
	auto *cdata = static_cast<cmd_run_shell_data *>(job_get_data(j));
	evbuffer *in = bufferevent_get_input(job_get_event(j));

	char *line;
	size_t n;
	while ((line = evbuffer_readln(in, &n, EVBUFFER_EOL_LF)) != nullptr) {
		cmd_run_shell_print(cdata, line);
		free(line);
	}
	if (size_t size = evbuffer_get_length(in); size != 0) {
		std::string rest(size, '\0');
		evbuffer_remove(in, rest.data(), size);
		cmd_run_shell_print(cdata, rest.c_str());
	}

	int status = job_get_status(j);
	std::string msg;
	if (WIFSIGNALED(status)) {
		msg = xstrformat("'%s' terminated by signal %d",
		    cdata->cmd.c_str(), WTERMSIG(status));
	} else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
		msg = xstrformat("'%s' returned %d", cdata->cmd.c_str(),
		    WEXITSTATUS(status));
	}
	if (!msg.empty())
		cmd_run_shell_print(cdata, msg.c_str());
}

// The job is done with the data: the waiting item goes on, also when the job
// ended without completing.
static void
cmd_run_shell_free(void *data)
{
	auto *cdata = static_cast<cmd_run_shell_data *>(data);
	if (cdata->item != nullptr)
		cmdq_continue(cdata->item);
	delete cdata;
}

static cmd_retval
cmd_run_shell_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);

	auto *cdata = new cmd_run_shell_data;
	if (args_has(a, 't') && target->wp != nullptr)
		cdata->wp_id = (int)target->wp->id;
	bool wait = !args_has(a, 'b');
	if (wait)
		cdata->item = item;

	if (cmd_shell_job_run(item, a->argv[0].c_str(), cmd_run_shell_callback,
	    cmd_run_shell_free, cdata, &cdata->cmd) == nullptr) {
		delete cdata;
		return CMD_RETURN_ERROR;
	}
	return wait ? CMD_RETURN_WAIT : CMD_RETURN_NORMAL;
}
