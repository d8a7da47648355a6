// Where the current build keeps hooks: array options of the session
// option sets, named like the events.
#include "commands/cmd_queue.h"

#include "server/options.h"
#include "server/session.h"

bool
cmdq_hook_lists(session *s, const char *name, std::vector<cmd_list *> *lists)
{
	options *oo = s == nullptr ? global_s_options : s->options;
	options_entry *o = options_get(oo, name);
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
