// The current build has no identify mode: its pane numbers are an overlay,
// which takes keys as every overlay does.
#include "server/server_client.h"

bool
server_client_identify_key(client *, key_event *)
{
	return false;
}
