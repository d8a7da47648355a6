// Buffer mode: the paste buffers in a mode tree, one line each, with a
// preview of the chosen buffer's text; pastes or deletes buffers.
#pragma once

#include "modes/window_mode.h"

extern const window_mode window_buffer_mode;
