#include "server/object_server_seam.h"

#include "server/log.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

static std::vector<client *> object_seam_client_list;

void
object_seam_notify_session(const char *name, session *s)
{
	log_debug("notify %s $%u", name, s->id);
}

void
object_seam_notify_window(const char *name, window *w)
{
	log_debug("notify %s @%u", name, w->id);
}

void
object_seam_notify_session_window(const char *name, session *s, window *w)
{
	log_debug("notify %s $%u @%u", name, s->id, w->id);
}

void
object_seam_notify_pane(const char *name, window_pane *wp)
{
	log_debug("notify %s %%%u", name, wp->id);
}

void
object_seam_notify_client(const char *name, client *c)
{
	log_debug("notify %s %p", name, (void *)c);
}

void
object_seam_notify_input(window_pane *, const u_char *, size_t)
{
}

int
object_seam_input_key(window_pane *wp, key_code key, mouse_event *)
{
	// Until the key encoder lands, plain characters go as they are.
	if (wp->event == nullptr || key > 0x7f)
		return 0;
	char ch = (char)key;
	bufferevent_write(wp->event.get(), &ch, 1);
	return 0;
}

void
object_seam_alerts_queue(window *, int)
{
}

void
object_seam_alerts_check_session(session *)
{
}

std::vector<client *>
object_seam_clients()
{
	return object_seam_client_list;
}

void
object_seam_set_clients(std::vector<client *> list)
{
	object_seam_client_list = std::move(list);
}

const char *
object_seam_client_ttyname(client *)
{
	return nullptr;
}

environment *
object_seam_client_environ(client *)
{
	return nullptr;
}

timeval
object_seam_client_activity(client *)
{
	return {0, 0};
}

void
object_seam_client_clear_last_session(client *)
{
}

void
object_seam_client_reset_key_table(client *)
{
}

void
object_seam_tty_update_client_offset(client *)
{
}

void
object_seam_tty_update_window_offset(window *)
{
}

void
object_seam_status_timer_start(client *)
{
}

void
object_seam_lock_session(session *)
{
}

void
object_seam_status_update_cache(session *)
{
}

mouse_event *
object_seam_item_mouse(cmdq_item *)
{
	return nullptr;
}

window_pane *
object_seam_mouse_pane(mouse_event *, session **, winlink **)
{
	return nullptr;
}

winlink *
object_seam_mouse_window(mouse_event *, session **)
{
	return nullptr;
}

proc *
object_seam_server_proc()
{
	return nullptr;
}
