// Client mode: the attached clients in a mode tree, with a preview of what
// each one sees; detaches, kills or suspends them. Each item holds a
// reference on its client while the list exists.
#pragma once

#include "modes/window_mode.h"

extern const window_mode window_client_mode;
