// What configuration loading needs from pieces that land later: view mode
// and the prompt's history. Each function is one narrow call that becomes the
// real one when its piece lands.
#pragma once

#include <string>
#include <vector>

struct cmdq_item;
struct session;

// Puts the active pane of the session's current window in view mode and
// adds the lines; false when no pane can show them.
bool cfg_seam_view_lines(session *s, const std::vector<std::string> &lines);
// Loads the command prompt's history file.
void cfg_seam_load_history();
// Causes that no pane showed when loading ended. Until view mode exists they
// are printed to the first client, like any output for a client without a
// pane; then they wait for the first session new-session creates.
void cfg_seam_unshown_causes(cmdq_item *first_client_item);
