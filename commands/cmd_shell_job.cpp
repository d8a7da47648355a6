/*
 * Expands the command text for the target, then starts it with the environment that the expansion
 * was given to fill.
 */
#include "commands/cmd_shell_job.h"

#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/environ.h"
#include "server/server_client.h"

job *
cmd_shell_job_run(cmdq_item *item, const char *fmt,
    job_complete_cb completecb, job_free_cb freecb, void *data,
    std::string *command)
{
	cmd_find_state *target = cmdq_get_target(item);
	session *s = target->s;

	format_tree *ft = format_create_from_state(item,
	    cmd_find_client(item, nullptr, true), target);
	// Must exist before the expansion and last until job_run has been called with it.
	environment *env = environ_create();
	*command = format_expand_shell(ft, fmt, false, env);
	format_free(ft);

	job *j = job_run(command->c_str(), s,
	    server_client_get_cwd(cmdq_get_client(item), s), nullptr,
	    completecb, freecb, data, 0, env);
	// Freed whether or not the job started; data is left alone here on failure.
	environ_free(env);
	if (j == nullptr)
		cmdq_error(item, "failed to run command: %s", command->c_str());
	return j;
}
