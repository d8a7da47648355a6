#include "commands/cmd_queue_seam.h"

#include "server/log.h"

bool
cmd_queue_seam_hook(session *, const char *, std::vector<cmd_list *> *)
{
	// No option sets yet: no hooks.
	return false;
}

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

void
cmd_queue_seam_cfg_cause(const char *text)
{
	log_debug("configuration cause: %s", text);
}
