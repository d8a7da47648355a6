// What spawning needs from automatic window names until they land: the
// name of a new window, which stands in for default_window_name and is
// replaced by it.
#pragma once

#include <string>

struct window;

std::string object_seam_default_window_name(window *w);
