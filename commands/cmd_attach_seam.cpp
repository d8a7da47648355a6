/*
 * Answers two lookups for the session commands: a terminal's size, asked of its descriptor by
 * ioctl, and a key table's name, compared with a fixed list.
 */
#include "commands/cmd_attach_seam.h"

#include "server/server_client.h"

#include <sys/ioctl.h>

#include <cstring>

void
cmd_attach_seam_tty_size(client *c, u_int *sx, u_int *sy)
{
	*sx = 80;
	*sy = 24;

	winsize ws;
	if (c->fd == -1 || ioctl(c->fd, TIOCGWINSZ, &ws) != 0)
		return;
	// A zero column or row count keeps its own default without affecting the other.
	if (ws.ws_col != 0)
		*sx = ws.ws_col;
	if (ws.ws_row != 0)
		*sy = ws.ws_row;
}

bool
cmd_attach_seam_key_table_exists(const char *name)
{
	for (const char *table : { "root", "prefix", "copy-mode",
	    "copy-mode-vi" }) {
		if (strcmp(name, table) == 0)
			return true;
	}
	return false;
}
