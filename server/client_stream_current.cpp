// The current build's stream messages from the server, before attach: the
// files and standard streams it asks the client to open, their data and
// their ends. The older build's relay messages mean an older server.
#include "server/client.h"

#include "server/file.h"
#include "server/msg.h"
#include "server/proc.h"

#include <cstdio>

bool
client_dispatch_stream(imsg *msg)
{
	switch (msg->hdr.type) {
	case MSG_STDERR:
	case MSG_STDIN:
	case MSG_STDOUT:
		fprintf(stderr, "server version is too old for client\n");
		client_exitval = 1;
		proc_exit(client_proc);
		break;
	case MSG_READ_OPEN:
		client_read_open(msg);
		break;
	case MSG_WRITE_OPEN:
		client_write_open(msg);
		break;
	case MSG_WRITE:
		client_write_data(msg);
		break;
	case MSG_WRITE_CLOSE:
		client_write_close(msg);
		break;
	default:
		return false;
	}
	return true;
}
