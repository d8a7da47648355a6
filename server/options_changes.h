// What follows a change of an option: some options are copies of others
// (status-fg and status-bg of status-style), and some are read once into
// other state (key tables, timers, pane styles, layouts) that must be
// brought up to date. Then every session's status line, the window sizes
// and every client with a session are redrawn.
#pragma once

struct options;

// name is the full name of the option just changed in oo.
void options_push_changes(options *oo, const char *name);
