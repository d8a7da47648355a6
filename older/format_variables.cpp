// The format variables only the older build has.
#include "commands/format_internal.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"

void
format_defaults_client_build(format_tree *ft, client *c)
{
	static const char *const names[] = { "Unknown", "VT100", "VT101",
	    "VT102", "VT220", "VT320", "VT420" };
	format_add_text(ft, "client_termtype", names[(int)c->tty.model]);
}

// A session's size is that of its current window, which is sized for the
// session's clients.
void
format_defaults_session_build(format_tree *ft, session *s)
{
	window *w = s->curw != nullptr ? s->curw->window : nullptr;
	format_add_number(ft, "session_width", w != nullptr ? w->sx : 0);
	format_add_number(ft, "session_height", w != nullptr ? w->sy : 0);
}
