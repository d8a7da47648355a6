// The parts of formats that read sessions, windows and panes, until those
// land: there are none, so a tree describes at most a client, a session
// loop has nothing to walk, and window and pane loops and searches have no
// session, window or pane to look at.
#include "commands/format.h"
#include "commands/format_internal.h"

#include "commands/cmd_queue.h"

std::string
format_loop_sessions(format_tree *, std::string_view)
{
	return "";
}

bool
format_loop_windows(format_tree *ft, std::string_view, std::string *)
{
	format_log(ft, "format_loop_windows", "window loop but no session");
	return false;
}

bool
format_loop_panes(format_tree *ft, std::string_view, std::string *)
{
	format_log(ft, "format_loop_panes", "pane loop but no window");
	return false;
}

std::string
format_search(format_tree *ft, const format_modifier *, const std::string &term)
{
	format_log(ft, "format_replace", "search '%s' but no pane",
	    term.c_str());
	return "0";
}

void
format_defaults(format_tree *ft, client *c, session *, winlink *,
    window_pane *)
{
	if (format_logging(ft)) {
		format_log(ft, "format_defaults", "c=%s",
		    c != nullptr ? "set" : "none");
	}
	format_add(ft, "session_format", "%d", 0);
	format_add(ft, "window_format", "%d", 0);
	format_add(ft, "pane_format", "%d", 0);
	ft->c = c;
}

void
format_defaults_state(format_tree *ft, client *c, cmd_find_state *)
{
	format_defaults(ft, c, nullptr, nullptr, nullptr);
}

format_tree *
format_create_from_state(cmdq_item *item, client *c, cmd_find_state *fs)
{
	format_tree *ft = format_create(cmdq_get_client(item), item,
	    FORMAT_TAG_NONE, 0);
	format_defaults_state(ft, c, fs);
	return ft;
}

std::string
format_single_from_state(cmdq_item *item, std::string_view fmt, client *c,
    cmd_find_state *fs)
{
	format_tree *ft = format_create_from_state(item, c, fs);
	std::string expanded = format_expand(ft, fmt);
	format_free(ft);
	return expanded;
}
