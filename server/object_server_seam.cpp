#include "server/object_server_seam.h"

#include "server/options.h"
#include "server/session.h"
#include "server/window_pane.h"

void
object_seam_alerts_queue(window *, int)
{
}

void
object_seam_alerts_check_session(session *)
{
}

void
object_seam_status_timer_start(client *)
{
}

void
object_seam_status_update_saved(session *s)
{
	s->statuslines = (u_int)options_get_number(s->options, "status");
	if (s->statuslines == 0)
		s->statusat = -1;
	else if (options_get_number(s->options, "status-position") == 0)
		s->statusat = 0;	// top
	else
		s->statusat = 1;
}
