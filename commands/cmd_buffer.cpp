/*
 * Looks a buffer up by name when one is given and otherwise takes the top one, where having no
 * buffers still counts as success.
 */
#include "commands/cmd_buffer.h"

#include "commands/cmd_queue.h"
#include "server/paste.h"

bool
cmd_buffer_find(cmdq_item *item, const char *bufname, paste_buffer **pb)
{
	if (bufname == nullptr) {
		*pb = paste_get_top(nullptr);
		return true;
	}
	if ((*pb = paste_get_name(bufname)) == nullptr) {
		cmdq_error(item, "no buffer %s", bufname);
		return false;
	}
	return true;
}
