#include "server/server_client.h"

#include "server/ferl.h"
#include "server/log.h"
#include "server/proc.h"
#include "server/xmalloc.h"

#include <sys/time.h>

static void
server_client_free(int, short, void *arg)
{
	auto *c = static_cast<client *>(arg);

	log_debug("free client %p (%d references)", c, c->references);
	if (c->references == 0)
		delete c;
}

void
server_client_unref(client *c)
{
	log_debug("unref client %p (%d references)", c, c->references);

	// Freed on the next loop turn, so the record stays valid for the
	// rest of this one.
	if (--c->references == 0)
		proc_defer(server_client_free, c);
}

const char *
server_client_get_cwd(client *c, session *)
{
	// Sessions and the configuration client are not here yet: a client's
	// own directory, else home, else "/".
	if (c != nullptr && c->session == nullptr && !c->cwd.empty())
		return c->cwd.c_str();
	const char *home = find_home();
	return home != nullptr ? home : "/";
}

std::string
server_client_get_path(client *c, const char *path)
{
	if (*path == '/')
		return path;
	return xstrformat("%s/%s", server_client_get_cwd(c, nullptr), path);
}
