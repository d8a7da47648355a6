#include "commands/format_seam.h"

options *
format_seam_session_options(session *)
{
	return nullptr;
}

options *
format_seam_window_options(window *)
{
	return nullptr;
}

options *
format_seam_pane_options(window_pane *)
{
	return nullptr;
}

environment *
format_seam_session_environ(session *)
{
	return nullptr;
}

void
format_seam_mode_formats(format_tree *)
{
}

void
format_seam_mouse(format_tree *, cmdq_item *)
{
}
