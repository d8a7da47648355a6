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
object_seam_tty_set_drag_update(client *, object_seam_drag_cb)
{
	// No terminal reports drags yet: nothing follows one.
}

void
object_seam_tty_set_drag_release(client *, object_seam_drag_cb)
{
}
