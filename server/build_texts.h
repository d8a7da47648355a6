// The user-visible texts, names and default formats in which the two builds
// of ferl differ. Code shared by both builds reads them from `build_text`,
// which each build defines once with its own values (the current build in
// server/build_texts_current.cpp, the older one in older/build_texts.cpp).
//
// Keep one field per text; group fields by the subsystem that reads them so
// that pieces added side by side do not collide.
#pragma once

struct build_texts {
	// Client process.
	const char *exit_lost_server;	// why a client ends when its server goes

	// Command language.
	const char *cmd_list_escaped_separator;	// between printed commands

	// Standard streams and buffers.
	const char *capture_no_stdout;	// capture-pane -p with nowhere to print

	// Status line, pane borders and the pane numbers.

	// Terminal engine, sessions and options.

	// Tables: options, capabilities and commands.

	// Messages, names and default formats. Both builds' texts take the same
	// arguments; one that leaves out a leading argument skips it with
	// "%.0s", and trailing ones are ignored.
	const char *find_client;		// target not found: the text given
	const char *find_session;
	const char *find_window;
	const char *find_pane;
	const char *window_index_full;	// new-window -a finds no index to free
	const char *respawn_pane_active;	// session, window index, pane index
	const char *respawn_window_active;	// session, window index
	const char *option_item_failed;	// why, then the option as typed
	const char *paste_name;		// automatic buffers: prefix, counter
	const char *pane_dead_status;	// exit status, time
	const char *pane_dead_signal;	// signal, time
	const char *tty_mouse_reset;		// mouse modes off (with kmous)
	const char *tty_setrgbf;		// supplied for Tc without setrgbf and
	const char *tty_setrgbb;		// setrgbb; null when never
	const char *list_sessions_template;
};

extern const build_texts build_text;
