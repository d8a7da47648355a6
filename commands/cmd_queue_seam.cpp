#include "commands/cmd_queue_seam.h"

#include "server/log.h"
#include "server/server_client.h"

void
cmd_queue_seam_status_message(client *c, const char *text)
{
	// Until the status line can show it, the message only joins the
	// client's message log, as every shown message does.
	server_client_add_message(c, "%s", text);
}
