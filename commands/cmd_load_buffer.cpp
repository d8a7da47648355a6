/*
 * Reads a file into a paste buffer in two steps. The exec function starts the read and returns
 * CMD_RETURN_WAIT; the callback later stores the data and lets the item continue. A heap-allocated
 * struct carries the item and buffer name between them, and the callback frees it.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/file.h"
#include "server/paste.h"

#include <cstring>
#include <optional>
#include <string>

static cmd_retval cmd_load_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_load_buffer_entry = {
	.name = "load-buffer",
	.alias = "loadb",

	.args = { "b:", 1, 1 },
	.usage = "[-b buffer-name] path",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_load_buffer_exec,
};

struct cmd_load_buffer_data {
	cmdq_item *item;
	// Unset without -b, in which case paste_set is given a null name.
	std::optional<std::string> name;	// -b
};

static void
cmd_load_buffer_done(client *, const char *path, int error, int closed,
    evbuffer *buffer, void *data)
{
	auto *cdata = static_cast<cmd_load_buffer_data *>(data);
	cmdq_item *item = cdata->item;

	// Calls before the file is closed are ignored; finishing on one would free cdata while later
	// calls still need it.
	if (!closed)
		return;

	// An empty file is no error, but it sets no buffer.
	if (error != 0)
		cmdq_error(item, "%s: %s", path, strerror(error));
	else if (size_t bsize = evbuffer_get_length(buffer); bsize != 0) {
		std::string copy(bsize, '\0');
		evbuffer_copyout(buffer, copy.data(), bsize);
		std::string cause;
		if (paste_set(std::move(copy), cdata->name ?
		    cdata->name->c_str() : nullptr, &cause) != 0)
			cmdq_error(item, "%s", cause.c_str());
	}
	cmdq_continue(item);
	delete cdata;
}

static cmd_retval
cmd_load_buffer_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();

	auto *cdata = new cmd_load_buffer_data;
	cdata->item = item;
	if (const char *bufname = args_get(a, 'b'); bufname != nullptr)
		cdata->name = bufname;

	client *c = cmdq_get_client(item);
	std::string path = format_single_from_state(item, a->argv[0], c,
	    cmdq_get_target(item));
	client_file_read(c, path.c_str(), cmd_load_buffer_done, cdata);
	return CMD_RETURN_WAIT;
}
