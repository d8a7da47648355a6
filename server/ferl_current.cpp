/*
 * Turns a label into a socket path inside the per-user directory, creating that directory when
 * needed.
 */
#include "server/ferl.h"
#include "server/xmalloc.h"

#include <bsd/string.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// The directory is resolved first and the checks made on what it resolves
// to.
std::string
make_socket_path(const char *label, std::string *cause)
{
	if (label == nullptr)
		label = "default";

	std::string dir = socket_dir_name();
	char resolved[PATH_MAX];
	int error = 0;
	// realpath fails while the directory does not exist yet; the unresolved name is then used, and
	// socket_dir_check creates it. A name too long for the buffer gives ERANGE.
	if (realpath(dir.c_str(), resolved) == nullptr &&
	    strlcpy(resolved, dir.c_str(), sizeof resolved) >= sizeof resolved)
		error = ERANGE;
	else
		error = socket_dir_check(resolved);
	if (error != 0) {
		if (error == ERANGE)
			resolved[sizeof resolved - 1] = '\0';
		*cause = xstrformat("error creating %s (%s)", resolved,
		    strerror(error));
		return "";
	}
	return xstrformat("%s/%s", resolved, label);
}
