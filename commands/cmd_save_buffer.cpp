/*
 * Writes a paste buffer to a file or, for show-buffer, to standard output. Both commands share one
 * exec function, which finds the buffer, starts the write and leaves the queue item waiting. The
 * done callback later reports any error and lets the item continue.
 */
#include "commands/cmd.h"
#include "commands/cmd_table.h"

#include "commands/cmd_buffer.h"
#include "commands/cmd_queue.h"
#include "commands/format.h"
#include "server/file.h"
#include "server/paste.h"

#include <fcntl.h>

#include <cstring>
#include <string>

static cmd_retval cmd_save_buffer_exec(cmd *, cmdq_item *);

const cmd_entry cmd_save_buffer_entry = {
	.name = "save-buffer",
	.alias = "saveb",

	.args = { "ab:", 1, 1 },
	.usage = "[-a] [-b buffer-name] path",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_save_buffer_exec,
};

const cmd_entry cmd_show_buffer_entry = {
	.name = "show-buffer",
	.alias = "showb",

	.args = { "b:", 0, 0 },
	.usage = "[-b buffer-name]",

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_save_buffer_exec,
};

static void
cmd_save_buffer_done(client *, const char *path, int error, int closed,
    evbuffer *, void *data)
{
	auto *item = static_cast<cmdq_item *>(data);

	// Calls made before the file is closed are ignored, so the item is continued on the closing
	// one.
	if (!closed)
		return;
	if (error != 0)
		cmdq_error(item, "%s: %s", path, strerror(error));
	cmdq_continue(item);
}

static cmd_retval
cmd_save_buffer_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	client *c = cmdq_get_client(item);

	paste_buffer *pb;
	if (!cmd_buffer_find(item, args_get(a, 'b'), &pb))
		return CMD_RETURN_ERROR;
	if (pb == nullptr) {
		cmdq_error(item, "no buffers");
		return CMD_RETURN_ERROR;
	}

	std::string path = "-";
	// show-buffer takes no arguments, so argv[0] may be read only for save-buffer; otherwise the
	// path stays "-".
	if (self->entry == &cmd_save_buffer_entry) {
		path = format_single_from_state(item, a->argv[0], c,
		    cmdq_get_target(item));
	}

	int flags = args_has(a, 'a') ? O_APPEND : 0;
	client_file_write(c, path.c_str(), flags, pb->data.data(),
	    pb->data.size(), cmd_save_buffer_done, item);
	// The item was passed as the callback's data and has to wait for it.
	return CMD_RETURN_WAIT;
}
