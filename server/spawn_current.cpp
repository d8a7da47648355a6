// How new-window makes its window in this build: spawn_window does all of
// it.
#include "server/spawn.h"

winlink *
spawn_new_window(spawn_context *sc, std::string *cause)
{
	return spawn_window(sc, cause);
}
