#include "server/resize_seam.h"

#include "server/server_client.h"
#include "server/session.h"

#include <sys/ioctl.h>

#include <map>

namespace {
struct tty_size {
	u_int sx, sy, xpixel, ypixel;
};
std::map<const client *, tty_size> resize_seam_sizes;
}

void
resize_seam_tty_size(client *c, u_int *sx, u_int *sy, u_int *xpixel,
    u_int *ypixel)
{
	tty_size size = { 80, 24, 0, 0 };
	winsize ws;
	auto it = resize_seam_sizes.find(c);
	if (it != resize_seam_sizes.end())
		size = it->second;
	else if (c->fd != -1 && ioctl(c->fd, TIOCGWINSZ, &ws) == 0 &&
	    ws.ws_col != 0 && ws.ws_row != 0) {
		size.sx = ws.ws_col;
		size.sy = ws.ws_row;
		size.xpixel = ws.ws_xpixel / ws.ws_col;
		size.ypixel = ws.ws_ypixel / ws.ws_row;
	}
	*sx = size.sx;
	*sy = size.sy;
	*xpixel = size.xpixel;
	*ypixel = size.ypixel;
}

void
resize_seam_set_tty_size(client *c, u_int sx, u_int sy, u_int xpixel,
    u_int ypixel)
{
	if (sx == 0 && sy == 0)
		resize_seam_sizes.erase(c);
	else
		resize_seam_sizes[c] = { sx, sy, xpixel, ypixel };
}

u_int
resize_seam_status_line_size(client *c)
{
	if (c->flags & (CLIENT_STATUS_OFF | CLIENT_CONTROL))
		return 0;
	return c->session != nullptr ? c->session->statuslines : 0;
}
