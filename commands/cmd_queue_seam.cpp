#include "commands/cmd_queue_seam.h"

#include "server/log.h"
#include "server/options.h"

bool
cmd_queue_seam_hook(session *, const char *name, std::vector<cmd_list *> *lists)
{
	// A session's set inherits its hooks from global_s_options; until
	// sessions exist that is where every hook is.
	if (global_s_options == nullptr)
		return false;
	options_entry *o = options_get(global_s_options, name);
	if (o == nullptr)
		return false;
	for (options_array_item *a = options_array_first(o); a != nullptr;
	    a = options_array_next(a)) {
		cmd_list *list = options_array_item_value(a)->cmdlist;
		if (list != nullptr)
			lists->push_back(list);
	}
	return true;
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
