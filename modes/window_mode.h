// The pane-mode interface: one static, read-only record of operations per
// mode (copy and view mode, the choosers, the clock). A pane keeps a stack
// of mode entries (server/window_pane.h); the top mode's screen is shown in
// place of the pane's own. A slot a mode does not fill is null.
#pragma once

#include "commands/key_code.h"

#include <sys/types.h>

struct args;
struct client;
struct cmd_find_state;
struct format_tree;
struct mouse_event;
struct screen;
struct session;
struct window_mode_entry;
struct winlink;

struct window_mode {
	const char *name;
	const char *default_format;

	// Creates the mode data in the entry; returns the screen to show.
	screen *(*init)(window_mode_entry *wme, cmd_find_state *fs, args *a);
	void (*free)(window_mode_entry *wme);
	void (*resize)(window_mode_entry *wme, u_int sx, u_int sy);
	void (*key)(window_mode_entry *wme, client *c, session *s, winlink *wl,
	    key_code key, mouse_event *m);

	const char *(*key_table)(window_mode_entry *wme);
	void (*command)(window_mode_entry *wme, client *c, session *s,
	    winlink *wl, args *a, mouse_event *m);
	void (*formats)(window_mode_entry *wme, format_tree *ft);
};

// Every mode record, in name order, ended by a null entry. Format trees
// define "NAME_mode_format" (the name's first "-" made "_") for each one
// with a default format: window_mode_add_default_formats.
extern const window_mode *const window_mode_list[];
void window_mode_add_default_formats(format_tree *ft);
