/*
 * An empty body: calling this loads nothing and changes nothing.
 */
#include "commands/cfg_seam.h"

void
cfg_seam_load_history()
{
}
