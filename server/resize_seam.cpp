/*
 * Takes a client's status lines from its session, zero when off, control or sessionless.
 */
#include "server/resize_seam.h"

#include "server/server_client.h"
#include "server/session.h"

u_int
resize_seam_status_line_size(client *c)
{
	if (c->flags & (CLIENT_STATUS_OFF | CLIENT_CONTROL))
		return 0;
	return c->session != nullptr ? c->session->statuslines : 0;
}
