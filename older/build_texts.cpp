/*
 * Supplies one constant table of messages, printf formats, terminal sequences and a session list
 * template, set by constant initialization so that it is ready before any dynamic initializer
 * runs.
 */
#include "server/build_texts.h"

// The printf formats must match their callers' arguments in type and order. "%.0s" consumes a
// string argument but prints none of it, so paste_name given "x" and 7 yields "buffer0007";
// dropping it would shift the number onto the string.
constinit const build_texts build_text = {
	.exit_lost_server = "lost server",
	.cmd_list_escaped_separator = " ; ",
	.capture_no_stdout = "can't write to stdout",

	.find_client = "can't find client %s",
	.find_session = "can't find session %s",
	.find_window = "can't find window %s",
	.find_pane = "can't find pane %s",
	.window_index_full = "no free window indexes",
	.respawn_pane_active = "pane still active: %s:%d.%u",
	.respawn_window_active = "window still active: %s:%d",
	.option_item_failed = "%.0sinvalid index: %s",
	.paste_name = "%.0sbuffer%04u",
	.pane_dead_status = "Pane is dead",
	.pane_dead_signal = "Pane is dead",
	.tty_mouse_reset = "\033[?1000l\033[?1002l\033[?1006l\033[?1005l",
	.tty_setrgbf = "\033[38;2;%p1%d;%p2%d;%p3%dm",
	.tty_setrgbb = "\033[48;2;%p1%d;%p2%d;%p3%dm",
	.list_sessions_template = "#{session_name}: #{session_windows} windows "
	    "(created #{t:session_created}) [#{session_width}x#{session_height}]"
	    "#{?session_grouped, (group ,}#{session_group}"
	    "#{?session_grouped,),}#{?session_attached, (attached),}",
};
