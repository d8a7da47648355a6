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

void
cmd_queue_seam_cfg_cause(const char *text)
{
	log_debug("configuration cause: %s", text);
	cmd_queue_seam_cfg_causes().push_back(text);
}

std::vector<std::string> &
cmd_queue_seam_cfg_causes()
{
	static std::vector<std::string> causes;
	return causes;
}
