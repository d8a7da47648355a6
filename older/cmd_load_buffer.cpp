/*
 * Loads bytes into a paste buffer, either from a file read inside the server or, for the path "-",
 * from the client's standard input. The file case finishes within one call. The standard input
 * case registers a callback and returns CMD_RETURN_WAIT, which holds the queue item until the
 * callback calls cmdq_continue. A heap record carries the item and buffer name between the two;
 * the callback frees it, or exec does when registration fails. Empty input leaves the paste
 * buffers as they were in both cases.
 */
#include "older/cmd_buffer.h"

#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "older/relay.h"
#include "server/paste.h"
#include "server/server_client.h"
#include "terminal/utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

static cmd_retval cmd_load_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_load_buffer_entry_older = {
	.name = "load-buffer",
	.alias = "loadb",

	.args = { "b:", 1, 1 },
	.usage = "[-b buffer-name] path",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_load_buffer_exec,
};

// Outlives cmd_load_buffer_exec, so the name is copied rather than kept as a pointer into the
// command's arguments.
struct cmd_load_buffer_data {
	cmdq_item *item;
	// Empty when -b was not given; paste_set then gets a null name.
	std::optional<std::string> name;	// -b
};

// Standard input is kept until it ends, then becomes the buffer.
static void
cmd_load_buffer_callback(client *c, int closed, void *data)
{
	auto *cdata = static_cast<cmd_load_buffer_data *>(data);

	// Until the input closes, the bytes are left to gather in the client's evbuffer.
	if (!closed)
		return;
	// Unregister before cdata is deleted below, or a later call would get a dangling pointer.
	server_clear_stdin_callback(c);

	evbuffer *in = server_client_stdin(c);
	size_t size = evbuffer_get_length(in);
	// The flag test is true when CLIENT_DEAD is clear. A dead client or empty input stores nothing
	// but still reaches cmdq_continue, so the queue is not left waiting.
	if ((~c->flags & CLIENT_DEAD) && size != 0) {
		std::string copy(size, '\0');
		evbuffer_remove(in, copy.data(), size);
		std::string cause;
		if (paste_set(std::move(copy), cdata->name ?
		    cdata->name->c_str() : nullptr, &cause) != 0) {
			// No command context is left to report through: the
			// cause goes to standard error as a line of its own,
			// and the client's command has failed.
			if (~c->flags & CLIENT_UTF8)
				cause = utf8_sanitize(cause);
			cause += '\n';
			evbuffer_add(server_client_stderr(c), cause.data(),
			    cause.size());
			server_client_push_stderr(c);
			c->retval = 1;
		}
	}

	cmdq_continue(cdata->item);
	delete cdata;
}

// Reads a file in the server: false, with *cause, when it cannot.
static bool
cmd_load_buffer_read(const std::string &path, std::string *data,
    std::string *cause)
{
	FILE *f = fopen(path.c_str(), "rb");
	if (f == nullptr) {
		*cause = path + ": " + strerror(errno);
		return false;
	}
	char block[8192];
	size_t n;
	bool ok = true;
	// Catching the failed allocation here lets the file be closed and the command fail with a
	// message. A 20000-byte file arrives as blocks of 8192, 8192 and 3616, then 0 ends the loop.
	try {
		while ((n = fread(block, 1, sizeof block, f)) != 0)
			data->append(block, n);
	} catch (const std::bad_alloc &) {
		*cause = std::string("realloc error: ") + strerror(ENOMEM);
		ok = false;
	}
	// fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
	if (ok && ferror(f)) {
		*cause = path + ": read error";
		ok = false;
	}
	fclose(f);
	return ok;
}

static cmd_retval
cmd_load_buffer_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	client *c = cmdq_get_client(item);
	const char *bufname = args_get(a, 'b');

	std::string path = format_single_from_state(item, a->argv[0], c,
	    cmdq_get_target(item));
	std::string cause;
	// Compared after format expansion, so a format that expands to "-" selects standard input too.
	if (path == "-") {
		auto *cdata = new cmd_load_buffer_data;
		cdata->item = item;
		if (bufname != nullptr)
			cdata->name = bufname;
		if (server_set_stdin_callback(c, cmd_load_buffer_callback,
		    cdata, &cause) != 0) {
			cmdq_error(item, "%s: %s", path.c_str(), cause.c_str());
			delete cdata;
			return CMD_RETURN_ERROR;
		}
		return CMD_RETURN_WAIT;
	}

	std::string data;
	if (!cmd_load_buffer_read(server_client_get_path(c, path.c_str()),
	    &data, &cause)) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	if (data.empty())
		return CMD_RETURN_NORMAL;
	if (paste_set(std::move(data), bufname, &cause) != 0) {
		cmdq_error(item, "%s", cause.c_str());
		return CMD_RETURN_ERROR;
	}
	return CMD_RETURN_NORMAL;
}
