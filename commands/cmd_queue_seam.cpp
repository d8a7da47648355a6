#include "commands/cmd_queue_seam.h"

#include "server/log.h"
#include "server/server_client.h"
#include "server/window_pane.h"

void
cmd_queue_seam_view_line(client *c, const char *text)
{
	log_debug("view line for client %p: %s", c, text);
}

void
cmd_queue_seam_pane_view_line(window_pane *wp, const char *text)
{
	log_debug("view line for pane %%%u: %s", wp->id, text);
}

void
cmd_queue_seam_status_message(client *c, const char *text)
{
	// Until the status line can show it, the message only joins the
	// client's message log, as every shown message does.
	server_client_add_message(c, "%s", text);
}
