#include "server/options_changes_seam.h"

void
options_changes_seam_keys_build(client *)
{
}

void
options_changes_seam_alerts_reset_all()
{
}
