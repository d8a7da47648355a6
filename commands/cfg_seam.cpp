#include "commands/cfg_seam.h"

#include "commands/cfg.h"
#include "commands/cmd_queue.h"

bool
cfg_seam_view_lines(session *, const std::vector<std::string> &)
{
	return false;
}

void
cfg_seam_load_history()
{
}

void
cfg_seam_unshown_causes(cmdq_item *first_client_item)
{
	if (cmdq_get_client(first_client_item) != nullptr)
		cfg_print_causes(first_client_item);
}
