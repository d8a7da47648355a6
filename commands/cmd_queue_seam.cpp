#include "commands/cmd_queue_seam.h"

#include "server/log.h"

void
cmd_queue_seam_view_line(client *c, const char *text)
{
	log_debug("view line for client %p: %s", c, text);
}

void
cmd_queue_seam_status_message(client *c, const char *text)
{
	log_debug("status message for client %p: %s", c, text);
}
