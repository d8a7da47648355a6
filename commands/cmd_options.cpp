#include "commands/cmd_options.h"

#include "commands/args.h"
#include "commands/cmd_find.h"
#include "commands/cmd_queue.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

// The flags (-s, -p, -w, -g, -t) and the resolved target's sets; window is
// set for the window variants of the commands.
static options_scope_request
cmd_options_request(cmdq_item *item, const args *a, bool window)
{
	cmd_find_state *fs = cmdq_get_target(item);
	return {
		.server = args_has(a, 's') != 0,
		.pane = args_has(a, 'p') != 0,
		.window = window || args_has(a, 'w'),
		.global = args_has(a, 'g') != 0,
		.target = args_get(a, 't'),
		.session_options = fs->s != nullptr ? fs->s->options : nullptr,
		.window_options = fs->w != nullptr ? fs->w->options : nullptr,
		.pane_options = fs->wp != nullptr ? fs->wp->options : nullptr,
	};
}

int
cmd_options_scope(cmdq_item *item, const args *a, bool window,
    std::string_view name, options **oo, std::string *cause)
{
	options_scope_request request = cmd_options_request(item, a, window);
	int scope;
	if (name.empty())
		scope = options_scope_choose(&request, oo, cause);
	else
		scope = options_scope_choose_for_name(&request, name, oo, cause);

	// A target that named a window that is not there (its session was
	// found) names no set, not even its session's; a mistyped window must
	// never change the current one.
	cmd_find_state *fs = cmdq_get_target(item);
	bool missing = request.target != nullptr && fs->s != nullptr &&
	    fs->wl == nullptr;
	if (missing && (scope == 0 || *oo == request.session_options)) {
		*cause = xstrformat("no such window: %s", request.target);
		return 0;
	}
	return scope;
}

std::string
cmd_options_match(cmdq_item *item, const std::string &argument, int *idx,
    bool quiet)
{
	int ambiguous;
	std::string name = options_match(argument, idx, &ambiguous);
	if (name.empty() && !quiet) {
		if (ambiguous)
			cmdq_error(item, "ambiguous option: %s", argument.c_str());
		else
			cmdq_error(item, "invalid option: %s", argument.c_str());
	}
	return name;
}
