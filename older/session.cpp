// The older build's making of a session's new window: session_new checks
// the index itself and leaves the window, its pane and the notifications to
// spawn_window.
#include "older/session.h"

#include "server/session.h"
#include "server/window.h"
#include "server/xmalloc.h"

winlink *
session_new(spawn_context *sc, std::string *cause)
{
	session *s = sc->s;

	if (sc->idx != -1 && !(sc->flags & SPAWN_KILL) &&
	    winlink_find_by_index(&s->windows, sc->idx) != nullptr) {
		*cause = xstrformat("index in use: %d", sc->idx);
		return nullptr;
	}
	return spawn_window(sc, cause);
}

winlink *
spawn_new_window(spawn_context *sc, std::string *cause)
{
	return session_new(sc, cause);
}
