// What format trees need from pieces that land later: the option sets and
// environment of sessions, windows and panes, the pane modes' default
// formats and the mouse event of a command. Each function is one narrow
// call that becomes the real one when its piece lands.
#pragma once

struct cmdq_item;
struct environment;
struct format_tree;
struct options;
struct session;
struct window;
struct window_pane;

options *format_seam_session_options(session *s);
options *format_seam_window_options(window *w);
options *format_seam_pane_options(window_pane *wp);
environment *format_seam_session_environ(session *s);

// Adds "NAME_mode_format" for every pane mode with a default format.
void format_seam_mode_formats(format_tree *ft);
// Adds the mouse variables of the item's mouse event.
void format_seam_mouse(format_tree *ft, cmdq_item *item);
