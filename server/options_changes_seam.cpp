/*
 * Does nothing: the call ignores its client and returns.
 */
#include "server/options_changes_seam.h"

void
options_changes_seam_keys_build(client *)
{
}
