/*
 * Builds a fresh format tree for each line, so nothing set for one object shows up in the next,
 * and frees it after printing.
 */
#include "commands/cmd_list.h"

#include "commands/cmd_queue.h"
#include "commands/format.h"

void
cmd_list_print_line(cmdq_item *item, std::string_view template_,
    unsigned line, client *c, session *s, winlink *wl, window_pane *wp)
{
	format_tree *ft = format_create(cmdq_get_client(item), item,
	    FORMAT_TAG_NONE, 0);
	format_add(ft, "line", "%u", line);
	format_defaults(ft, c, s, wl, wp);
	std::string text = format_expand(ft, template_);
	cmdq_print(item, "%s", text.c_str());
	format_free(ft);
}
