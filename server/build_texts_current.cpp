/*
 * Supplies the current build's wording, terminal reset string and session list format as one
 * constant table, which shared code reads through build_text.
 */
#include "server/build_texts.h"

// constinit demands constant initialisation, so static initialisers in other files can already
// read the table. Null setrgbf and setrgbb mean that no RGB strings are supplied for Tc.
constinit const build_texts build_text = {
	.exit_lost_server = "server exited unexpectedly",
	.cmd_list_escaped_separator = " \\; ",
	.capture_no_stdout = "can't write output to client",

	.find_client = "can't find client: %s",
	.find_session = "can't find session: %s",
	.find_window = "can't find window: %s",
	.find_pane = "can't find pane: %s",
	.window_index_full = "couldn't get a window index",
	.respawn_pane_active = "pane %s:%d.%u still active",
	.respawn_window_active = "window %s:%d still active",
	.option_item_failed = "%s",
	.paste_name = "%s%u",
	.pane_dead_status = "Pane is dead (status %d, %s)",
	.pane_dead_signal = "Pane is dead (signal %d, %s)",
	.tty_mouse_reset = "\033[?1000l\033[?1002l\033[?1003l"
	    "\033[?1006l\033[?1005l",
	.tty_setrgbf = nullptr,
	.tty_setrgbb = nullptr,
	.list_sessions_template = "#{session_name}: #{session_windows} windows "
	    "(created #{t:session_created})"
	    "#{?session_grouped, (group ,}"
	    "#{session_group}#{?session_grouped,),}"
	    "#{?session_attached, (attached),}",
};
