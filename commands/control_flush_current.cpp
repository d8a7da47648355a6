// Passing on a control client's waiting output (its standard output
// stream) and dropping it when the program falls too far behind.
#include "commands/control.h"

#include "server/file.h"
#include "server/server_client.h"

#include <unistd.h>

#include <cerrno>

static client_file *
control_stdout(client *c)
{
	auto it = c->files.find(STDOUT_FILENO);
	return it == c->files.end() ? nullptr : it->second;
}

void
control_flush(client *c)
{
	client_file *cf = control_stdout(c);
	if (cf == nullptr || evbuffer_get_length(cf->buffer.get()) == 0)
		return;
	if (cf->error == 0 &&
	    evbuffer_get_length(cf->buffer.get()) > CONTROL_BUFFER_MAX) {
		control_discard(c, cf->buffer.get());
		// The stream then takes nothing more.
		cf->error = ENOBUFS;
	}
	client_file_push(cf);
}
