#include "server/log.h"
#include "server/server.h"

// The older server cannot run without its socket.
void
server_start_without_socket(const std::string &)
{
	fatal("couldn't create socket");
}
