#include "commands/cmd_message_seam.h"

#include "server/resize_seam.h"

// Until clients have terminal records there are no terminal descriptions, no
// clipboard to ask for and no view that could pan; a size given to a control
// client is kept where window sizing reads it.

bool
cmd_message_seam_print_terminals(cmdq_item *)
{
	return false;
}

void
cmd_message_seam_set_size(client *c, u_int sx, u_int sy)
{
	resize_seam_set_tty_size(c, sx, sy, 0, 0);
}

void
cmd_message_seam_request_clipboard(client *)
{
}

void
cmd_message_seam_pan(client *, bool, int, u_int)
{
}
