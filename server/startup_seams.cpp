#include "server/startup_seams.h"

#include <cstring>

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
startup_command_may_start_server(int, char **)
{
	// Without the command table no command is known to start the server.
	return false;
}

bool
startup_pack_command(int argc, char **argv, std::string *out, size_t size)
{
	out->clear();
	for (int i = 0; i < argc; i++) {
		size_t len = strlen(argv[i]) + 1;
		if (out->size() + len > size)
			return false;
		out->append(argv[i], len);
	}
	return true;
}

int
startup_server_start(proc *, event_base *, int, const char *,
    std::string *cause)
{
	*cause = "cannot start a server: this build has no server";
	return -1;
}
