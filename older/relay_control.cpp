// Passing on a control client's waiting output (its standard output relay)
// and dropping it when the program falls too far behind.
#include "older/relay.h"

#include "commands/control.h"

void
control_flush(client *c)
{
	evbuffer *evb = c->stdout_data.get();
	if (evb == nullptr || evbuffer_get_length(evb) == 0)
		return;
	if (evbuffer_get_length(evb) > CONTROL_BUFFER_MAX)
		control_discard(c, evb);
	server_client_push_stdout(c);
}
