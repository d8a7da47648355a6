/*
 * Holds the table of pane modes and defines format variables from it, so a mode added to the table
 * needs no other registration here.
 */
#include "modes/window_mode.h"

#include "commands/format.h"
#include "modes/window_buffer.h"
#include "modes/window_client.h"
#include "modes/window_clock.h"
#include "modes/window_copy.h"
#include "modes/window_tree.h"

#include <string>

const window_mode *const window_mode_list[] = {
	&window_buffer_mode,
	&window_client_mode,
	&window_clock_mode,
	&window_copy_mode,
	&window_tree_mode,
	&window_view_mode,
	nullptr,
};

void
window_mode_add_default_formats(format_tree *ft)
{
	for (const window_mode *const *wm = window_mode_list; *wm != nullptr;
	    wm++) {
		if ((*wm)->default_format == nullptr)
			continue;
		std::string name = (*wm)->name;
		size_t dash = name.find('-');
		if (dash != std::string::npos)
			name[dash] = '_';
		// For "tree-mode" this defines "tree_mode_format"; a mode without a default defines
		// nothing.
		format_add_text(ft, name + "_format", (*wm)->default_format);
	}
}
