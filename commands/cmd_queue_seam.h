// Where the command queue meets pieces that land later: option sets (the
// hooks), the attached client's pane and status line, and the configuration
// loader's list of causes. Each function is one narrow call that becomes the
// real one when its piece lands; until then it does the least that is right.
#pragma once

#include <vector>

struct client;
struct cmd_list;
struct session;

// The command lists of the hook option name, looked up from the session's
// options (global_s_options for null) through their parents, in index
// order; false when no set holds the option.
bool cmd_queue_seam_hook(session *s, const char *name,
    std::vector<cmd_list *> *lists);

// Output for an attached client: a line added to the active pane of its
// session's current window, in view mode.
void cmd_queue_seam_view_line(client *c, const char *text);
// An error for an attached client: a status-line message.
void cmd_queue_seam_status_message(client *c, const char *text);
// An error with no client: a configuration cause.
void cmd_queue_seam_cfg_cause(const char *text);
