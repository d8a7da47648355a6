#include "server/startup_seams.h"

#include "commands/cmd.h"
#include "commands/cmd_parse.h"

#include <cstring>
#include <string>
#include <vector>

void
startup_set_cfg_file(const char *)
{
	// The configuration loader keeps the -f file; it is not here yet.
}

void
startup_build_globals(const char *)
{
	// The environment and option sets are not here yet.
}

void
startup_set_default_shell(const char *)
{
}

void
startup_set_mode_keys(int)
{
}

void
startup_free_globals()
{
}

bool
startup_command_may_start_server(int argc, char **argv)
{
	std::vector<std::string> args(argv, argv + argc);
	cmd_parse_result pr = cmd_parse_from_arguments(args, nullptr);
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
	for (int i = 0; i < argc; i++)
		total += strlen(argv[i]) + 1;
	if (total > size)
		return false;
	out->assign(total, '\0');
	return cmd_pack_argv(argc, argv, out->data(), total) == 0;
}

int
startup_server_start(proc *, event_base *, int, const char *,
    std::string *cause)
{
	*cause = "cannot start a server: this build has no server";
	return -1;
}
