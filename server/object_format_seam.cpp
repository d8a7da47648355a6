/*
 * Names a new window after its active pane's command, cut at the first space and then to the part
 * after the last slash: "/bin/vi notes" gives "vi".
 */
#include "server/object_format_seam.h"

#include "server/window.h"
#include "server/window_pane.h"

std::string
object_seam_default_window_name(window *w)
{
	window_pane *wp = w->active;
	if (wp == nullptr)
		return "";
	std::string cmd = wp->argv.empty() ? wp->shell : wp->argv[0];
	size_t space = cmd.find(' ');
	if (space != std::string::npos)
		cmd.resize(space);
	size_t slash = cmd.rfind('/');
	if (slash != std::string::npos && slash + 1 < cmd.size())
		cmd.erase(0, slash + 1);
	return cmd;
}
