#include "commands/cmd_values_seam.h"

#include <cstring>
#include <map>

extern char **environ;

static std::map<std::string, std::string> &
cmd_values_seam_environ()
{
	static std::map<std::string, std::string> env = [] {
		std::map<std::string, std::string> e;
		for (char **p = environ; p != nullptr && *p != nullptr; p++) {
			const char *eq = strchr(*p, '=');
			if (eq != nullptr)
				e[std::string(*p, eq - *p)] = eq + 1;
		}
		return e;
	}();
	return env;
}

static std::vector<std::string> cmd_values_seam_alias_list;

bool
cmd_values_seam_getenv(const char *name, std::string *value)
{
	auto &env = cmd_values_seam_environ();
	auto it = env.find(name);
	if (it == env.end())
		return false;
	*value = it->second;
	return true;
}

void
cmd_values_seam_putenv(const char *text)
{
	const char *eq = strchr(text, '=');
	if (eq == nullptr)
		return;
	cmd_values_seam_environ()[std::string(text, eq - text)] = eq + 1;
}

std::vector<std::string>
cmd_values_seam_aliases()
{
	return cmd_values_seam_alias_list;
}

void
cmd_values_seam_set_aliases(std::vector<std::string> aliases)
{
	cmd_values_seam_alias_list = std::move(aliases);
}
