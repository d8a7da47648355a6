#include "commands/format_seam.h"

#include "server/server_client.h"
#include "server/window.h"

void
format_seam_client_size(client *c, u_int *sx, u_int *sy, u_int *xpixel,
    u_int *ypixel)
{
	// The size window sizing uses; a terminal that gives no pixel size
	// keeps the default cell size.
	*sx = c->tty.sx;
	*sy = c->tty.sy;
	*xpixel = c->tty.xpixel;
	*ypixel = c->tty.ypixel;
	if (*xpixel == 0)
		*xpixel = DEFAULT_XPIXEL;
	if (*ypixel == 0)
		*ypixel = DEFAULT_YPIXEL;
}

bool
format_seam_client_utf8(client *c)
{
	return (c->flags & CLIENT_UTF8) != 0;
}

const char *
format_seam_client_key_table(client *c)
{
	return server_client_get_key_table(c);
}

bool
format_seam_window_offset(client *, u_int *, u_int *, u_int *, u_int *)
{
	return false;
}

void
format_seam_mouse(format_tree *, cmdq_item *)
{
}
