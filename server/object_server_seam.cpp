#include "server/object_server_seam.h"

void
object_seam_tty_set_drag_update(client *, object_seam_drag_cb)
{
	// No terminal reports drags yet: nothing follows one.
}

void
object_seam_tty_set_drag_release(client *, object_seam_drag_cb)
{
}
