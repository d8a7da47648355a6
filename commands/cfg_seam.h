// What configuration loading needs from a piece that lands later: the
// prompt's history. One narrow call that becomes the real one when its
// piece lands.
#pragma once

// Loads the command prompt's history file.
void cfg_seam_load_history();
