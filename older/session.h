// The older build's making of a session's new window.
#pragma once

#include "server/spawn.h"

#include <string>

// Adds a winlink at sc->idx to sc->s (the first free index from base-index
// when it is -1) and makes its window and first pane as spawn_window does.
// An index already in use fails with "index in use: %d" unless the window
// there is to be replaced (SPAWN_KILL). Null with *cause on failure, with
// the session as it was.
winlink *session_new(spawn_context *sc, std::string *cause);
