#include "server/options_changes_seam.h"

#include "server/layout.h"
#include "server/server_seams.h"

void
options_changes_seam_keys_build(client *)
{
}

void
options_changes_seam_status_timer(client *)
{
}

void
options_changes_seam_alerts_reset_all()
{
}

void
options_changes_seam_status_update_saved(session *)
{
}

void
options_changes_seam_layout_fix_panes(window *w)
{
	layout_fix_panes(w);
}

void
options_changes_seam_recalculate_sizes()
{
	server_seam_recalculate_sizes();
}
