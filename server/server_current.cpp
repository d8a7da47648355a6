#include "server/server.h"

// Nothing yet: server_start tells the first client why, once it exists.
void
server_start_without_socket(const std::string &)
{
}
