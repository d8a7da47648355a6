// The current build's stream messages from a client: data and ends of the
// files it reads for the server, and answers to the files it opens.
#include "server/file.h"

#include "server/msg.h"
#include "server/server_client.h"

bool
server_client_dispatch_stream(client *c, imsg *msg)
{
	switch (msg->hdr.type) {
	case MSG_READ_DATA:
		if (msg_size(msg) < sizeof(msg_read_data))
			server_client_bad(c, "bad MSG_READ_DATA size");
		else
			server_client_dispatch_read_data(c, msg);
		break;
	case MSG_READ_DONE:
		if (msg_size(msg) != sizeof(msg_read_done))
			server_client_bad(c, "bad MSG_READ_DONE size");
		else
			server_client_dispatch_read_done(c, msg);
		break;
	case MSG_WRITE_READY:
		if (msg_size(msg) != sizeof(msg_write_ready))
			server_client_bad(c, "bad MSG_WRITE_READY size");
		else
			server_client_dispatch_write_ready(c, msg);
		break;
	default:
		return false;
	}
	return true;
}
