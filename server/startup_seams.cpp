/*
 * Connects start-up and the client process to the option, environment, command and server modules,
 * mostly by thin forwarding calls. startup_build_globals has to run before the functions that set
 * options, and startup_free_globals undoes it.
 */
#include "server/startup_seams.h"

#include "commands/cfg.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/server.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

void
startup_set_cfg_file(const char *path)
{
	set_cfg_file(path);
}

void
startup_build_globals(const char *cwd)
{
	global_environ = environ_create();
	for (char **var = environ; *var != nullptr; var++)
		environ_put(global_environ, *var);
	// Set after the copy, so that cwd replaces an inherited PWD.
	if (cwd != nullptr)
		environ_set(global_environ, "PWD", "%s", cwd);

	options_table_create_globals();
}

void
startup_set_default_shell(const char *shell)
{
	options_set_string(global_s_options, "default-shell", false, "%s",
	    shell);
}

void
startup_set_mode_keys(int vi)
{
	options_set_number(global_s_options, "status-keys", vi);
	options_set_number(global_w_options, "mode-keys", vi);
}

void
startup_free_globals()
{
	options_free(global_options);
	options_free(global_s_options);
	options_free(global_w_options);
	// The pointers are cleared so that none is left pointing at freed memory.
	global_options = global_s_options = global_w_options = nullptr;
	environ_free(global_environ);
	global_environ = nullptr;
}

bool
startup_command_may_start_server(int argc, char **argv)
{
	std::vector<std::string> args(argv, argv + argc);
	cmd_parse_result pr = cmd_parse_from_arguments(args, nullptr);
	// There is no command list to free on this path.
	if (pr.status != CMD_PARSE_SUCCESS)
		return false;
	bool start = cmd_list_any_have(pr.cmdlist, CMD_START_SERVER);
	cmd_list_free(pr.cmdlist);
	return start;
}

bool
startup_pack_command(int argc, char **argv, std::string *out, size_t size)
{
	size_t total = 0;
	// The extra byte is the NUL: "ls" and "-l" need 3 + 3 = 6 bytes.
	for (int i = 0; i < argc; i++)
		total += strlen(argv[i]) + 1;
	if (total > size)
		return false;
	// cmd_pack_argv writes straight into the string, which must already have its full length.
	out->assign(total, '\0');
	return cmd_pack_argv(argc, argv, out->data(), total) == 0;
}

int
startup_server_start(proc *client, event_base *base, int lockfd,
    const char *lockfile, std::string *)
{
	return server_start(client, base, lockfd, lockfile);
}
