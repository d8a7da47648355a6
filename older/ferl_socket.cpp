#include "server/ferl.h"
#include "server/xmalloc.h"

#include <bsd/string.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// The older build checks the directory as named (so a final symbolic link
// is refused) and resolves it only afterwards.
std::string
make_socket_path(const char *label, std::string *cause)
{
	if (label == nullptr)
		label = "default";

	std::string dir = socket_dir_name();
	int error = socket_dir_check(dir.c_str());
	char resolved[PATH_MAX];
	if (error == 0 && realpath(dir.c_str(), resolved) == nullptr &&
	    strlcpy(resolved, dir.c_str(), sizeof resolved) >= sizeof resolved)
		error = ERANGE;
	if (error != 0) {
		*cause = xstrformat("can't create socket: %s", strerror(error));
		return "";
	}
	return xstrformat("%s/%s", resolved, label);
}
