#include "server/options_changes_seam.h"

void
options_changes_seam_alerts_reset_all()
{
}
