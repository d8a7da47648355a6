// The older build's choice of session for a client that has none but runs
// inside a pane: the session its FERL variable names, when that session
// shows the pane's window, else the best session with the window.
#include "older/cmd_find.h"

#include "commands/cmd_find.h"
#include "server/server_client.h"
#include "server/environ.h"
#include "server/log.h"
#include "server/session.h"

#include <unistd.h>

#include <cstdio>

session *
cmd_find_try_FERL(client *c)
{
	if (c == nullptr || c->environ == nullptr)
		return nullptr;
	environ_entry *envent = environ_find(c->environ, "FERL");
	if (envent == nullptr || !envent->value.has_value())
		return nullptr;
	const char *value = envent->value->c_str();

	char path[256];
	long long pid;
	int id;
	if (sscanf(value, "%255[^,],%lld,%d", path, &pid, &id) != 3)
		return nullptr;
	if (pid != getpid() || id < 0)
		return nullptr;
	log_debug("client %p FERL %s (session @%u)", c, value, (u_int)id);
	return session_find_by_id((u_int)id);
}

int
cmd_find_session_for_pane(cmd_find_state *fs, client *c)
{
	session *s = cmd_find_try_FERL(c);
	if (s != nullptr && session_has(s, fs->w)) {
		fs->s = s;
		return 0;
	}
	return cmd_find_best_session_with_window(fs);
}
