#include "commands/cmd_queue_seam.h"

#include "server/log.h"

void
cmd_queue_seam_error(cmdq_item *item, const char *text)
{
	log_debug("cmdq_error %p: %s", (void *)item, text);
}

void
cmd_queue_seam_print(cmdq_item *item, const char *text)
{
	log_debug("cmdq_print %p: %s", (void *)item, text);
}
